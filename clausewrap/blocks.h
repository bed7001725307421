// clausewrap's blocks (windows.cpp; window.h has the blocks' rules, and
// window.md works a block through, which the worked-window test checks):
// what a block's masks are, and where its counts stand.
#ifndef CLAUSEWRAP_BLOCKS_H
#define CLAUSEWRAP_BLOCKS_H

#include "window.h"
#include "counts.h"

// Blocks at a fixed stride (window.h) take the long runs of clauses whose
// counts of literals are each one digit: a block goes from count to count
// as the windows' walk does, each count's place one bit deposit, its value
// its digit, and checks that a blank follows each. What a block writes is
// what a window writes: the digits and minus signs of the literals, and
// the first blank after each number; a count's digit becomes the "0" and
// its blank the line end. A block stops the blocks where it holds a
// number that the windows must judge (a bad one, a 0, or a count of more
// than one digit) or more counts than clauses are left.
struct wrapblock {
	uint64_t keep;	// the bytes written
	uint64_t endblank;	// the first blank after each number
	uint64_t starts;	// the first byte of each number
	uint64_t stop;	// numbers that the blocks do not take
};

// The masks of a block from its classes and the masks of block_make();
// every 0 stops the blocks, and so does a count of 0, which the windows
// take.
static constexpr wrapblock wrap_rules(const classes &c, const block &b)
{
	uint64_t endblank = c.space & b.tokenbefore;
	return {c.digit | c.minus | endblank, endblank, ~c.space & ~b.tokenbefore, b.bad | b.first0};
}

#ifdef CLAUSE_SIMD_BYTECODES
// Or from the codes of its bytes, each mask one lookup of its table.
typedef codecarry wrapcarry;
static inline wrapcarry wrap_carrystart()
{
	return codes_carrystart();
}
static inline wrapblock wrap_block(const unsigned char *p, wrapcarry *k)
{
	static constexpr wrapblock table = wrap_rules(bycode.c, codeblock);
	bytes64 x = codes_at(p, &k->prev);
	return {lookup(x, table.keep), lookup(x, table.endblank), lookup(x, table.starts),
	        lookup(x, table.stop) | codes_run10(x, k)};
}
#else
typedef blockcarry wrapcarry;
static inline wrapcarry wrap_carrystart()
{
	return {0, 0, 0, 0, 0};
}
static inline wrapblock wrap_block(const unsigned char *p, wrapcarry *k)
{
	classes c = classify(p);
	return wrap_rules(c, block_make(c, k));
}
#endif

// The counts of the block at p, whose first count is after left numbers:
// each count's bit in at, and how many numbers of the next block come
// before its first count. False where a count is no digit (at is then 0).
// Each count's place is one deposit where that is one instruction; else
// the numbers up to it are dropped from the rest, a step each without a
// popcount.
static inline bool wrap_counts(const unsigned char *p, uint64_t starts, int *left,
                               uint64_t *at)
{
	uint64_t counts = 0;
	*at = 0;
	if (onestep_deposit) {
		int next = *left, numbers = popcount64(starts);
		while (next < numbers) {
			uint64_t count = deposit(1ull << next, starts);
			unsigned k = (unsigned)(p[__builtin_ctzll(count)] - '0');
			if (k > 9)
				return false;
			counts |= count;
			next += (int)k + 1;
		}
		*left = next - numbers;
	} else {
		uint64_t rest = starts;
		int next = dropnumbers(&rest, *left);
		while (rest) {
			unsigned k = (unsigned)(p[__builtin_ctzll(rest)] - '0');
			if (k > 9)
				return false;
			counts |= rest & -rest;
			next = dropnumbers(&rest, (int)k + 1);
		}
		*left = next;
	}
	*at = counts;
	return true;
}

#endif
