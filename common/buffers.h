// The input and output buffers of both filters, as the window code sees
// them: the data and the two calls it makes. Everything else about them is
// in io.h, which the objects built with wider instructions never include,
// so that no out-of-line copy of its inline functions can be built with
// those instructions.
#ifndef CLAUSE_BUFFERS_H
#define CLAUSE_BUFFERS_H

// The build sets the input buffer's size so that the tests know it too.
#ifndef CLAUSE_INSIZE
#define CLAUSE_INSIZE (1 << 18)
#endif

enum {
	INSIZE = CLAUSE_INSIZE,
	OUTSIZE = 1 << 18,
	// Bytes kept after the end of the data in both buffers, so that short
	// loads and stores near the end need no bounds check of their own.
	SLACK = 64,
};

// Unread input is [inpos, inend); *inend is always 0, a byte that is
// neither white space nor a digit, so a scan stops there by itself.
extern const unsigned char *inpos;
extern const unsigned char *inend;

// Output written but not yet flushed is [outbuf, outpos).
extern unsigned char outbuf[];
extern unsigned char *outpos;

// Moves the unread input to the front of the buffer and reads more after
// it; false at the end of input.
bool refill();
void outflush();
// Writes the rest of the output and closes standard output, at the end
// of a run.
void outclose();

#endif
