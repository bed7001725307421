// The bit helpers of the window code in plain integer operations, where
// BMI2 is missing. deposit() takes a step per bit of its mask, too slow to
// try on every window (fast_deposit).
#ifndef CLAUSE_BITS_BMI2_PLAIN_H
#define CLAUSE_BITS_BMI2_PLAIN_H

#include <stdint.h>

static constexpr bool fast_deposit = false;

// The bits below bit n, for n from 0 to 64, without a branch: one on
// n == 64 is mispredicted whenever a window ends in a blank, which is often.
static inline uint64_t below(unsigned n)
{
	return ((1ull << (n & 63)) - 1) | -(uint64_t)(n >> 6);
}

// The low bits of x placed, in order, at the set bits of mask.
static inline uint64_t deposit(uint64_t x, uint64_t mask)
{
	uint64_t r = 0;
	for (; mask; mask &= mask - 1, x >>= 1)
		r |= (x & 1) ? mask & -mask : 0;
	return r;
}

// x without its n lowest set bits, for n < popcount64(x).
static inline uint64_t dropbits(uint64_t x, int n)
{
	for (; n > 0 && x; n--)
		x &= x - 1;
	return x;
}

#endif
