// What clauseflat's conversion carries from one tier to the next: the
// window code (windows.cpp) and the plain step in main each take it and
// hand it back.
//
// The rule: every tier returns the state consistent, with everything
// before in read, everything before out written and clauses counting what
// is still to come. The window code may take nothing; the plain step
// always ends a clause, so the run goes on until no clause is left to end.
// The reader and writer of io.h keep their positions in inpos and outpos:
// the plain step puts in and out there before it reads and takes them
// back after.
//
// The window code may stop inside a clause. Nothing more needs carrying for
// that: a clause is its literals up to a 0, so the rest of a clause begun
// reads as a clause does, and clauses counts it until its 0.
#ifndef CLAUSEFLAT_STATE_H
#define CLAUSEFLAT_STATE_H

#include <stdint.h>

struct flatstate {
	const unsigned char *in;	// the next byte to read
	unsigned char *out;	// where the next byte is written
	int64_t clauses;	// clauses whose 0 is still to read
};

#endif
