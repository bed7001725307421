// The SIMD implementations of the window code that this program holds, and
// the choice among them at start. The build lists them, best first, in the
// generated simds.h (from cmake/simd.cmake): CLAUSE_SIMDS(X, ...) calls
// X(name, ...) for each. The plain code, "none", comes last and always
// runs.
#ifndef CLAUSE_DISPATCH_H
#define CLAUSE_DISPATCH_H

#include "simds.h"

#define SIMD_ONE(name, ...) +1
enum { SIMD_COUNT = 1 CLAUSE_SIMDS(SIMD_ONE) };

const char *simdname(int i);
bool simdruns(int i);
// The value of the environment variable CLAUSE_SIMD, or a null pointer.
const char *simdasked();
// The implementation asked for, if this program holds it and the processor
// runs it; otherwise the first one that runs. Whichever it is, the output
// is the same.
int simdchosen();

// SIMD_TABLE(table, type, fn, plain): declares the function fn of the given
// type in the namespace of each implementation, and defines table, their
// functions in the order of simdname() with plain last.
#define SIMD_DECLARE(name, type, fn) namespace name { type fn; }
#define SIMD_ENTRY(name, type, fn) name::fn,
#define SIMD_TABLE(table, type, fn, plain)                                   \
	CLAUSE_SIMDS(SIMD_DECLARE, type, fn)                                 \
	static type *const table[SIMD_COUNT] = {CLAUSE_SIMDS(SIMD_ENTRY, type, fn) plain}

#endif
