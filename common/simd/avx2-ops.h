// The code of avx2 and avx2nopdep: two halves of 32 bytes. The bytes kept
// are copied where they are one or two runs, else each 8 compressed with a
// shuffle from a table. Both have POPCNT; they differ in their BMI2 bit
// helpers, which each one's own file takes.
#ifndef CLAUSE_SIMD_AVX2_OPS_H
#define CLAUSE_SIMD_AVX2_OPS_H

#include <immintrin.h>

#include "../bits/popcnt.h"
#include "../simd.h"

// A byte repeated, built once where the loop starts: GCC otherwise builds
// such constants anew in every window, three instructions each. The empty
// asm hides the value, so it is kept in a register instead.
static inline __m256i splat(char c)
{
	__m256i v = _mm256_set1_epi8(c);
	__asm__("" : "+x"(v));
	return v;
}

static inline uint64_t bits32(__m256i m, int half)
{
	return (uint64_t)(uint32_t)_mm256_movemask_epi8(m) << (32 * half);
}

// The blanks: for each low half of a byte the one blank that has it (tab
// to carriage return are 0x09 to 0x0d, the space 0x20), or 0, which no
// byte with that low half is. A byte from 0x80 up looks up 0.
static inline __m256i blanks32(__m256i v)
{
	const __m256i blank = _mm256_setr_epi8(
		' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0,
		' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
	return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(blank, v), v);
}

static constexpr bool blockwise = true;

static inline classes classify(const unsigned char *p)
{
	const __m256i nine = splat(9);
	classes c = {0, 0, 0, 0, 0};

	for (int h = 0; h < 2; h++) {
		__m256i v = _mm256_loadu_si256((const __m256i *)(p + 32 * h));
		__m256i d = _mm256_sub_epi8(v, splat('0'));
		c.digit |= bits32(_mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d), h);
		c.space |= bits32(blanks32(v), h);
		c.minus |= bits32(_mm256_cmpeq_epi8(v, splat('-')), h);
		c.plus |= bits32(_mm256_cmpeq_epi8(v, splat('+')), h);
		c.zero |= bits32(_mm256_cmpeq_epi8(v, splat('0')), h);
	}
	return c;
}

static constexpr bool cheap_equalto = false;

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	uint64_t m = 0;
	for (int h = 0; h < 2; h++)
		m |= bits32(_mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i *)(p + 32 * h)),
		                              _mm256_set1_epi8((char)b)), h);
	return m;
}

// 32 mask bits as 32 bytes, 0xff where a bit is set.
static inline __m256i bytesof(uint32_t m)
{
	const __m256i which = _mm256_setr_epi8(
		0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
		2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
	__m256i bit = _mm256_set1_epi64x((long long)0x8040201008040201u);
	__asm__("" : "+x"(bit));	// built once, as splat() does
	__m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32((int)m), which);
	return _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
}

// Packs the bytes of v whose bits in keep16 are set to out.
static inline unsigned char *pack16(unsigned char *out, __m128i v, unsigned keep16)
{
	static constexpr packshuffles pack;
	unsigned lo = keep16 & 255, hi = keep16 >> 8;
	__m128i s = _mm_set_epi64x((long long)(pack.of[hi] + 0x0808080808080808u),
	                           (long long)pack.of[lo]);
	__m128i r = _mm_shuffle_epi8(v, s);
	_mm_storel_epi64((__m128i *)out, r);
	out += popcount64(lo);
	_mm_storel_epi64((__m128i *)out, _mm_unpackhi_epi64(r, r));
	return out + popcount64(hi);
}

static inline void copy64(unsigned char *to, const unsigned char *from)
{
	__m256i a = _mm256_loadu_si256((const __m256i *)from);
	__m256i b = _mm256_loadu_si256((const __m256i *)(from + 32));
	_mm256_storeu_si256((__m256i *)to, a);
	_mm256_storeu_si256((__m256i *)(to + 32), b);
}

// Moves the kept bytes of t, the 64 bytes made, where they are at most two
// runs, with no branch on how many or how long: each run is copied 64
// bytes long, the second behind the first. A second run that is not there
// starts at 64 (tzcnt of 0), so its copy is of bytes past the end.
static inline unsigned char *copytworuns(unsigned char *out, const unsigned char *t,
                                         uint64_t keep)
{
	uint64_t starts = keep & ~(keep << 1), ends = keep & ~(keep >> 1);
	unsigned from = (unsigned)_tzcnt_u64(starts);
	copy64(out, t + from);
	copy64(out + _tzcnt_u64(ends) + 1 - from, t + _tzcnt_u64(starts & (starts - 1)));
	return out + popcount64(keep);
}

