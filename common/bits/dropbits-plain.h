// dropbits() in plain integer operations: a step a bit, cheaper than a
// deposit for the few bits that the window code drops.
#ifndef CLAUSE_BITS_DROPBITS_PLAIN_H
#define CLAUSE_BITS_DROPBITS_PLAIN_H

#include <stdint.h>

// x without its n lowest set bits, for n < popcount64(x).
static inline uint64_t dropbits(uint64_t x, int n)
{
	for (; n > 0 && x; n--)
		x &= x - 1;
	return x;
}

#endif
