// The bit helpers of the window code with BMI2's BZHI and PDEP, each one
// instruction. fast_deposit says that deposit() is cheap enough to try on
// every window, onestep_deposit that it is one instruction.
#ifndef CLAUSE_BITS_BMI2_H
#define CLAUSE_BITS_BMI2_H

#include <immintrin.h>
#include <stdint.h>

static constexpr bool fast_deposit = true;
static constexpr bool onestep_deposit = true;

// The bits below bit n, for n from 0 to 64.
static inline uint64_t below(unsigned n)
{
	return _bzhi_u64(~0ull, n);
}

// The low bits of x placed, in order, at the set bits of mask.
static inline uint64_t deposit(uint64_t x, uint64_t mask)
{
	return _pdep_u64(x, mask);
}

// x without its n lowest set bits, for n < popcount64(x).
static inline uint64_t dropbits(uint64_t x, int n)
{
	return x & -deposit(1ull << n, x);
}

#endif
