// clauseflat's window code (see window.h), compiled once for each SIMD
// implementation: CLAUSE_SIMD_HEADER is its code, CLAUSE_SIMD_NAME its
// namespace.
#include CLAUSE_SIMD_HEADER
#include "window.h"

namespace CLAUSE_SIMD_NAME {

// Converts the clauses at the read position a window at a time, while the
// windows take them, and returns how many clauses it ended, at most max;
// it may stop inside a clause, which the plain path then finishes. In a
// window every number is copied with the first blank after it, except that
// a 0 (-0, +0) goes and its blank becomes the line end; a "+" goes, and so
// do all other blanks.
int64_t copywindows(int64_t max)
{
	const unsigned char *in = inpos;
	unsigned char *out = outpos;
	int64_t done = 0;
	window w;

	while (done < max && window_ready(in, out, true) &&
	       window_open(classify(in), &w)) {
		// Nothing after the last clause's 0 and its blank is taken.
		if (popcount64(w.zeros) >= max - done)
			window_cut(&w, nthbit(w.zeros, (int)(max - done)) + 2);
		uint64_t keep = (w.digit & ~w.zeros) | (w.minus & ~(w.zeros >> 1)) |
		                window_endblanks(&w);
		out = emit(out, in, keep & w.take, w.zeros << 1, 0);
		in += w.end;
		done += popcount64(w.zeros);
	}
	inpos = in;
	outpos = out;
	return done;
}

}
