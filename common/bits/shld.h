// The funnel shift of the window code on x86-64: SHLD, which every x86-64
// has. GCC makes two shifts and an or of the plain form (funnel-plain.h).
#ifndef CLAUSE_BITS_SHLD_H
#define CLAUSE_BITS_SHLD_H

#include <stdint.h>

// The top 64 bits of x and lo as one 128-bit number, x the high half,
// shifted up by n, a constant from 1 to 63.
static inline uint64_t funnel64(uint64_t x, uint64_t lo, unsigned n)
{
	__asm__("shldq %2, %1, %0" : "+r"(x) : "r"(lo), "J"(n));
	return x;
}

#endif
