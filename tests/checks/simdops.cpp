// The operations of one SIMD implementation, its bit helpers and where
// clausewrap finds the literal counts, out of line, for the classes and
// worked-window tests; compiled once for each implementation, as
// windows.cpp is.
#include <string.h>

#include "window.h"
#include "../../clausewrap/blocks.h"
#include "../../clausewrap/counts.h"

namespace CLAUSE_SIMD_NAME {

classes classifyblock(const unsigned char *p)
{
	return classify(p);
}

uint64_t equaltoblock(const unsigned char *p, unsigned char b)
{
	return equalto(p, b);
}

unsigned char *emitblock(unsigned char *out, const unsigned char *p, uint64_t keep,
                         uint64_t lineends, uint64_t zeros)
{
	return emit(out, p, keep, lineends, zeros);
}

// window_open() on the 64 bytes at p, and what the window masks are:
// take, token, starts, zeronums and window_end_blanks(), in that order.
bool openblock(const unsigned char *p, unsigned *end, uint64_t masks[5])
{
	window w = {};
	bool opened = window_open(classify(p), &w);
	*end = w.end;
	masks[0] = w.take;
	masks[1] = w.token;
	masks[2] = w.starts;
	masks[3] = w.zeronums;
	masks[4] = window_end_blanks(&w);
	return opened;
}

// block_make() on the blocks at p and p + 64, the first where the blocks
// start, or with bycodes the lookups of the blocks' byte codes: for each,
// tokenbefore, zerofirst, zerofirst_before and bad in turn. False where bycodes
// asks for codes that the implementation does not make.
bool blocksblock(const unsigned char *p, bool bycodes, uint64_t masks[2][4])
{
	blockcarry carry = {0, 0, 0, 0, 0};
#ifdef CLAUSE_SIMD_BYTECODES
	codecarry kc = codes_carry_start();
#else
	if (bycodes)
		return false;
#endif
	for (int i = 0; i < 2; i++) {
		block b = block_make(classify(p + WINDOW * i), &carry);
#ifdef CLAUSE_SIMD_BYTECODES
		if (bycodes) {
			bytes64 x = codes_at(p + WINDOW * i, &kc.prev);
			b = {lookup(x, codeblock.tokenbefore), lookup(x, codeblock.zerofirst),
			     lookup(x, codeblock.zerofirst_before), lookup(x, codeblock.bad) | codes_run10(x, &kc)};
		}
#endif
		masks[i][0] = b.tokenbefore;
		masks[i][1] = b.zerofirst;
		masks[i][2] = b.zerofirst_before;
		masks[i][3] = b.bad;
	}
	return true;
}

// Whether take() in copyblocks() writes a block by its one-digit counts at:
// nothing the windows must judge, and the blank after each count, the
// first byte of this block for a count at byte 63 of the block before
// (prevcounts), an endblank, so that no count has a second digit.
static bool takes_counts(const wrapblock &b, uint64_t at, uint64_t prevcounts)
{
	return !b.leave && !(before(at, prevcounts, 1) & ~b.endblank);
}

// clausewrap's n blocks at p, p + 64 and on, taken in one pass the way
// copyblocks() takes them, where the blocks start after a window whose last
// count was k, with left literals to come, and with clauses enough for
// every count: each by the guess while it holds, from the block where it
// fails by the walk, and read whole where the walk does not take it or a
// count of the block before goes on into it (spill). For each block
// taken, its starts, counts, line ends and the bytes it writes (keep) in
// turn, and the way that took it ("guess", "walk" or "whole"). Returns how
// many blocks were taken before one that stops the blocks.
int wrapblocksblock(const unsigned char *p, int n, int k, int left, uint64_t masks[][4],
                    const char *ways[])
{
	stretchcarry carry = stretch_carry_start();
	uint64_t prevcounts = 0, spill = 0;
	bool guess = k >= 1 && k <= 9 && left <= k;
	static constexpr periods period;
	const uint64_t periodbits = guess ? period.of[k] : 0;
	for (int i = 0; i < n; i++, p += WINDOW) {
		wrapblock b = wrap_block(p, &carry);
		int next = left;
		uint64_t at = 0, lineends;
		wrapwide w = {0, 0, 0, spill | prevcounts >> 63};
		if (guess && wrap_guess(p, b, k, periodbits, &next, &at) &&
		    takes_counts(b, at, prevcounts)) {
			ways[i] = "guess";
			lineends = before(at, prevcounts, 1);
		} else {
			guess = false;
			next = left;
			if (!spill && wrap_walk(p, b, &next, &at, &k) && takes_counts(b, at, prevcounts)) {
				ways[i] = "walk";
				lineends = before(at, prevcounts, 1);
			} else {
				next = left;
				if (b.leave || !wrap_counts_whole(p, b.starts, &next, &w, &k) ||
				    (w.lineends & ~b.endblank))
					return i;
				ways[i] = "whole";
				at = w.at;
				lineends = w.lineends;
				spill = w.spill;
			}
		}
		masks[i][0] = b.starts;
		masks[i][1] = at;
		masks[i][2] = lineends;
		masks[i][3] = b.keep & ~w.drop;
		left = next;
		prevcounts = at;
	}
	return n;
}

// popcount64(x), below(n), dropbits(x, n) and deposit(x, mask) in turn.
uint64_t bitsblock(int which, uint64_t x, uint64_t y)
{
	switch (which) {
	case 0:
		return (uint64_t)popcount64(x);
	case 1:
		return below((unsigned)y);
	case 2:
		return dropbits(x, (int)y);
	default:
		return deposit(x, y);
	}
}

// findcounts() on the window of the 64 bytes at p, with at most max
// counts, after left literals, guessing counts of k seen as seen (its
// text and a blank): -1 if the window does not take all 64 bytes, else 0,
// with the counts found, the literals left after them and where the
// window ends.
int countsblock(const unsigned char *p, int k, const char *seen, int64_t max, int &left,
                uint64_t *at, int *n, unsigned *end)
{
	window w;
	guess g = noguess;
	unsigned char text[8] = {0};
	size_t len = strlen(seen) - 1;
	if (!window_open(classify(p), &w) || w.end != WINDOW)
		return -1;
	memcpy(text, seen, len + 1);
	setguess(&g, k, text, (unsigned)len);
	counts c = findcounts(p, &w, max, left, &g);
	left = c.left;
	*at = c.at;
	*n = c.n;
	*end = w.end;
	return 0;
}

}
