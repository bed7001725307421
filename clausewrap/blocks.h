// clausewrap's blocks (windows.cpp; window.h has the blocks' rules, and
// window.md works a block through, which the worked-window test checks):
// what a block's masks are, and where its counts stand.
#ifndef CLAUSEWRAP_BLOCKS_H
#define CLAUSEWRAP_BLOCKS_H

#include "window.h"

// Blocks at a fixed stride (window.h) take the long runs of clauses: a
// block places its counts by the guess that each is the last one read, or
// goes from count to count as the windows' walk does, each count's place
// one bit deposit (or its rank, where the deposit is slow), its value its
// digit, and checks that a blank follows each; a block whose counts are
// longer is taken again with each read whole. What a block writes is what a window writes: the digits and minus
// signs of the literals, and the first blank after each number; a count's
// first digit becomes the "0", its other digits go, and its blank is the
// line end. A block stops the blocks where it holds a number that the
// windows must judge (a bad one, a 0, a "+" before a count) or more counts
// than clauses are left.
struct wrapblock {
	uint64_t keep;	// the bytes written
	uint64_t endblank;	// the first blank after each number
	uint64_t starts;	// the first byte of each number
	uint64_t leave;	// numbers that the blocks leave to the windows
};

// The masks of a block from its classes and the masks of block_make();
// every 0 stops the blocks, and so does a count of 0, which the windows
// take.
static constexpr wrapblock wrap_rules(const classes &c, const block &b)
{
	uint64_t endblank = c.space & b.tokenbefore;
	return {c.digit | c.minus | endblank, endblank, ~c.space & ~b.tokenbefore, b.bad | b.zerofirst};
}

#ifdef CLAUSE_SIMD_BYTECODES
// Or from the codes of its bytes, each mask one lookup of its table. The
// bytes before a block are read again from the buffer (codes_after()), as
// in clauseflat's blocks: the blocks start after a window, whose last
// byte is a blank, as the bytes before the first block are taken to be.
static inline wrapblock wrap_block(const unsigned char *p, stretchcarry *carry)
{
	static constexpr wrapblock table = wrap_rules(bycode.c, codeblock);
	bytes64 x = codes_after(p);
	return {lookup(x, table.keep), lookup(x, table.endblank), lookup(x, table.starts),
	        lookup(x, table.leave) | codes_run10(x, carry)};
}
#else
static inline wrapblock wrap_block(const unsigned char *p, stretchcarry *carry)
{
	classes c = classify(p);
	return wrap_rules(c, block_make(c, carry));
}
#endif

// The numbers of one byte, where a count of one digit may be: the one at
// the last byte too, whose blank is the next block's, which take() checks.
// The blanks are rotated, not shifted, down one: a rotate (RORX) leaves
// endblank where it is, a shift moves a copy.
static inline uint64_t wrap_onebyte(const wrapblock &b)
{
	return b.starts & ((b.endblank >> 1 | b.endblank << 63) | 1ull << 63);
}

// The guess that every count of the block at p says k literals, as the
// last count read did: the counts at every (k + 1)-th number from the
// first after left numbers, each the digit k. Then each count's bit is in
// at, and left is how many numbers of the next block come before its
// first count, as wrap_counts() would have found them; false where a
// count is not k. Where the bit deposit is fast, the counts are placed by
// one deposit and checked by one compare; else by ranks (rankplaces()),
// as the windows' guesscounts() does, of the numbers that are the digit k
// alone, the places from periodbits (periods.of[k], which the caller
// looks up once for its blocks).
static inline bool wrap_guess(const unsigned char *p, const wrapblock &b, int k,
                              uint64_t periodbits, int *left, uint64_t *at)
{
	uint64_t counts = 0;
	int numbers = popcount64(b.starts), next = *left;
	if (fast_deposit) {
		counts = deposit_periods(k, next, b.starts);
		if (counts & ~equalto(p, (unsigned char)('0' + k)))
			return false;
		next += popcount64(counts) * (k + 1);
	} else {
		uint64_t same = wrap_onebyte(b) & equalto(p, (unsigned char)('0' + k));
		uint64_t places = periodbits << next;
		if (!rankplaces(same, b.starts, &places, &counts))
			return false;
		// The next place: a block's numbers are at most 32, and a place
		// is at most 10 numbers after the one before.
		next = __builtin_ctzll(places);
	}
	*left = next - numbers;
	*at = counts;
	return true;
}

// The counts of the block at p, whose first count is after left numbers:
// each count's bit in at, how many numbers of the next block come before
// its first count, and the last count's digit (last, if the block has a
// count). False where a count is no digit (at is then 0). Where the bit
// deposit is one instruction: each count's place is one deposit.
static inline bool wrap_counts(const unsigned char *p, uint64_t starts, int *left,
                               uint64_t *at, int *last)
{
	uint64_t counts = 0;
	int next = *left, numbers = popcount64(starts);
	*at = 0;
	while (next < numbers) {
		uint64_t count = deposit(1ull << next, starts);
		unsigned literals = (unsigned)(p[__builtin_ctzll(count)] - '0');
		if (literals > 9)
			return false;
		counts |= count;
		*last = (int)literals;
		next += (int)literals + 1;
	}
	*left = next - numbers;
	*at = counts;
	return true;
}

