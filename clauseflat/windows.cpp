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
// the blocks take, any other byte after it would make the number bad. The
// minus of a -0 is dropped where its 0 is in the same block (zeroafter);
// one at a block's last byte is written, and the next block takes it back
// if a 0 follows (flat_slow()).
static constexpr uint64_t flat_keep(const classes &c, const block &b, uint64_t zeroafter)
{
	return (c.digit & ~b.zerofirst) | (c.minus & ~zeroafter) | (c.space & b.tokenbefore);
}
static constexpr uint64_t flat_lineends(const classes &c, const block &b)
{
	return c.space & b.zerofirst_before;
}

// What the loop of the blocks takes of a block: what it writes (keep,
// lineends), and whether it is one that flat_slow() takes instead (slow):
// it holds something that the blocks do not take (bad), or a 0 with a sign
// (a first digit 0 after a byte of a number), which the loop's masks would
// write with its minus, since they do not look at the byte after a minus.
// Both are rare; a signed 0 is the one that the loop could take, at the
// cost of a look at the byte after every minus.
struct flatblock {
	uint64_t keep, lineends, slow;
};
static constexpr uint64_t flat_slowbytes(const block &b)
{
	return b.bad | (b.zerofirst & b.tokenbefore);
}

#ifdef CLAUSE_SIMD_BYTECODES
// From the codes of its bytes, each mask one lookup of its table, held in
// a register from where the blocks start; the bytes before the block are
// read again from the buffer, so the block is not the first (copyblocks()).
struct flatconsts {
	codetable keep, lineends, slow, run3;
};
static inline flatconsts flat_consts()
{
	return {lookup_table(flat_keep(bycode.c, codeblock, 0)),
	        lookup_table(flat_lineends(bycode.c, codeblock)),
	        lookup_table(flat_slowbytes(codeblock)), lookup_table(bycode.run3)};
}
static inline flatblock flat_block(const unsigned char *p, stretchcarry *carry,
                                   const flatconsts &tables)
{
	bytes64 x = codes_after(p);
	return {lookup(x, tables.keep), lookup(x, tables.lineends),
	        lookup(x, tables.slow) | codes_run10(x, tables.run3, carry)};
}
#else
struct flatconsts {};
static inline flatconsts flat_consts()
{
	return {};
}
static inline flatblock flat_block(const unsigned char *p, stretchcarry *carry,
                                   const flatconsts &)
{
	classes c = classify(p);
	block b = block_make(c, carry);
	return {flat_keep(c, b, 0), flat_lineends(c, b), flat_slowbytes(b)};
}
#endif

// Going back to q, the start of a number that the block before p began:
// what that block wrote of it (its digits but a 0, and a minus but before
// a 0 in that block, as flat_keep() has it) is taken back. Byte by byte,
// since what was written of a number depends on each of its bytes;
// clausewrap's take-back is one subtraction, as its blocks write every
// byte of a number but a "+" (copyblocks() there). The blocks count a
// clause at its line end, which is at p or after, so no count changes.
static flatstate flat_back(flatstate s, const unsigned char *q, const unsigned char *p)
{
	for (const unsigned char *b = q; b < p; b++) {
		bool digit = (unsigned)(*b - '0') <= 9;
		bool zerofirst = *b == '0' && (b == q || (unsigned)(b[-1] - '0') > 9);
		s.out -= (digit && !zerofirst) || (*b == '-' && (b + 1 == p || b[1] != '0'));
	}
	s.in = q;
	return s;
}

// The bits of x, which are few: a block ends a clause or two. Without a
// popcount instruction, a step a bit is fewer than the plain popcount.
static inline int64_t countsparse(uint64_t x)
{
	if (fast_popcount)
		return popcount64(x);
	int64_t n = 0;
	for (; x; x &= x - 1)
		n++;
	return n;
}

