// Where clausewrap's literal counts stand in a window (windows.cpp; the
// classes test checks findcounts() against reading every count, on every
// implementation). It uses the bit helpers and equalto() of the
// implementation that the window object is built for (window.h).
//
// Where a count stands depends on the values of the counts before it, so
// the counts are found from the last count read, which guesses that every
// clause has as many literals. How an implementation places the guessed
// counts depends on two flags of its bit helpers, fast_deposit and
// fast_popcount (common/bits/, taken by its file in common/simd/), and
// common/abilities.h gives each implementation's placement:
//
// deposit (guesscounts()): one bit deposit of every (k + 1)-th number,
// checked in one go. ranks (guesscounts() too): the numbers written as
// the guessed count, few, whose ranks among the numbers must be the
// counts' places (rankplaces()). walk (walkcounts() alone): count to
// count, where a number written as the guessed count is taken in one
// compare (isguess()) without reading its digits. Where the whole-window
// guess fails, deposit and ranks walk too. The plain code (none) has no
// windows. The long stretches of a buffer go by blocks instead, where the
// implementation takes blocks (blocks.h).
#ifndef CLAUSE_COUNTS_H
#define CLAUSE_COUNTS_H

#include <assert.h>
#include <string.h>

#include "window.h"
#include "words.h"

// The literal counts of a window: the first byte of each (at), how many
// (n), and the literals still to come of the open clause after the window
// (left).
struct counts {
	uint64_t at;
	int n;
	int left;
};

// A guess is a count of at most GUESSDIGITS digits, below GUESSBOUND; the
// windows take no leading zero, so it is written in at most GUESSTEXT
// bytes: a "+" perhaps, and its digits. Those bytes and the blank after
// them are the low bytes of one word, under a mask made by a shift that
// must stay below 64.
static constexpr int GUESSDIGITS = 3;
static constexpr unsigned GUESSTEXT = 1 + GUESSDIGITS;
static constexpr int GUESSBOUND = (int)tenpow(GUESSDIGITS);
static_assert(GUESSDIGITS <= SHORTDIGITS, "a guessed count is one that the windows read");
static_assert(8 * (GUESSTEXT + 1) < 64, "a guess's bytes and its blank fit the mask's shift");

// The last literal count read, if it is below GUESSBOUND (k is -1
// otherwise): the next windows guess that every clause has as many,
// written the same. The len bytes it was written in one to a byte, and
// with the blank after them as the low bytes of a word (seen, under mask),
// the first the lowest; with no guess, bytes that no mask leaves.
struct guess {
	int k;
	unsigned len;
	unsigned char text[GUESSTEXT];
	uint64_t seen;
	uint64_t mask;
};

static const guess noguess = {-1, 0, {}, 1, 0};

// The count k, written in the len bytes at p and the blank after them.
static inline void setguess(guess *g, int k, const unsigned char *p, unsigned len)
{
	if (k >= GUESSBOUND) {
		*g = noguess;
		return;
	}
	assert(len <= GUESSTEXT);
	g->k = k;
	g->len = len;
	memcpy(g->text, p, sizeof g->text);
	g->mask = ~(~0ull << 8 * (len + 1));
	g->seen = load8(p) & g->mask;
}

// Whether the number at p is the guessed count written as it was seen,
// with the same blank after it: one compare.
static inline bool isguess(const unsigned char *p, const guess *g)
{
	return (load8(p) & g->mask) == g->seen;
}

// The numbers of the window written as the guessed count, all at once.
static inline uint64_t samenumbers(const unsigned char *p, const window *w,
                                   const guess *g)
{
	uint64_t same = w->starts & (w->space >> g->len);
	for (unsigned i = 0; i < g->len; i++)
		same &= equalto(p, g->text[i]) >> i;
	return same;
}

// Whether the guess is tried on the whole window at once.
static constexpr bool wholeguess = fast_deposit || fast_popcount;

