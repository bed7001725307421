// AVX2, with BMI2's BZHI and PDEP (avx2-ops.h).
#ifndef CLAUSE_SIMD_AVX2_H
#define CLAUSE_SIMD_AVX2_H

#include "../bits/bmi2.h"
#include "../bits/popcnt.h"
#include "../bits/shld.h"
#include "avx2-ops.h"

#endif
