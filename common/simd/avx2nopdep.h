// AVX2 for the processors whose PDEP and PEXT are microcoded (cmake/simd.cmake):
// the code of avx2 (avx2-ops.h) with BMI2's BZHI and shifts, but the bit
// deposits in plain operations.
#ifndef CLAUSE_SIMD_AVX2NOPDEP_H
#define CLAUSE_SIMD_AVX2NOPDEP_H

#include "../bits/bmi2-nopdep.h"
#include "../bits/popcnt.h"
#include "../bits/shld.h"
#include "avx2-ops.h"

#endif