// The block at p (the blocks started at first) where the loop's masks
// found it slow or ending the last clause, by the masks of every
// implementation, made again from its classes so that the loop keeps none
// of them for this call: the block writes what it takes, and in goes to
// the first byte it does not take. That is p + WINDOW, with clauses left,
// where it held only signed 0s, which it writes as the windows do, and the
// blocks go on; else they end here, after the last clause's line end, or
// at the start of a number that only the plain step reads.
__attribute__((noinline)) static flatstate flat_slow(unsigned char *out, int64_t clauses,
                                                   const unsigned char *p,
                                                   const unsigned char *first)
{
	blockcarry carry = block_carry_to(p, first);
	uint64_t prevtoken = carry.token;
	classes c = classify(p);
	block b = block_make(c, &carry);
	uint64_t keep = flat_keep(c, b, c.zero >> 1), lineends = flat_lineends(c, b);
	// Up to the last clause's line end, or all the block.
	unsigned take = 64;
	if (countsparse(lineends) >= clauses)
		take = nthbit(lineends, (int)clauses) + 1;
	if (b.bad & below(take)) {
		int j = block_start(~c.space, prevtoken, __builtin_ctzll(b.bad));
		if (j < 0)
			return flat_back({p, out, clauses}, block_start_before(p, prevtoken), p);
		take = (unsigned)j;
	}
	// The minus of a -0 whose 0 is the block's first byte, which the block
	// before wrote.
	if (b.zerofirst & b.tokenbefore & 1)
		out -= p[-1] == '-';
	uint64_t upto = below(take);
	out = emit(out, p, keep & upto, lineends, 0);
	return {p + take, out, clauses - countsparse(lineends & upto)};
}

// The state where the blocks stop, and whether they stopped only at the
// end of the buffer's long stretch (nearend), not after the last clause or
// for the plain step.
struct blocks_end {
	flatstate s;
	bool nearend;
};

// One block of the loop, at p: false where the loop's masks do not take
// it, and the loop stops at its start.
static inline bool flat_take(const unsigned char *p, unsigned char *&out, int64_t &clauses,
                             stretchcarry &carry, const flatconsts &tables)
{
	flatblock b = flat_block(p, &carry, tables);
	int64_t n = countsparse(b.lineends);
	if (__builtin_expect(b.slow != 0 || n >= clauses, 0))
		return false;
	out = emit<true>(out, p, b.keep, b.lineends, 0);
	clauses -= n;
	return true;
}

// The blocks from s.in, whose carry from the block before is carry, while
// the loop's masks take them: where they stop at a block that they do
// not take, the state at its start, which is below limit; else the state
// where no block starts before limit. Two blocks a round, so that the
// carry of one is not moved to the registers of the other's.
static inline flatstate flat_loop(flatstate s, const unsigned char *limit, stretchcarry carry)
{
	flatconsts tables = flat_consts();
	const unsigned char *p = s.in;
	unsigned char *out = s.out;
	int64_t clauses = s.clauses;

	for (const unsigned char *bound; (bound = stretch_pass(p, limit, out)) != p;) {
		for (const unsigned char *pairs = bound - WINDOW; p < pairs; p += 2 * WINDOW) {
			if (!flat_take(p, out, clauses, carry, tables))
				return {p, out, clauses};
			if (!flat_take(p + WINDOW, out, clauses, carry, tables))
				return {p + WINDOW, out, clauses};
		}
		if (p < bound) {
			if (!flat_take(p, out, clauses, carry, tables))
				return {p, out, clauses};
			p += WINDOW;
		}
	}
	return {p, out, clauses};
}

// The blocks from in while the buffer holds a block and the byte after
// it. Where they run to that end, the number that crosses into the rest,
// if one does, is left to the windows: the rest starts where a number may.
// flat_slow() takes the first block, whose bytes before are taken as
// blanks, so that the loop's blocks may read the bytes before them, and
// each block that the loop does not take; where the blocks go on after it,
// the loop starts again with the carry that it leaves.
static inline blocks_end copyblocks(const unsigned char *in, unsigned char *out,
                                    int64_t clauses)
{
	// A store through out could change inend, as far as the compiler
	// knows, so it is read once here. The blocks run while the buffer
	// holds a block and a byte after it, as copywindows() starts them.
	const unsigned char *limit = inend - WINDOW;
	flatstate s = {in, out, clauses};

	while (stretch_pass(s.in, limit, s.out) != s.in) {
		const unsigned char *p = s.in;
		s = flat_slow(s.out, s.clauses, p, in);
		if (s.in != p + WINDOW || s.clauses == 0)
			return {s, false};
		s = flat_loop(s, limit, stretch_carry_after(p));
	}
	if (s.in != in && !isspace_(s.in[-1]))
		s = flat_back(s, block_number_start(in, s.in), s.in);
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