// The same where they are at most four runs, each copied behind the one
// before. A run that is not there starts and ends at 64 (tzcnt of 0), so
// its copy is of no bytes; nor does the end of a run at byte 63 show in
// after, which gives it 64 too.
static inline unsigned char *copyfourruns(unsigned char *out, const unsigned char *t,
                                          uint64_t keep)
{
	uint64_t starts = keep & ~(keep << 1), after = ~keep & (keep << 1);
	for (int i = 0; i < 4; i++) {
		unsigned from = (unsigned)_tzcnt_u64(starts);
		copy64(out, t + from);
		out += _tzcnt_u64(after) - from;
		starts &= starts - 1;
		after &= after - 1;
	}
	return out;
}

template <bool lines = false>
// The same by the bytes dropped before the last one kept (drop; end is
// the byte after that one): all 64 bytes copied, then for each byte
// dropped the 64 after it, one place further back each time.
static inline unsigned char *copybydrops(unsigned char *out, const unsigned char *t,
                                         uint64_t drop, unsigned end)
{
	copy64(out, t);
	for (; drop; drop &= drop - 1) {
		uint64_t at = _tzcnt_u64(drop);
		copy64(out + at, t + at + 1);
		out--;
	}
	return out + end;
}

// The 64 bytes made, where every byte from the first kept one on is kept:
// stored as they are.
static inline unsigned char *storewhole(unsigned char *out, const __m256i v[2], uint64_t keep)
{
	_mm256_storeu_si256((__m256i *)out, v[0]);
	_mm256_storeu_si256((__m256i *)(out + 32), v[1]);
	return out + popcount64(keep);
}

// The 64 bytes made, stored in t for the copies of their runs.
static inline void stage(unsigned char *t, const __m256i v[2])
{
	_mm256_store_si256((__m256i *)t, v[0]);
	_mm256_store_si256((__m256i *)(t + 32), v[1]);
}

template <bool lines = false>
static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t lineends, uint64_t zeros)
{
	__m256i v[2];
	for (int h = 0; h < 2; h++) {
		v[h] = _mm256_loadu_si256((const __m256i *)(p + 32 * h));
		v[h] = _mm256_max_epu8(v[h], splat(' '));
		// A block of a long clause has no line end.
		if (!lines || lineends)
			v[h] = _mm256_blendv_epi8(v[h], splat('\n'),
			                          bytesof((uint32_t)(lineends >> 32 * h)));
		if (zeros)
			v[h] = _mm256_blendv_epi8(v[h], splat('0'),
			                          bytesof((uint32_t)(zeros >> 32 * h)));
	}
	alignas(32) unsigned char t[2 * WINDOW];
	// The lines of a block, each whole but for the blank after its 0, are
	// up to four runs with a byte or two dropped between: the block copied
	// whole, then the bytes after each one dropped moved back over it, or
	// each run copied.
	if (lines && popcount64(keep & ~(keep << 1)) <= 4) {
		if ((keep & (keep + 1)) == 0)
			return storewhole(out, v, keep);
		stage(t, v);
		uint64_t drop = ~keep & (~0ull >> __builtin_clzll(keep));
		if (popcount64(drop) <= 4)
			return copybydrops(out, t, drop, 64 - __builtin_clzll(keep));
		return copyfourruns(out, t, keep);
	}
	// One or two runs of kept bytes (a line copied whole but for its count
	// or its 0) are copied; more (blanks or signs dropped between short
	// literals) go through the shuffles.
	if (popcount64(keep & ~(keep << 1)) <= 2) {
		// Every byte from the first on kept, as in a window of whole
		// lines whose counts become their 0s: nothing to move.
		if ((keep & (keep + 1)) == 0)
			return storewhole(out, v, keep);
		stage(t, v);
		return copytworuns(out, t, keep);
	}
	for (int h = 0; h < 2; h++) {
		unsigned k = (uint32_t)(keep >> 32 * h);
		out = pack16(out, _mm256_castsi256_si128(v[h]), k & 0xffff);
		out = pack16(out, _mm256_extracti128_si256(v[h], 1), k >> 16);
	}
	return out;
}

#endif
