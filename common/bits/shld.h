// The funnel shift of the window code on x86-64: SHLD, which every x86-64
// has. GCC makes two shifts and an or of the plain form (funnel-plain.h).
#ifndef CLAUSE_BITS_SHLD_H
#define CLAUSE_BITS_SHLD_H

#include <stdint.h>

// The top 64 bits of x and lo as one 128-bit number, x the high half,
// shifted up by n, from 1 to 63. Optimised, n is a constant and SHLD takes
// it as an immediate ("J"); unoptimised it is not folded, and SHLD takes
// it in CL ("c", printed as a byte register by %b).
static inline uint64_t funnel64(uint64_t x, uint64_t lo, unsigned n)
{
	__asm__("shldq %b2, %1, %0" : "+r"(x) : "r"(lo), "Jc"(n));
	return x;
}

#endif
