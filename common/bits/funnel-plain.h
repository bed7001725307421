// The funnel shift of the window code in plain operations: AArch64's EXTR
// where the compiler finds it.
#ifndef CLAUSE_BITS_FUNNEL_PLAIN_H
#define CLAUSE_BITS_FUNNEL_PLAIN_H

#include <stdint.h>

// The top 64 bits of x and lo as one 128-bit number, x the high half,
// shifted up by n, from 1 to 63.
static inline uint64_t funnel64(uint64_t x, uint64_t lo, unsigned n)
{
	return x << n | lo >> (64 - n);
}

#endif
