// The bit helpers of the window code in plain integer operations, where
// BMI2 is missing.
#ifndef CLAUSE_BITS_BMI2_PLAIN_H
#define CLAUSE_BITS_BMI2_PLAIN_H

#include <stdint.h>

#include "below-plain.h"
#include "deposit-plain.h"

#endif