// The guess that every clause in the window has the guessed length k, its
// first count after left literals: the counts at every (k + 1)-th number
// from there, where every number at a count's place is written as the
// guessed count; none (n == 0) where one is not. The window holds a count:
// left is below its numbers. Two ways that give the same, for the
// processors that have a fast bit deposit or popcount; the others go
// straight from count to count. With a fast bit deposit, the places are
// one deposit into the numbers, checked in one go; else the numbers
// written as the count, which are few, are ranked (rankplaces()).
static inline counts guesscounts(const unsigned char *p, const window *w, int left,
                                 const guess *g)
{
	static constexpr periods period;
	uint64_t places = g->k < 64 ? period.of[g->k] << left : 1ull << left, all;
	uint64_t same = samenumbers(p, w, g);
	if (fast_deposit) {
		all = deposit(places, w->starts);
		if (all & ~same)
			return {0, 0, left};
	} else if (!rankplaces(same, w->starts, &places, &all)) {
		return {0, 0, left};
	}
	uint64_t after = w->starts & ~below(64 - __builtin_clzll(all));
	return {all, popcount64(all), g->k - popcount64(after)};
}

// A literal count read by its digits: its value, and where it starts
// (with its "+", if any) and ends in the window.
struct countread {
	int k;
	unsigned at, end;
};

// The literal count that starts at bit c, if the window reads it: its
// digits, perhaps after a "+" (window_open() has checked the digits),
// kept in read. Where the guess was not tried on the whole window, a
// number written as the guessed count was is that one, unread.
static inline bool countat(const unsigned char *p, const window *w, unsigned c,
                           const guess *g, int *n, countread *read)
{
	if (!wholeguess && isguess(p + c, g)) {
		*n = g->k;
		return true;
	}
	unsigned end = window_blank_after(w, c), at = c;
	if (p[c] == '-')
		return false;
	c += p[c] == '+';
	// A count has a digit at least (window_open() has seen to it).
	int v = 0;
	do
		v = v * 10 + (p[c] - '0');
	while (++c < end);
	*n = v;
	*read = {v, at, end};
	return true;
}

// From count to count: the first after left literals, each next one after
// as many literals as it says. The last count read by its digits is the
// next windows' guess.
static inline counts walkcounts(const unsigned char *p, window *w, int64_t max, int left,
                                guess *g)
{
	uint64_t rest = w->starts;
	int k;
	countread read = {-1, 0, 0};
	counts found = {0, 0, dropnumbers(&rest, left)};

	while (rest) {
		unsigned c = __builtin_ctzll(rest);
		if (found.n == max || !countat(p, w, c, g, &k, &read)) {
			found.left = 0;
			window_cut(w, c);
			break;
		}
		found.at |= 1ull << c;
		found.n++;
		found.left = dropnumbers(&rest, k + 1);
	}
	if (read.k >= 0)
		setguess(g, read.k, p + read.at, read.end - read.at);
	return found;
}

// Finds the literal counts among the numbers of the window, which starts
// with left literals still to come of the open clause: each count says
// how many literals follow it. It finds at most max, and cuts the window
// before a count it does not read. Where the clauses start depends on the
// counts' values, which the last count read (g) guesses: every count the
// same, as in problems whose clauses all have the same length. Where the
// bit deposit or popcount is fast it tries that guess on the whole window
// first. Else, or where the guess fails, it goes from count to count.
static inline counts findcounts(const unsigned char *p, window *w, int64_t max,
                                int left, guess *g)
{
	if (wholeguess) {
		int numbers = popcount64(w->starts);
		if (left >= numbers)
			return {0, 0, left - numbers};
		if (g->k >= 0) {
			counts all = guesscounts(p, w, left, g);
			if (all.n > 0 && all.n <= max)
				return all;
		}
	}
	return walkcounts(p, w, max, left, g);
}

#endif
