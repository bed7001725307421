// The bit deposits of the window code in plain integer operations, for the
// processors without BMI2 (bmi2-plain.h) and those whose PDEP is microcoded
// (bmi2-nopdep.h). deposit() takes a step per bit of its mask, too slow to
// try on every window (fast_deposit).
#ifndef CLAUSE_BITS_DEPOSIT_PLAIN_H
#define CLAUSE_BITS_DEPOSIT_PLAIN_H

#include <stdint.h>

#include "dropbits-plain.h"

static constexpr bool fast_deposit = false;
static constexpr bool onestep_deposit = false;

// The low bits of x placed, in order, at the set bits of mask.
static inline uint64_t deposit(uint64_t x, uint64_t mask)
{
	uint64_t r = 0;
	for (; mask; mask &= mask - 1, x >>= 1)
		r |= (x & 1) ? mask & -mask : 0;
	return r;
}

#endif
