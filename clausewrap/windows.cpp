// clausewrap's window code (see window.h), compiled once for each SIMD
// implementation: CLAUSE_SIMD_HEADER is its code, CLAUSE_SIMD_NAME its
// namespace.
#include CLAUSE_SIMD_HEADER
#include "window.h"
#include "guess.h"

namespace CLAUSE_SIMD_NAME {

// The literal count that starts at bit c, if the window reads it: digits,
// perhaps after a "+" (window_open() has checked the digits).
static inline bool countat(const unsigned char *p, const window *w, unsigned c,
                           int *n)
{
	unsigned end = window_blank_after(w, c);
	if (p[c] == '-')
		return false;
	c += p[c] == '+';
	int v = 0;
	for (; c < end; c++)
		v = v * 10 + (p[c] - '0');
	*n = v;
	return true;
}

// Finds the literal counts among the numbers of the window, which starts
// with the left literals still to come of the open clause: each count says
// how many literals follow it. Returns how many counts it found, at most
// max, with their first bytes in *counts, and cuts the window before a
// count it does not read. Where the clauses start depends on the counts'
// values: first it tries the guess that every count is the same as the
// last one, as in problems whose clauses all have the same length, which
// reads no count; else it goes from count to count.
static inline int findcounts(const unsigned char *p, window *w, int64_t max,
                             int &left, uint64_t *counts, guess *g)
{
	uint64_t rest = w->starts;
	int more = popcount64(rest), n = 0, k;

	if ((fast_deposit || cheap_equalto(0)) && left < more && g->k >= 0) {
		int after = left;
		if (guesscounts(p, w, more, after, counts, &n, g) && n <= max) {
			left = after;
			return n;
		}
		n = 0;
	}
	*counts = 0;
	while (left < more) {
		rest = dropbits(rest, left);
		more -= left + 1;
		unsigned c = __builtin_ctzll(rest);
		if (n == max || !countat(p, w, c, &k)) {
			left = 0;
			window_cut(w, c);
			return n;
		}
		setguess(g, k);
		*counts |= 1ull << c;
		rest &= rest - 1;
		left = k;
		n++;
	}
	left -= more;
	return n;
}

// Converts the clauses at the read position a window at a time, while the
// windows take them, and returns how many literal counts it read, at most
// max. left is the number of literals still to come of the open clause
// (open is true when a clause has been started whose "0\n" is not written
// yet); both are carried from window to window and back to the plain path.
// In a window the literals are copied, each with the first blank after it,
// and every literal count that follows a clause becomes that clause's
// "0\n": its first byte the "0", its blank the line end, the rest dropped.
// A literal count that follows no open clause is dropped whole.
int64_t copywindows(int64_t max, int &left, bool &open)
{
	const unsigned char *in = inpos;
	unsigned char *out = outpos;
	int64_t done = 0;
	int toread = left;
	bool inclause = open;
	window w;
	guess g = {-1, 0, {0, 0, 0}};

	// Another number is read after the windows while a clause has
	// literals to come or another clause is counted.
	while (window_ready(in, out, toread > 0 || done < max) &&
	       window_open(classify(in), &w)) {
		// What is left of the clause if this window is taken.
		int after = toread;
		uint64_t counts;
		int n = findcounts(in, &w, max - done, after, &counts, &g);
		uint64_t countbytes = window_numbers(&w, counts);
		// A literal 0 is left to the plain path, which reports it.
		if (w.end == 0 || (w.zeros & ~countbytes))
			break;
		uint64_t closing = inclause ? counts : counts & (counts - 1);
		uint64_t lineends = window_numbers(&w, closing) & w.space;
		uint64_t keep = ((w.digit | w.minus | window_endblanks(&w)) & ~countbytes) |
		                closing | lineends;
		out = emit(out, in, keep & w.take, lineends, closing);
		in += w.end;
		toread = after;
		inclause = inclause || counts;
		done += n;
	}
	inpos = in;
	outpos = out;
	left = toread;
	open = inclause;
	return done;
}

}
