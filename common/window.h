// The fastest path of both filters: 64 bytes of input at a time, classified
// into bit masks (bit i of a mask stands for byte i), so that where numbers
// start and end, which bytes are written and which change is all worked out
// with bit operations, and the bytes written are moved to the output in one
// compress step. These are the rules every SIMD implementation shares; how
// the masks are made and the bytes compressed is in simd/, one file for
// each implementation (simd.h says what each provides).
//
// A window is the 64 bytes at the read position, up to and including their
// last blank, so that every number in it is whole. It takes numbers of one
// to SHORTDIGITS (nine) digits (so every one is in range, digits.h) with an
// optional "+" or "-" and no leading zero, and runs of any of the six
// blanks. The first number that
// is anything else ends the window just before it, and the number-at-a-time
// paths of getint.h read it exactly as they would have anyway; the window
// path is never more than a shortcut.
//
// A window always starts where a number may start: after a blank or at the
// end of a number the reader has taken (whose next byte is then no digit).
//
// Both programs take the long stretches of a buffer in blocks instead, on
// the implementations where that takes fewer instructions: the same rules
// at a fixed stride, at the end of this file (window.md has the design;
// clausewrap's own part is clausewrap/blocks.h).
//
// Everything here has internal linkage, since it is compiled once for each
// SIMD implementation with that implementation's options. The object that
// includes this file names the implementation's header in
// CLAUSE_SIMD_HEADER, which brings its classify(), equalto(), emit() and
// bit helpers (simd.h), whatever was included before.
#ifndef CLAUSE_WINDOW_H
#define CLAUSE_WINDOW_H

#include <assert.h>
#include <stdint.h>
#include <string.h>

#include "buffers.h"
#include "digits.h"
#include "simd.h"

#ifndef CLAUSE_SIMD_HEADER
#error "the window code is compiled for one SIMD implementation: CLAUSE_SIMD_HEADER names it"
#endif
#include CLAUSE_SIMD_HEADER
#include "abilities.h"

// The implementation's constants as abilities.h has them.
#define CLAUSE_NAME_TEXT(name) #name
#define CLAUSE_NAME_OF(name) CLAUSE_NAME_TEXT(name)
static constexpr abilities ours = abilities_of(CLAUSE_NAME_OF(CLAUSE_SIMD_NAME));
#ifdef CLAUSE_SIMD_BYTECODES
static constexpr bool bytecodes = true;
#else
static constexpr bool bytecodes = false;
#endif
#ifdef CLAUSE_SIMD_GATHERS
static constexpr bool gathers = true;
#else
static constexpr bool gathers = false;
#endif
static_assert(ours.name != nullptr, "the implementation has a row in abilities.h");
static_assert(ours.blockwise == blockwise, "blockwise as abilities.h has it");
static_assert(ours.bytecodes == bytecodes, "CLAUSE_SIMD_BYTECODES as abilities.h has it");
static_assert(ours.gathers == gathers, "CLAUSE_SIMD_GATHERS as abilities.h has it");
static_assert(ours.cheap_equalto == cheap_equalto, "cheap_equalto as abilities.h has it");
static_assert(ours.fast_popcount == fast_popcount, "fast_popcount as abilities.h has it");
static_assert(ours.fast_deposit == fast_deposit, "fast_deposit as abilities.h has it");
static_assert(ours.onestep_deposit == onestep_deposit, "onestep_deposit as abilities.h has it");
static_assert(abilities_same(ours.placement, abilities_placement(fast_deposit, fast_popcount)),
              "the placement of clausewrap's counts as abilities.h has it");

// A window reads 64 bytes at its start, which may be up to 63 past the end
// of the input read in; emit() writes up to 64 bytes past the end of what
// it writes, and a window writes at most its 64 bytes: window_prepare()
// leaves that much room before the end of the output buffer.
static_assert((int)SLACK >= (int)WINDOW, "a window's loads and stores stay in the buffers");

