// popcount64() in plain integer operations, for processors that may lack an
// instruction for it: the compiler would call a library function instead.
// It takes a dozen of them (fast_popcount).
#ifndef CLAUSE_BITS_POPCNT_PLAIN_H
#define CLAUSE_BITS_POPCNT_PLAIN_H

#include <stdint.h>

static constexpr bool fast_popcount = false;

static inline int popcount64(uint64_t x)
{
	x -= (x >> 1) & 0x5555555555555555u;
	x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
	x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
	return (int)((x * 0x0101010101010101u) >> 56);
}

#endif
