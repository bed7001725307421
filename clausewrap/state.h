// What clausewrap's conversion carries from one tier to the next: the
// window code (windows.cpp) and the plain step in main each take it and
// hand it back.
//
// The rule: every tier returns the state consistent, with everything
// before in read, everything before out written and the counts saying what
// is still to come. The window code may take nothing; the plain step
// always ends a clause, the open one or the next one whole, so the run
// goes on until no clause is left to end. The reader and writer of io.h
// keep their positions in inpos and outpos: the plain step puts in and out
// there before it reads and takes them back after.
#ifndef CLAUSEWRAP_STATE_H
#define CLAUSEWRAP_STATE_H

#include <stdint.h>

struct wrapstate {
	const unsigned char *in;	// the next byte to read
	unsigned char *out;	// where the next byte is written
	int64_t clauses;	// clauses whose literal count is still to read
	int64_t left;	// literals still to come of the open clause
	bool open;	// a clause begun whose "0\n" is not written yet
};

#endif
