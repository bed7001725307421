// clausewrap's window code (see window.h), compiled once for each SIMD
// implementation: CLAUSE_SIMD_HEADER is its code, CLAUSE_SIMD_NAME its
// namespace.
#include CLAUSE_SIMD_HEADER
#include "window.h"
#include "guess.h"
#include "state.h"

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
// with left literals still to come of the open clause: each count says
// how many literals follow it. It finds at most max, and cuts the window
// before a count it does not read. Where the clauses start depends on the
// counts' values: first it tries the guess that every count is the same as
// the last one, as in problems whose clauses all have the same length,
// which reads no count; else it goes from count to count.
static inline counts findcounts(const unsigned char *p, window *w, int64_t max,
                                int left, guess *g)
{
	uint64_t rest = w->starts;
	int numbers = popcount64(rest), k;
	counts found = {0, 0, left};

	if ((fast_deposit || cheap_equalto(0)) && left < numbers && g->k >= 0) {
		counts guessed = guesscounts(p, w, numbers, left, g);
		if (guessed.n > 0 && guessed.n <= max)
			return guessed;
	}
	while (found.left < numbers) {
		rest = dropbits(rest, found.left);
		numbers -= found.left + 1;
		unsigned c = __builtin_ctzll(rest);
		if (found.n == max || !countat(p, w, c, &k)) {
			found.left = 0;
			window_cut(w, c);
			return found;
		}
		setguess(g, k);
		found.at |= 1ull << c;
		rest &= rest - 1;
		found.left = k;
		found.n++;
	}
	found.left -= numbers;
	return found;
}

// Converts the clauses at s.in a window at a time, while the windows take
// them; it may stop inside a clause, which the plain step then finishes.
// In a window the literals are copied, each with the first blank after it,
// and every literal count that follows a clause becomes that clause's
// "0\n": its first byte the "0", its blank the line end, the rest dropped.
// A literal count that follows no open clause is dropped whole.
wrapstate copywindows(wrapstate s)
{
	window w;
	guess g = {-1, 0, {0, 0, 0}};

	// Only the windows open a clause, with a count of at most nine digits,
	// so what is left of it fits the int that the window code counts in.
	assert(s.left <= 999999999);
	// The state in locals while the windows run: a store through out may
	// alias s, which the caller hands over in memory, so the compiler
	// would load and store its fields around every store, but not locals
	// whose address is not taken.
	const unsigned char *in = s.in;
	unsigned char *out = s.out;
	int left = (int)s.left;
	bool open = s.open;
	// Another number is read after the windows while a clause has
	// literals to come or another clause is counted.
	while (window_prepare(in, out, left > 0 || s.clauses > 0) &&
	       window_open(classify(in), &w)) {
		counts c = findcounts(in, &w, s.clauses, left, &g);
		uint64_t countbytes = window_numbers(&w, c.at);
		// A literal 0 is left to the plain step, which reports it.
		if (w.end == 0 || (w.zeronums & ~countbytes))
			break;
		uint64_t closing = open ? c.at : c.at & (c.at - 1);
		uint64_t lineends = window_numbers(&w, closing) & w.space;
		uint64_t keep = ((w.digit | w.minus | window_endblanks(&w)) & ~countbytes) |
		                closing | lineends;
		out = emit(out, in, keep & w.take, lineends, closing);
		in += w.end;
		left = c.left;
		open = open || c.at;
		s.clauses -= c.n;
	}
	return {in, out, s.clauses, left, open};
}

}
