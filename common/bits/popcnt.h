// popcount64() by the processor's own instruction (x86's POPCNT, AArch64's
// CNT), for the implementations built for one.
#ifndef CLAUSE_BITS_POPCNT_H
#define CLAUSE_BITS_POPCNT_H

#include <stdint.h>

static constexpr bool fast_popcount = true;

static inline int popcount64(uint64_t x)
{
	return __builtin_popcountll(x);
}

#endif