// The masks of one window. take, token, starts and zeronums cover the
// window alone, and window_cut() shortens them with it; space, digit and
// minus are classify()'s masks of all 64 bytes, and are read only together
// with one of the others.
struct window {
	uint64_t take;	// the bytes the window consumes: 0 to end - 1
	unsigned end;
	uint64_t space;
	uint64_t digit;
	uint64_t minus;
	uint64_t token;	// the bytes of numbers
	uint64_t starts;	// the first byte of each number, its sign if any
	uint64_t zeronums;	// the digit of each number 0, -0 and +0
};

// Shortens the window to its first n bytes; n is a number's first byte or
// follows a blank, so every number left in the window is still whole.
static inline void window_cut(window *w, unsigned n)
{
	uint64_t keep = below(n);
	w->take &= keep;
	w->end = n;
	w->token &= keep;
	w->starts &= keep;
	w->zeronums &= keep;
}

// The numbers that the window does not take: bytes that are in no number,
// signs not at a number's start or not before a digit, leading zeros
// (zerofirst: the numbers whose first digit is a 0), and runs of more than
// SHORTDIGITS digits: run10 marks the first digit of each run of ten, as a
// run of eight followed by a run of two.
static_assert(SHORTDIGITS == 9, "window_bad() finds runs of SHORTDIGITS + 1 digits as 8 and 2");
static inline uint64_t window_bad(const classes &c, uint64_t starts, uint64_t zerofirst)
{
	uint64_t sign = c.minus | c.plus, d = c.digit;
	uint64_t beforedigit = d >> 1;
	uint64_t run2 = d & beforedigit;
	uint64_t run8 = run2 & (run2 >> 2);
	run8 &= run8 >> 4;
	uint64_t run10 = run8 & (run2 >> 8);
	return ~(c.space | d | sign) | (sign & ~(starts & beforedigit)) |
	       (zerofirst & beforedigit) | run10;
}

// Makes the window at the 64 bytes classified in c. False when it takes
// nothing: no blank in the 64 bytes (a number or a word longer than the
// window), or an unusual number at its very start.
static inline bool window_open(const classes &c, window *w)
{
	if (!c.space)
		return false;
	unsigned top = __builtin_clzll(c.space);
	w->take = ~0ull >> top;
	w->end = 64 - top;
	w->space = c.space;
	w->digit = c.digit;
	w->minus = c.minus;
	w->token = ~c.space & w->take;
	w->starts = w->token & ~(w->token << 1);
	uint64_t d = c.digit;
	uint64_t zerofirst = d & ~(d << 1) & c.zero;
	w->zeronums = zerofirst & ~(d >> 1) & w->take;
	uint64_t bad = window_bad(c, w->starts, zerofirst) & w->take;
	if (bad) {
		// Up to the start of the number that holds the first bad byte: a
		// bad byte is never a blank, so some number holds it.
		uint64_t upto = w->starts & below(__builtin_ctzll(bad) + 1);
		assert(upto != 0);
		window_cut(w, 63 - __builtin_clzll(upto));
	}
	return w->end > 0;
}

// Whether the bytes left in the buffer are at most a sign and SHORTDIGITS
// digits: the start of a number that the number-at-a-time path could not
// take either without reading on.
static inline bool window_number_head(const unsigned char *in)
{
	const unsigned char *p = in + (*in == '-' || *in == '+');

	if (inend - p > SHORTDIGITS)
		return false;
	while ((unsigned)(*p - '0') <= 9)
		p++;
	return p == inend;
}

// Makes ready for the next window: room in the output for all that one
// window writes (flushing it), and bytes at in to make a window of, read
// in if need be; false when there are none. A window has 64 bytes while
// the input lasts: when no more than the start of a number is left and the
// caller reads another number after the windows in any case (readon), the
// rest is read in behind it, as that number's reader would. Fewer bytes
// make a window only at the end of input, or while a pipe has no more for
// now: the 0 at inend is no blank, so the window ends before the number
// that it cuts. in and out are the caller's positions; refill() and
// outflush() move inpos and outpos, so they go there and back.
static inline bool window_prepare(const unsigned char *&in, unsigned char *&out,
                                  bool readon)
{
	if (out > outbuf + OUTSIZE - WINDOW) {
		outpos = out;
		outflush();
		out = outpos;
	}
	if (__builtin_expect(inend - in >= WINDOW, 1))
		return true;
	if (readon && window_number_head(in)) {
		inpos = in;
		refill();
		in = inpos;
	}
	return in < inend;
}

