// below() in plain integer operations, where BZHI is missing.
#ifndef CLAUSE_BITS_BELOW_PLAIN_H
#define CLAUSE_BITS_BELOW_PLAIN_H

#include <stdint.h>

// The bits below bit n, for n from 0 to 64, without a branch: one on
// n == 64 is mispredicted whenever a window ends in a blank, which is often.
static inline uint64_t below(unsigned n)
{
	return ((1ull << (n & 63)) - 1) | -(uint64_t)(n >> 6);
}

#endif
