// The compress of the implementations without a byte shuffle (sse2.h,
// swar.h): the bytes of a window, made what they are to be written, copied
// a run of kept bytes at a time, or moved back over each byte dropped.
#ifndef CLAUSE_SIMD_RUNS_H
#define CLAUSE_SIMD_RUNS_H

#include <stdint.h>
#include <string.h>

#include "../simd.h"

// Sets the bytes of t that lineends marks to line ends and those of zeros to "0":
// a few bytes a window, each stored alone, in fewer steps than a mask of
// bytes for each block; where each line end follows a 0, as clausewrap's
// do after a count of one digit, the two in one store.
static inline void runs_mark(unsigned char *t, uint64_t lineends, uint64_t zeros)
{
	if (lineends == zeros << 1) {
		for (; zeros; zeros &= zeros - 1)
			memcpy(t + (uint64_t)__builtin_ctzll(zeros), "0\n", 2);
		return;
	}
	for (; lineends; lineends &= lineends - 1)
		t[(uint64_t)__builtin_ctzll(lineends)] = '\n';
	for (; zeros; zeros &= zeros - 1)
		t[(uint64_t)__builtin_ctzll(zeros)] = '0';
}

// The bytes of t that keep has, in order, to out: each run of them in one
// copy of 32 bytes, two for a longer one. The i-th run starts at the i-th
// bit of starts and ends at the i-th bit of ends.
static inline unsigned char *runs_bycopies(unsigned char *out, const unsigned char *t,
                                           uint64_t keep)
{
	uint64_t starts = keep & ~(keep << 1), ends = keep & ~(keep >> 1);
	for (; starts; starts &= starts - 1, ends &= ends - 1) {
		uint64_t from = (uint64_t)__builtin_ctzll(starts);
		uint64_t n = (uint64_t)__builtin_ctzll(ends) + 1 - from;
		memcpy(out, t + from, 32);
		if (n > 32)
			memcpy(out + 32, t + from + 32, 32);
		out += n;
	}
	return out;
}

// The same, by the bytes dropped before the last one kept (drop, end the
// byte after that one), where no run of kept bytes after the first one
// dropped is longer than size: all 64 bytes are copied, then for each byte
// dropped the size after it, one place further back each time, over what
// the copy before wrote from there on. A step a byte dropped: fewer than a
// step a run where bytes are dropped alone, as the second of two blanks
// is, or a "+".
template <unsigned size>
static inline unsigned char *runs_bydrops(unsigned char *out, const unsigned char *t,
                                          uint64_t drop, unsigned end)
{
	memcpy(out, t, 64);
	for (; drop; drop &= drop - 1) {
		uint64_t at = (uint64_t)__builtin_ctzll(drop);
		memcpy(out + at, t + at + 1, size);
		out--;
	}
	return out + end;
}

// Writes the bytes of t that keep has to out, in order; t has 64 bytes of
// room after its 64. Where bytes are dropped alone, by the bytes dropped,
// each copy as long as the longest run of kept bytes needs: 16, 32 or 64.
static inline unsigned char *runs_copy(unsigned char *out, const unsigned char *t,
                                       uint64_t keep)
{
	if (!keep)
		return out;
	unsigned top = __builtin_clzll(keep);
	uint64_t drop = ~keep & (~0ull >> top);
	if (drop & (drop >> 1))
		return runs_bycopies(out, t, keep);
	// Nothing dropped: one copy.
	if (!drop)
		return runs_bydrops<64>(out, t, drop, 64 - top);
	// The first byte of each 16 kept bytes in a row; with the byte 16
	// after it kept, of each 17; with the 16 from there, of each 33.
	uint64_t run16 = keep & (keep >> 1);
	run16 &= run16 >> 2;
	run16 &= run16 >> 4;
	run16 &= run16 >> 8;
	if (!(run16 & (keep >> 16)))
		return runs_bydrops<16>(out, t, drop, 64 - top);
	if (!(run16 & (run16 >> 16) & (keep >> 32)))
		return runs_bydrops<32>(out, t, drop, 64 - top);
	return runs_bydrops<64>(out, t, drop, 64 - top);
}

#endif