// The position of the n-th lowest set bit of x, for 1 <= n <= popcount.
static inline unsigned nthbit(uint64_t x, int n)
{
	assert(n >= 1 && n <= popcount64(x));
	return __builtin_ctzll(dropbits(x, n - 1));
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

// deposit(periods.of[k] << from, mask): every (k + 1)-th set bit of mask
// from the one after the first from, where a guess places its counts. The
// bit helpers may have a way of their own (CLAUSE_BITS_DEPOSIT_PERIODS), as
// NEON's, whose deposit loads those bits from a table.
#ifndef CLAUSE_BITS_DEPOSIT_PERIODS
static inline uint64_t deposit_periods(int k, int from, uint64_t mask)
{
	static constexpr periods period;
	return deposit(period.of[k] << from, mask);
}
#endif

// The bits of x below bit n, and the bits of x up to its lowest set bit,
// that one too, for the ranks below. The bit helpers may have ways of
// their own (CLAUSE_BITS_RANKS).
#ifndef CLAUSE_BITS_RANKS
static inline uint64_t lowbits(uint64_t x, unsigned n)
{
	return x & below(n);
}

static inline uint64_t upto_lowest(uint64_t x)
{
	return x ^ (x - 1);
}
#endif

// rankplaces() where some numbers of same are at no place: literals
// written as the count. unmet is the places with the bit of each rank of
// same turned, so the ranks give the places back; then each number of
// same is ranked again, and kept where its rank is a place.
static inline bool rankplaces_among(uint64_t same, uint64_t starts, uint64_t unmet,
                                    unsigned numbers, uint64_t *places, uint64_t *counts)
{
	uint64_t ranks = 0, found = 0;
	for (uint64_t rest = same; rest; rest &= rest - 1)
		ranks |= 1ull << popcount64(starts & ((rest & -rest) - 1));
	uint64_t all = unmet ^ ranks, in = lowbits(all, numbers);
	for (uint64_t rest = same; rest; rest &= rest - 1) {
		uint64_t one = rest & -rest;
		if (in >> popcount64(starts & (one - 1)) & 1)
			found |= one;
	}
	*places = all ^ in;
	*counts = found;
	return !(in & ~ranks);
}

// deposit(*places, starts) where the bit deposit is slow: the numbers of
// starts whose ranks among them are the bits of *places, for the guessed
// counts (clausewrap's guesscounts() and wrap_guess()). True where each of
// them is one of same (same's bits are some of starts', which are a
// window's or a block's, at most 32); then *places keeps the places past
// the numbers. The numbers of same are few, and mostly counts: each one's
// rank is a popcount of the numbers before it, and turns that bit of the
// places, a place's off, any other's on. Where no bit below the numbers'
// count is left, the counts are same; else some of same are at no place,
// literals written as the count, and rankplaces_among() sorts them out.
static inline bool rankplaces(uint64_t same, uint64_t starts, uint64_t *places, uint64_t *counts)
{
	// The numbers before the lowest of rest are those of starts moved up
	// one that are up to it, that one too.
	uint64_t before = starts << 1, unmet = *places;
	// One instruction (BTC) turns a bit.
	for (uint64_t rest = same; rest; rest &= rest - 1)
		unmet ^= 1ull << popcount64(before & upto_lowest(rest));
	unsigned numbers = (unsigned)popcount64(starts);
	*counts = same;
	if (__builtin_expect(lowbits(unmet, numbers) == 0, 1)) {
		*places = unmet;
		return true;
	}
	return rankplaces_among(same, starts, unmet, numbers, places, counts);
}

// Drops the n lowest numbers of rest, or all it has if fewer: how many of
// the n were not there. With a popcount instruction the numbers are
// counted first, since in long clauses most windows end inside one; else
// it takes a step a number, fewer than a popcount for the few literals of
// short clauses.
static inline int dropnumbers(uint64_t *rest, int n)
{
	if (fast_popcount) {
		int have = popcount64(*rest);
		if (n >= have) {
			*rest = 0;
			return n - have;
		}
		*rest = dropbits(*rest, n);
		return 0;
	}
	for (; n > 0 && *rest; n--)
		*rest &= *rest - 1;
	return n;
}

// The first blank after each number: the one blank a literal keeps.
static inline uint64_t window_end_blanks(const window *w)
{
	return w->space & (w->token << 1) & w->take;
}

// The numbers that start at the bits of first, each with the blank after
// it: adding first carries through each such number and stops on its blank.
static inline uint64_t window_numbers(const window *w, uint64_t first)
{
	return (w->token + first) ^ w->token;
}

// The blank that ends the number starting at bit i.
static inline unsigned window_blank_after(const window *w, unsigned i)
{
	return i + __builtin_ctzll(w->space >> i);
}
// Blocks: the windows' work at a fixed stride, for the long stretches of a
// buffer. A block is the 64 bytes at p, and the next one the 64 at p + 64,
// whatever the bytes: no load waits on the masks of the block before, so
// the processor runs several blocks at once. A number may cross from one
// block into the next; what a block needs to know of the bytes before it
// comes from the masks of the block before (blockcarry), each mask moved
// up with the top bits of the one before shifted in (before()). Every rule
// looks back, never ahead.
//
// So a number is judged in the block of its last byte, and that block may
// find it bad (a tenth digit, "4x", "05", a "-" before a blank) after the
// block before wrote its first bytes: the blocks then go back to its start
// (block_start()), at most 10 bytes before, in this block or the one
// before. The blocks start where a window may (after a blank, or a number
// the reader has taken), and the bytes before the first block are taken as
// blanks (the carry all 0), never read: the byte before may be the 0 or the
// last digit of what the plain step read.

// Bit i of x moved up by n, with the top n bits of prev, the block
// before, below it: bit i of the result stands for byte i - n.
static inline uint64_t before(uint64_t x, uint64_t prev, unsigned n)
{
	return funnel64(x, prev, n);
}

// What a block leaves for the next: the bytes of its numbers, its digits
// and first digits that are a 0 (block.zerofirst), and its digits with one
// and with three digits before them.
struct blockcarry {
	uint64_t token, digit, zerofirst, run2, run4;
};

// The masks of one block. zerofirst is the first digit of each number whose
// first digit is a 0: where the number is good, the digit of a 0, -0 or
// +0, as window.zeronums has it. bad marks, for each number that the
// blocks do not take, a byte at most 10 after its start, or the blank
// after a lone sign.
struct block {
	uint64_t tokenbefore, zerofirst, zerofirst_before, bad;
};

// What the rules of a block read of the byte before each byte: whether it
// is a byte of a number, a digit, or the first digit 0 of a number.
struct blockbefore {
	uint64_t token, digit, zerofirst;
};

// The rules of a block on its classes c and what is before each byte (v),
// all but the tenth digit of a run, which needs more bytes before.
static constexpr block block_rules(const classes &c, const blockbefore &v)
{
	uint64_t sign = c.minus | c.plus;
	block b = {v.token, c.zero & ~v.digit, v.zerofirst, 0};
	// A byte in no class; a sign after a byte of a number; a blank after a
	// byte of a number that is no digit (a lone sign, since any other
	// byte is bad itself); a digit after a leading 0.
	b.bad = ~(c.space | c.digit | sign) | (sign & v.token) | (c.space & v.token & ~v.digit) |
	        (v.zerofirst & c.digit);
	return b;
}

// The masks of the block classified in c, after the block that left carry,
// and what it leaves for the next.
static_assert(SHORTDIGITS == 9, "block_make() finds the tenth digit of a run");
static inline block block_make(const classes &c, blockcarry *carry)
{
	uint64_t token = ~c.space;
	uint64_t digitbefore = before(c.digit, carry->digit, 1);
	uint64_t zerofirst = c.zero & ~digitbefore;
	block b = block_rules(c, {before(token, carry->token, 1), digitbefore,
	                          before(zerofirst, carry->zerofirst, 1)});
	// The digits with 1, 3 and 9 digits before them.
	uint64_t run2 = c.digit & digitbefore;
	uint64_t run4 = run2 & before(run2, carry->run2, 2);
	b.bad |= run4 & before(run4, carry->run4, 4) & before(run2, carry->run2, 8);
	*carry = {token, c.digit, b.zerofirst, run2, run4};
	return b;
}

// What the block before p left, where the blocks started at first: the
// top bits of its masks, which are all that before() takes, come from its
// own bytes.
static inline blockcarry block_carry_to(const unsigned char *p, const unsigned char *first)
{
	blockcarry carry = {0, 0, 0, 0, 0};
	if (p != first)
		block_make(classify(p - WINDOW), &carry);
	return carry;
}

// The start of the number that holds bit at of a block whose numbers are
// the bytes of token (at from 0 to 63), or of the sign before it where at
// is a blank: its bit, or -1 where it starts in the block before, whose
// numbers are the bytes of prevtoken. Then no blank is between, so it
// starts after the last blank of that block.
static inline int block_start(uint64_t token, uint64_t prevtoken, unsigned at)
{
	uint64_t starts = token & ~before(token, prevtoken, 1) & below(at + 1);
	return starts ? 63 - __builtin_clzll(starts) : -1;
}
static inline const unsigned char *block_start_before(const unsigned char *p,
                                                     uint64_t prevtoken)
{
	assert(~prevtoken != 0);
	return p - __builtin_clzll(~prevtoken);
}

// The start of the number whose last byte is before p, in the blocks that
// started at first: after the blank before it, at most 10 bytes back, as
// the blocks took every number before p.
static inline const unsigned char *block_number_start(const unsigned char *first,
                                                     const unsigned char *p)
{
	while (p > first && !isspace_(p[-1]))
		p--;
	return p;
}

#ifdef CLAUSE_SIMD_BYTECODES
// Blocks by byte codes, where the processor looks up a bit of a table for
// every byte at once (simd.h): a byte's code says what it and the two
// bytes before it are, so each mask of block_rules() is a table of 64
// bits, one for each code. The tables are those rules themselves, on
// masks of the 64 codes (bycode): bit c of bycode.c.digit is whether code
// c is of a digit, and so on. A tenth digit in a row needs more bytes
// before it than a code has: it comes from the digits with two digits
// before them (run3), moved up with the top bits of the block before, as
// block_make() does.
struct codeview {
	classes c;
	blockbefore before;
	uint64_t run3;
};

static constexpr codeview codes_view()
{
	codeview v = {};
	for (int code = 0; code < 64; code++) {
		int is = code & 7, before = code >> 3 & 3;
		bool digitbefore = before == CODE_DIGIT || before == CODE_ZERO;
		bool digitthen = code >> 5;
		uint64_t bit = 1ull << code;
		v.c.space |= is == CODE_BLANK ? bit : 0;
		v.c.digit |= is == CODE_DIGIT || is == CODE_ZERO ? bit : 0;
		v.c.minus |= is == CODE_MINUS ? bit : 0;
		v.c.plus |= is == CODE_PLUS ? bit : 0;
		v.c.zero |= is == CODE_ZERO ? bit : 0;
		v.before.token |= before != CODE_BLANK ? bit : 0;
		v.before.digit |= digitbefore ? bit : 0;
		v.before.zerofirst |= before == CODE_ZERO && !digitthen ? bit : 0;
		v.run3 |= (is == CODE_DIGIT || is == CODE_ZERO) && digitbefore && digitthen ? bit : 0;
	}
	return v;
}
static constexpr codeview bycode = codes_view();
static constexpr block codeblock = block_rules(bycode.c, bycode.before);

// What a block leaves for the next: its bytes, and its digits with two and
// with five digits before them.
struct codecarry {
	bytes64 prev;
	uint64_t run3, run6;
};

static inline codecarry codes_carry_start()
{
	return {codes_start(), 0, 0};
}

// The tenth digit of each run of the block whose codes are x, from its
// digits with two digits before them (run3). The second form takes the
// table of run3 held in a register (lookup_table(bycode.run3)) and moves
// each mask up in the register of the carry that it replaces
// (funnel64_in_lo(), inlo), for a loop of two blocks a round, so that
// neither mask is copied.
static_assert(SHORTDIGITS == 9, "codes_run10() finds the tenth digit of a run");
template <bool inlo = false>
static inline uint64_t codes_run10_of(uint64_t run3, codecarry *carry)
{
	uint64_t run6 = run3 & (inlo ? funnel64_in_lo(run3, carry->run3, 3)
	                             : before(run3, carry->run3, 3));
	uint64_t run10 = run6 & (inlo ? funnel64_in_lo(run6, carry->run6, 4)
	                              : before(run6, carry->run6, 4));
	carry->run3 = run3;
	carry->run6 = run6;
	return run10;
}
static inline uint64_t codes_run10(bytes64 x, codecarry *carry)
{
	return codes_run10_of(lookup(x, bycode.run3), carry);
}
static inline uint64_t codes_run10(bytes64 x, codetable run3table, codecarry *carry)
{
	return codes_run10_of<true>(lookup(x, run3table), carry);
}
#endif

// What each block of a stretch leaves for the next (by byte codes where
// the implementation has them), what the first one starts from (the bytes
// before it taken as blanks), and what the block at p leaves, made again
// from its bytes alone (stretch_carry_after()): the top bits of its masks,
// which are all that the next block reads, come from its own bytes, as in
// block_carry_to(). stretch_carry_to() is what the block before p left,
// where the stretch started at first.
#ifdef CLAUSE_SIMD_BYTECODES
typedef codecarry stretchcarry;
static inline stretchcarry stretch_carry_start()
{
	return codes_carry_start();
}
static inline stretchcarry stretch_carry_after(const unsigned char *p)
{
	stretchcarry carry = codes_carry_start();
	codes_run10(codes_at(p, &carry.prev), &carry);
	return carry;
}
#else
typedef blockcarry stretchcarry;
static inline stretchcarry stretch_carry_start()
{
	return {0, 0, 0, 0, 0};
}
static inline stretchcarry stretch_carry_after(const unsigned char *p)
{
	return block_carry_to(p + WINDOW, p);
}
#endif
static inline stretchcarry stretch_carry_to(const unsigned char *p, const unsigned char *first)
{
	return p == first ? stretch_carry_start() : stretch_carry_after(p - WINDOW);
}

// Flushes the output but for its last WINDOW bytes, which stay at the
// front of the buffer: the blocks may take back what the last one wrote
// of a number. Called where fewer than WINDOW bytes are left before the
// end.
static inline unsigned char *block_flush(unsigned char *out)
{
	unsigned char tail[WINDOW];
	memcpy(tail, out - WINDOW, WINDOW);
	outpos = out - WINDOW;
	outflush();
	memcpy(outpos, tail, WINDOW);
	return outpos + WINDOW;
}

// A stretch of blocks runs from p while a block starts before limit,
// which each program sets by what its blocks read past themselves. Each
// pass of it makes room in the output (flushing it) and runs up to the
// bound returned here: the blocks that the output has room for, each
// writing at most WINDOW bytes, so that the pass has one bound to test.
// That is one block at least, or none where no block starts before limit,
// and the stretch ends: the bound is p then, and only then.
static inline const unsigned char *stretch_pass(const unsigned char *p,
                                                const unsigned char *limit,
                                                unsigned char *&out)
{
	if (p >= limit)
		return p;
	if (out > outbuf + OUTSIZE - WINDOW)
		out = block_flush(out);
	size_t room = (size_t)(outbuf + OUTSIZE - WINDOW - out) / WINDOW + 1;
	size_t blocks = (size_t)(limit - p + WINDOW - 1) / WINDOW;
	size_t n = room < blocks ? room : blocks;
	assert(n >= 1);
	return p + WINDOW * n;
}

#endif
