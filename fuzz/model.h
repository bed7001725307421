// Plain models of both filters, written straight from their rules and
// working on the whole input in memory: what the fuzzers compare the real
// programs with.
#ifndef CLAUSE_MODEL_H
#define CLAUSE_MODEL_H

#include <stddef.h>
#include <stdint.h>
#include <string>

struct result {
	std::string out, err;
	int status;
};

result model_clauseflat(const uint8_t *data, size_t size, bool dropTrailer);
result model_clausewrap(const uint8_t *data, size_t size);

#endif
