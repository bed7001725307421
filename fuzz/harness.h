#ifndef CLAUSE_HARNESS_H
#define CLAUSE_HARNESS_H

#include <stddef.h>
#include <stdint.h>

#include "model.h"

// Runs prog as if it were a process with data on its standard input.
result run(int (*prog)(int, char **), int argc, char **argv, const uint8_t *data, size_t size);

// Stops the fuzzer with a report when ok is false.
void expect(bool ok, const char *what, const result &got, const result &want);

#endif