#ifdef CLAUSE_SIMD_GATHERS
// The walk of wrap_counts() without a branch on the counts, where the
// first digits of a block's numbers are gathered into one register
// (first_digits(), 4 bits each: its digit + 1, the step from one count
// to the next): four fixed steps of shift, mask and add over the first 16
// numbers, then one deposit of the counts found. In mixed lengths the
// walk's loop runs a different number of times in each block, and its
// exit is mispredicted; these steps take more instructions and less time.
// A block with more counts, a count past the 16th number or one that is
// no digit goes the walk's way.
static inline bool wrap_counts_gathered(const unsigned char *p, uint64_t starts, int *left,
                                        uint64_t *at, int *last)
{
	int numbers = popcount64(starts), i = *left;
	if (i >= numbers) {
		*left = i - numbers;
		*at = 0;
		return true;
	}
	if (i >= 16)
		return wrap_counts(p, starts, left, at, last);
	uint64_t notcount;
	// The steps of the numbers past the last, or past the 16th, are 0: a
	// walk that gets there stays.
	uint64_t steps = first_digits(p, starts, &notcount) & below(4 * (numbers < 16 ? numbers : 16));
	uint64_t counts = 0;
#pragma GCC unroll 4
	for (int step = 0; step < 4; step++) {
		counts |= 1ull << i;
		// i is below 31: two shifts of 2i are one of 4i, which is 0 at 64.
		i += (int)((steps >> 2 * i >> 2 * i) & 15);
	}
	counts &= below(numbers);
	if (__builtin_expect(i < numbers || (counts & notcount), 0))
		return wrap_counts(p, starts, left, at, last);
	*left = i - numbers;
	*at = deposit(counts, starts);
	if (counts)
		*last = (int)((steps >> 4 * (63 - __builtin_clzll(counts))) & 15) - 1;
	return true;
}
#endif

// Where no bit deposit is one instruction: a count that the walk takes is
// a number of one byte, a digit (wrap_onebyte()), and those are few beside
// the literals. So the walk goes over them alone, each a count where its
// rank among the numbers is the next count's place; one before it is a
// literal of one digit. One past it, the count at that place is longer,
// and the block is read whole. No numbers are dropped a step each, and
// the loop runs once for each such number.
static inline bool wrap_counts_ranked(const unsigned char *p, const wrapblock &b, int *left,
                                      uint64_t *at, int *last)
{
	int next = *left, numbers = popcount64(b.starts);
	uint64_t counts = 0;
	uint64_t ones = wrap_onebyte(b);
	for (; ones && next < numbers; ones &= ones - 1) {
		uint64_t one = ones & -ones;
		int rank = popcount64(b.starts & (one - 1));
		if (rank < next)
			continue;
		if (rank > next)
			break;
		unsigned literals = (unsigned)(p[__builtin_ctzll(one)] - '0');
		if (literals > 9)
			return false;
		counts |= one;
		*last = (int)literals;
		next += (int)literals + 1;
	}
	if (next < numbers)
		return false;
	*left = next - numbers;
	*at = counts;
	return true;
}

// The walk of the blocks after the guess has failed: without a branch on
// the counts where the implementation gathers first digits; by the
// numbers of one digit where no bit deposit is one instruction.
static inline bool wrap_walk(const unsigned char *p, const wrapblock &b, int *left, uint64_t *at,
                             int *last)
{
#ifdef CLAUSE_SIMD_GATHERS
	return wrap_counts_gathered(p, b.starts, left, at, last);
#else
	if (!onestep_deposit)
		return wrap_counts_ranked(p, b, left, at, last);
	return wrap_counts(p, b.starts, left, at, last);
#endif
}

// A count of more than one digit, in the rare blocks that hold one (the
// one-digit way above finds no blank after it): its value, of at most
// SHORTDIGITS digits, which may go on into the block after. Its bytes
// after the first are read here, past the block's end too, and a blank
// must follow them: the byte at the end of the input read in is none, so a
// count that runs up to it, and may go on, is not taken.
static inline bool wrap_count_whole(const unsigned char *c, int *value, unsigned *len)
{
	int v = 0;
	unsigned i = 0;
	for (; i < SHORTDIGITS && isdigit_(c[i]); i++)
		v = v * 10 + (c[i] - '0');
	*value = v;
	*len = i;
	return i > 0 && isspace_(c[i]);
}

// The counts of the block at p read whole, each of any number of digits
// up to SHORTDIGITS: what the block writes of them, as a window writes
// it. Each count's first digit becomes the "0" (its bit in at), its other
// digits go (drop), and the blank after it is the line end (lineends).
// spill is, on entry, the bytes at the start of this block of a count that
// the block before began: its digits but the first, and its blank, bits 0
// to j; on return the same for the next block. left and last are as for
// wrap_counts(). False where a count is no digit, is longer, or has no
// blank after it.
struct wrapwide {
	uint64_t at, drop, lineends, spill;
};

static inline bool wrap_counts_whole(const unsigned char *p, uint64_t starts, int *left,
                                     wrapwide *w, int *last)
{
	uint64_t in = w->spill, rest = starts;
	uint64_t end = in ^ (in >> 1);	// its top bit, the blank
	*w = {0, in & ~end, end, 0};
	int next = dropnumbers(&rest, *left);
	while (rest) {
		unsigned c = __builtin_ctzll(rest), len;
		int literals;
		if (!wrap_count_whole(p + c, &literals, &len))
			return false;
		unsigned blank = c + len;
		w->at |= rest & -rest;
		if (blank < 64) {
			w->lineends |= 1ull << blank;
			w->drop |= below(blank) & ~below(c + 1);
		} else {
			w->drop |= ~below(c + 1);
			w->spill = below(blank - 64 + 1);
		}
		*last = literals;
		next = dropnumbers(&rest, literals + 1);
	}
	*left = next;
	return true;
}

#endif
