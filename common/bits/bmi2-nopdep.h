// The bit helpers of the window code for the processors whose BMI2 has a
// fast BZHI but microcoded PDEP and PEXT: below() by BZHI, the deposits in
// plain operations. No PDEP or PEXT may appear in what uses this
// (tests/checks/objects.sh).
#ifndef CLAUSE_BITS_BMI2_NOPDEP_H
#define CLAUSE_BITS_BMI2_NOPDEP_H

#include <immintrin.h>
#include <stdint.h>

#include "deposit-plain.h"

// The bits below bit n, for n from 0 to 64.
static inline uint64_t below(unsigned n)
{
	return _bzhi_u64(~0ull, n);
}

// The ranks of the window code (window.h) by BZHI and BLSMSK. BLSMSK is
// written out: the compiler would share x - 1 with the x & (x - 1) of the
// loop beside it, three instructions where this is one.
#define CLAUSE_BITS_RANKS 1
static inline uint64_t lowbits(uint64_t x, unsigned n)
{
	return _bzhi_u64(x, n);
}

static inline uint64_t upto_lowest(uint64_t x)
{
	uint64_t upto;
	__asm__("blsmsk %1, %0" : "=r"(upto) : "rm"(x) : "cc");
	return upto;
}

#endif
