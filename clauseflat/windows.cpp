// clauseflat's window code (see window.h), compiled once for each SIMD
// implementation: CLAUSE_SIMD_HEADER is its code (which window.h takes),
// CLAUSE_SIMD_NAME its namespace.
#include "window.h"
#include "state.h"

namespace CLAUSE_SIMD_NAME {

// A block writes what a window writes: the digits of every number but a 0
// (-0, +0), a minus before them, and the first blank after each number,
// which after a 0 becomes the line end; the "+" goes, and so do all other
// blanks. A 0 is a first digit 0 with a blank after it: in a block that
// the blocks take, any other byte after it would make the number bad.
static constexpr uint64_t flat_keep(const classes &c, const block &b, uint64_t zeroafter)
{
	return (c.digit & ~b.zerofirst) | (c.minus & ~zeroafter) | (c.space & b.tokenbefore);
}
static constexpr uint64_t flat_lineends(const classes &c, const block &b)
{
	return c.space & b.zerofirst_before;
}

// What the loop of the blocks needs of a block: what it writes (keep, lineends),
// its first digits 0, and whether it holds anything the blocks do not take
// (bad), from the block's classes and the masks of the block before.
struct flatblock {
	uint64_t keep, lineends, zerofirst, bad;
};

#ifdef CLAUSE_SIMD_BYTECODES
// Or from the codes of its bytes, each mask one lookup of its table; the
// minus before a 0 is dropped after.
static inline flatblock flat_block(const unsigned char *p, stretchcarry *carry)
{
	static constexpr uint64_t keep = flat_keep(bycode.c, codeblock, 0);
	static constexpr uint64_t lineends = flat_lineends(bycode.c, codeblock);
	bytes64 x = codes_at(p, &carry->prev);
	uint64_t minuszero = lookup(x, bycode.c.minus) & equalto(p + 1, '0');
	return {lookup(x, keep) & ~minuszero, lookup(x, lineends), lookup(x, codeblock.zerofirst),
	        lookup(x, codeblock.bad) | codes_run10(x, carry)};
}
#else
static inline flatblock flat_block(const unsigned char *p, stretchcarry *carry)
{
	classes c = classify(p);
	block b = block_make(c, carry);
	return {flat_keep(c, b, block_zero_after(c, p)), flat_lineends(c, b), b.zerofirst, b.bad};
}
#endif

// The state where the blocks stop, and whether they stopped only at the
// end of the buffer's long stretch (nearend), not after the last clause or
// for the plain step.
struct blocks_end {
	flatstate s;
	bool nearend;
};

// Going back to q, the start of a number that the block before p began:
// what that block wrote of it (its digits but a 0, and a minus before all
// but a 0, as flat_keep() has it) is taken back, and its 0 not counted.
// Byte by byte, since what was written of a number depends on each of its
// bytes; clausewrap's take-back is one subtraction, as its blocks write
// every byte of a number but a "+" (copyblocks() there).
static flatstate flat_back(flatstate s, const unsigned char *q, const unsigned char *p)
{
	for (const unsigned char *b = q; b < p; b++) {
		bool digit = (unsigned)(*b - '0') <= 9;
		bool zerofirst = *b == '0' && (b == q || (unsigned)(b[-1] - '0') > 9);
		s.out -= (digit && !zerofirst) || (*b == '-' && b[1] != '0');
		s.clauses += zerofirst;
	}
	s.in = q;
	return s;
}

// The bits of x, which are few: a block ends a clause or two. Without a
// popcount instruction, a step a bit is fewer than the plain popcount.
static inline int countsparse(uint64_t x)
{
	if (fast_popcount)
		return popcount64(x);
	int n = 0;
	for (; x; x &= x - 1)
		n++;
	return n;
}

// The end of the blocks in the block at p (the blocks started at first),
// which holds the last clause's 0 or a number that only the plain step
// reads, or both: the block writes what it takes, and in goes to the first
// byte it does not take. The masks are made again here, so that the loop
// keeps none of them for this call.
__attribute__((noinline)) static blocks_end flat_last(unsigned char *out, int64_t clauses,
                                                     const unsigned char *p,
                                                     const unsigned char *first)
{
	blockcarry carry = block_carry_to(p, first);
	uint64_t prevtoken = carry.token;
	classes c = classify(p);
	block b = block_make(c, &carry);
	uint64_t keep = flat_keep(c, b, block_zero_after(c, p)), lineends = flat_lineends(c, b);
	// Up to the last clause's 0 and the blank after it (bit 64 for the
	// next block's first byte), or all the block.
	unsigned end = 64;
	if (popcount64(b.zerofirst) >= clauses) {
		end = nthbit(b.zerofirst, (int)clauses) + 2;
		if (end == 65 && !isspace_(p[WINDOW]))
			b.bad |= 1ull << 63;
	}
	uint64_t upto = below(end < 64 ? end : 64);
	if (b.bad & upto) {
		int j = block_start(~c.space, prevtoken, __builtin_ctzll(b.bad));
		if (j < 0)
			return {flat_back({p, out, clauses}, block_start_before(p, prevtoken), p), false};
		out = emit(out, p, keep & below(j), lineends, 0);
		return {{p + j, out, clauses - popcount64(b.zerofirst & below(j))}, false};
	}
	out = emit(out, p, keep & upto, lineends, 0);
	if (end == 65)
		*out++ = '\n';
	return {{p + end, out, 0}, false};
}

// The blocks from in while the buffer holds a block and the byte after
// it. Where they run to that end, the number that crosses into the rest,
// if one does, is left to the windows: the rest starts where a number may.
static inline blocks_end copyblocks(const unsigned char *in, unsigned char *out,
                                    int64_t clauses)
{
	stretchcarry carry = stretch_carry_start();
	const unsigned char *p = in;
	// A store through out could change inend, as far as the compiler
	// knows, so it is read once here. A block reads the byte after it
	// (block_zero_after()).
	const unsigned char *limit = inend - WINDOW;

	for (const unsigned char *bound; (bound = stretch_pass(p, limit, out)) != p;) {
		for (; p < bound; p += WINDOW) {
			flatblock b = flat_block(p, &carry);
			int n = countsparse(b.zerofirst);
			if (__builtin_expect(b.bad != 0 || n >= clauses, 0))
				return flat_last(out, clauses, p, in);
			out = emit<true>(out, p, b.keep, b.lineends, 0);
			clauses -= n;
		}
	}
	flatstate s = {p, out, clauses};
	if (p != in && !isspace_(p[-1]))
		s = flat_back(s, block_number_start(in, p), p);
	return {s, true};
}

// The windows from s.in while they take the clauses; with blocks (toblocks),
// only until the buffer holds a block and the byte after it again, which
// refill() brings. In a window every number is copied with the first blank
// after it, except that a 0 (-0, +0) goes and its blank becomes the line
// end; a "+" goes, and so do all other blanks.
template <bool toblocks>
static flatstate copy_windows_from(flatstate s)
{
	// The state in locals while the windows run: a store through out may
	// alias s, which the caller hands over in memory, so the compiler
	// would load and store its fields around every store, but not locals
	// whose address is not taken.
	const unsigned char *in = s.in;
	unsigned char *out = s.out;
	int64_t clauses = s.clauses;
	window w;

	while (clauses > 0 && !(toblocks && inend - in > WINDOW) &&
	       window_prepare(in, out, true) && window_open(classify(in), &w)) {
		// Nothing after the last clause's 0 and its blank is taken.
		if (popcount64(w.zeronums) >= clauses)
			window_cut(&w, nthbit(w.zeronums, (int)clauses) + 2);
		uint64_t keep = (w.digit & ~w.zeronums) | (w.minus & ~(w.zeronums >> 1)) |
		                window_end_blanks(&w);
		out = emit(out, in, keep & w.take, w.zeronums << 1, 0);
		in += w.end;
		clauses -= popcount64(w.zeronums);
	}
	return {in, out, clauses};
}

// The windows where the implementation takes no blocks, in a function of
// their own and handed the state field by field: else GCC gives the loop
// one register move a window more than it did before there were blocks.
__attribute__((noinline)) static flatstate copy_windows_alone(flatstate s)
{
	const unsigned char *in = s.in;
	return copy_windows_from<false>({in, s.out, s.clauses});
}

// Converts the clauses at s.in, by blocks where the buffer holds them and by
// windows near its end, while they take them; it may stop inside a clause,
// which the plain step then finishes.
flatstate copywindows(flatstate s)
{
	if (!blockwise)
		return copy_windows_alone(s);
	for (;;) {
		if (s.clauses > 0 && inend - s.in > WINDOW) {
			blocks_end e = copyblocks(s.in, s.out, s.clauses);
			if (!e.nearend)
				return e.s;
			s = e.s;
		}
		s = copy_windows_from<true>(s);
		if (s.clauses == 0 || inend - s.in <= WINDOW)
			break;
	}
	return s;
}

}
