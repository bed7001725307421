#ifndef CLAUSE_HARNESS_H
#define CLAUSE_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "dispatch.h"
#include "model.h"

// Runs prog as if it were a process with data on its standard input, on
// the SIMD implementation simd (an index for simdname()).
result run(int simd, int (*prog)(int, char **), int argc, char **argv, const uint8_t *data,
           size_t size);

// Steps over a literal as the filters write it ("-" only before a non-zero
// digit, no leading zero) and the one space after it; false if none is at i.
bool literal(const std::string &s, size_t &i);

// Stops the fuzzer with a report when ok is false.
void expect(bool ok, const char *what, const result &got, const result &want);

#endif
