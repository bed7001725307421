// The bit helpers of the window code in plain integer operations, where
// BMI2 is missing.
#ifndef CLAUSE_BITS_BMI2_PLAIN_H
#define CLAUSE_BITS_BMI2_PLAIN_H

#include <stdint.h>

#include "deposit-plain.h"

// The bits below bit n, for n from 0 to 64, without a branch: one on
// n == 64 is mispredicted whenever a window ends in a blank, which is often.
static inline uint64_t below(unsigned n)
{
	return ((1ull << (n & 63)) - 1) | -(uint64_t)(n >> 6);
}

#endif
