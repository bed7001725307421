// Where clausewrap's literal counts stand in a window if every clause has
// the length of the last one (windows.cpp; the classes test checks it
// against its plain definition on every implementation). It uses the bit
// helpers and equalto() of the implementation that includes it.
#ifndef CLAUSE_GUESS_H
#define CLAUSE_GUESS_H

#include "window.h"

// The last literal count read, if it has at most three digits (k is -1
// otherwise): the next windows guess that every clause has as many.
struct guess {
	int k;
	unsigned len;
	unsigned char digit[3];
};

static inline void setguess(guess *g, int k)
{
	if (k == g->k)
		return;
	g->k = k < 1000 ? k : -1;
	g->len = k < 10 ? 1 : k < 100 ? 2 : 3;
	for (unsigned i = g->len; i-- > 0; k /= 10)
		g->digit[i] = (unsigned char)('0' + k % 10);
}

// Whether the numbers at the bits of counts are all the guessed count.
static inline bool samecounts(const unsigned char *p, const window *w,
                              uint64_t counts, const guess *g)
{
	uint64_t bad = counts & ~(w->space >> g->len);
	for (unsigned i = 0; i < g->len; i++)
		bad |= counts & ~(equalto(p, g->digit[i]) >> i);
	return bad == 0;
}

// The numbers of the window that read as the guessed count: its digits,
// then a blank.
static inline uint64_t samenumbers(const unsigned char *p, const window *w,
                                   const guess *g)
{
	uint64_t same = w->starts & (w->space >> g->len);
	for (unsigned i = 0; i < g->len; i++)
		same &= equalto(p, g->digit[i]) >> i;
	return same;
}

// For each number of literals k from 0 to 63: a bit for every (k + 1)-th
// number, where the counts of clauses of k literals each stand.
struct periods {
	uint64_t of[64];
	constexpr periods() : of()
	{
		for (int k = 0; k < 64; k++)
			for (int i = 0; i < 64; i += k + 1)
				of[k] |= 1ull << i;
	}
};

// The literal counts of a window: the first byte of each (at), how many
// (n), and the literals still to come of the open clause after the window
// (left).
struct counts {
	uint64_t at;
	int n;
	int left;
};

// guesscounts(): the guess that every clause in the window has the guessed
// length k, its first count after left literals, of the window's numbers
// numbers. The counts where every number at a count's place is the
// guessed count; none (n == 0) where one is not. The window holds a
// count: left is below numbers. Two ways that give the same:
//
// With a fast bit deposit: one deposit of a bit for every (k + 1)-th number.
static inline counts depositcounts(const unsigned char *p, const window *w, int,
                                   int left, const guess *g)
{
	static constexpr periods period;
	uint64_t all = deposit(g->k < 64 ? period.of[g->k] << left : 1ull << left, w->starts);
	if (!samecounts(p, w, all, g))
		return {0, 0, left};
	uint64_t after = w->starts & ~below(64 - __builtin_clzll(all));
	return {all, popcount64(all), g->k - popcount64(after)};
}

// Else by the numbers that read as the count, which are few: each is a
// count where the numbers before it are left, left + k + 1, left + 2 (k +
// 1) ... One before the next count's place is a literal that looks like
// it; where none is at that place, the count there is another, and the
// next count's place is not past the window's numbers.
static inline counts rankcounts(const unsigned char *p, const window *w, int numbers,
                                int left, const guess *g)
{
	uint64_t all = 0;
	int next = left, found = 0;

	for (uint64_t same = samenumbers(p, w, g); same; same &= same - 1) {
		// The numbers up to this one and itself.
		int rank = popcount64(w->starts & (same ^ (same - 1))) - 1;
		if (rank == next) {
			all |= same & -same;
			next += g->k + 1;
			found++;
		}
	}
	if (next < numbers)
		return {0, 0, left};
	return {all, found, next - numbers};
}

static inline counts guesscounts(const unsigned char *p, const window *w, int numbers,
                                 int left, const guess *g)
{
	return fast_deposit ? depositcounts(p, w, numbers, left, g)
	                    : rankcounts(p, w, numbers, left, g);
}

#endif
