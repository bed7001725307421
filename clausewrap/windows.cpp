// clausewrap's window code (see window.h), compiled once for each SIMD
// implementation: CLAUSE_SIMD_HEADER is its code (which window.h takes),
// CLAUSE_SIMD_NAME its namespace.
#include "window.h"
#include "blocks.h"
#include "counts.h"
#include "state.h"

namespace CLAUSE_SIMD_NAME {

// Blocks start after a window where the last count read was one digit,
// and where the blocks gather first digits (avx512), after any count
// written in digits alone (the blocks leave a "+" to the windows); not
// while a stretch of two blocks is not left in the buffer. On the others
// the windows take long clauses in less time than the blocks, whose counts
// of more digits go out of the loop: 1.04x their time on avx2 and
// avx2nopdep, in the benchmark's long clauses, against 0.72x on avx512.
static inline bool wrap_blocks_fit(const guess *g, const unsigned char *in)
{
	return blockwise && g->k > 0 && (g->len == 1 || (gathers && g->text[0] != '+')) &&
	       inend - in >= 2 * WINDOW;
}

// The blocks from s.in, where a clause is open with s.left literals to
// come, while they take the clauses. They go back to the start of the
// number that the last block they took ended in, if it did: the state
// there is that of a window's start, with what was written of it taken
// back (its digits and a minus; a count's "0"). k is the last count
// read if it was one digit, else 0: the first guess of the blocks' counts.
__attribute__((noinline)) static wrapstate copyblocks(wrapstate s, int k)
{
	static constexpr periods period;
	const unsigned char *first = s.in, *p = first;
	// A store through out could change inend, as far as the compiler
	// knows, so it is read once here. A block reads nothing past itself
	// but the digits of a count that goes on into the next.
	const unsigned char *limit = inend - WINDOW + 1;
	unsigned char *out = s.out;
	int64_t clauses = s.clauses;
	int left = (int)s.left;
	stretchcarry carry = stretch_carry_start();
	// The counts of the block before, and what of a count it began is in
	// this one (wrap_counts_whole()).
	uint64_t prevcounts = 0, spill = 0;

	// The blocks start after a window, whose last byte is a blank.
	assert(s.open && isspace_(p[-1]));
	// What a block writes where each count is one digit, from its masks and
	// the counts found in it; false where it does not take the block,
	// writing nothing. Never after a block that began a count that goes on
	// into this one (spill): that one is taken whole.
	auto take = [&](const wrapblock &b, uint64_t at, int next) {
		// The blank after each count; bit 0 for a count that ended the
		// block before.
		uint64_t lineends = before(at, prevcounts, 1);
		int n = popcount64(at);
		if (__builtin_expect((b.leave | (lineends & ~b.endblank)) != 0 || n > clauses, 0))
			return false;
		out = emit(out, p, b.keep, lineends, at);
		clauses -= n;
		left = next;
		prevcounts = at;
		return true;
	};
	// A block where a count is longer than one digit, or went on from the
	// block before: every count read whole. A one-digit count at the end
	// of the block before, taken the one-digit way, has its blank at bit 0.
	// Inlined at each of its three calls: a call would take the state it
	// changes out of the registers of the loops, a store or load of each
	// in every block.
	auto take_whole = [&](const wrapblock &b) __attribute__((always_inline)) {
		int next = left, last = k;
		wrapwide w = {0, 0, 0, spill | prevcounts >> 63};
		if (b.leave || !wrap_counts_whole(p, b.starts, &next, &w, &last))
			return false;
		int n = popcount64(w.at);
		if ((w.lineends & ~b.endblank) || n > clauses)
			return false;
		out = emit(out, p, b.keep & ~w.drop, w.lineends, w.at);
		clauses -= n;
		left = next;
		k = last;
		prevcounts = w.at;
		spill = w.spill;
		return true;
	};
	for (const unsigned char *bound; (bound = stretch_pass(p, limit, out)) != p;) {
		// Each pass guesses first that every count is the last one, and
		// from the block where that fails walks from count to count for
		// the rest of the pass, so that where the lengths mix the branch
		// stays predictable. The walk takes that block again, from the
		// carry before it, made again from the bytes of the block before
		// (stretch_carry_to()): a loop of its own for each way takes
		// fewer instructions than one loop with a flag, or than the walk
		// of that one block written twice, and a copy of the carry kept
		// at every block costs more than that once in a pass. The guess
		// is of counts of one digit, of which the first in the pass is at
		// most k numbers on.
		// A count that the last block of the pass before began goes on
		// into this block, which is taken whole.
		if (spill) {
			if (!take_whole(wrap_block(p, &carry)))
				goto back;
			p += WINDOW;
			continue;
		}
		bool guess = k >= 1 && k <= 9 && left <= k;
		// Where the counts of the guess stand, for its ranks (the deposit
		// has a way of its own, and the load would only take a register).
		const uint64_t periodbits = !fast_deposit && guess ? period.of[k] : 0;
		for (; guess && p < bound; p += WINDOW) {
			wrapblock b = wrap_block(p, &carry);
			int next = left;
			uint64_t at;
			if (!wrap_guess(p, b, k, periodbits, &next, &at) || !take(b, at, next)) {
				carry = stretch_carry_to(p, first);
				break;
			}
		}
		// The walk, which takes counts of one digit; a block that it does
		// not take is taken again below, outside its loop, with every
		// count read whole, and the walk goes on after it.
		while (p < bound) {
			wrapblock b;
			for (; p < bound; p += WINDOW) {
				b = wrap_block(p, &carry);
				int next = left;
				uint64_t at;
				if (!wrap_walk(p, b, &next, &at, &k) || !take(b, at, next))
					break;
			}
			if (p == bound)
				break;
			// That block, and each after it into which a count goes on.
			if (!take_whole(b))
				goto back;
			for (p += WINDOW; spill && p < bound; p += WINDOW)
				if (!take_whole(wrap_block(p, &carry)))
					goto back;
		}
	}
back:
	s = {p, out, clauses, left, true};
	if (p != first && !isspace_(p[-1])) {
		// The number at q is not whole: the last block wrote all of it
		// but a "+", or of a count the "0" alone. So the take-back is
		// one subtraction, not a walk over the bytes as in clauseflat,
		// whose blocks write some of a number's bytes and not others.
		const unsigned char *q = block_number_start(first, p);
		if (prevcounts >> (q - (p - WINDOW)) & 1) {
			s.out--;
			s.left = 0;
			s.clauses++;
		} else {
			s.out -= (p - q) - (*q == '+');
			s.left++;
		}
		s.in = q;
	}
	return s;
}

// The windows from s.in while they take the clauses, or until one after
// which blocks fit (toblocks). In a window the literals are copied, each
// with the first blank after it, and every literal count that follows a
// clause becomes that clause's "0\n": its first byte the "0", its blank
// the line end, the rest dropped. A literal count that follows no open
// clause is dropped whole.
struct windows_end {
	wrapstate s;
	bool toblocks;
};

static inline windows_end copy_windows_from(wrapstate s, guess *g)
{
	window w;
	// The state in locals while the windows run: a store through out may
	// alias s, which the caller hands over in memory, so the compiler
	// would load and store its fields around every store, but not locals
	// whose address is not taken.
	const unsigned char *in = s.in;
	unsigned char *out = s.out;
	int64_t clauses = s.clauses;
	int left = (int)s.left;
	bool open = s.open, toblocks = false;
	// Another number is read after the windows while a clause has
	// literals to come or another clause is counted.
	while (window_prepare(in, out, left > 0 || clauses > 0) &&
	       window_open(classify(in), &w)) {
		counts c = findcounts(in, &w, clauses, left, g);
		uint64_t countbytes = window_numbers(&w, c.at);
		// A literal 0 is left to the plain step, which reports it.
		if (w.end == 0 || (w.zeronums & ~countbytes))
			break;
		uint64_t closing = open ? c.at : c.at & (c.at - 1);
		uint64_t lineends = window_numbers(&w, closing) & w.space;
		uint64_t keep = ((w.digit | w.minus | window_end_blanks(&w)) & ~countbytes) |
		                closing | lineends;
		out = emit(out, in, keep & w.take, lineends, closing);
		in += w.end;
		left = c.left;
		open = open || c.at;
		clauses -= c.n;
		if (c.at && wrap_blocks_fit(g, in)) {
			toblocks = true;
			break;
		}
	}
	return {{in, out, clauses, left, open}, toblocks};
}

// Converts the clauses at s.in by windows, and by blocks where the buffer
// holds them, while they take them; it may stop inside a clause, which the
// plain step then finishes.
wrapstate copywindows(wrapstate s)
{
	guess g = noguess;

	// Only the windows open a clause, with a count of at most SHORTDIGITS
	// digits, so what is left of it fits the int that the window code
	// counts in.
	assert(s.left <= SHORTMAX);
	// Without blocks, the windows alone: in the loop below GCC gave swar's
	// windows a few instructions more.
	if (!blockwise)
		return copy_windows_from(s, &g).s;
	for (;;) {
		windows_end e = copy_windows_from(s, &g);
		if (!e.toblocks)
			return e.s;
		s = copyblocks(e.s, g.len == 1 ? g.k : 0);
	}
}

}
