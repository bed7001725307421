// The code of avx2 and avx2nopdep: two halves of 32 bytes. The bytes kept
// are stored whole where every byte from the first on is kept, else each
// 16 compressed with two shuffles from small tables (packhalves). Both
// have POPCNT; they differ in their BMI2 bit helpers, which each one's own
// file takes.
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

// 64 mask bits as 64 bytes, 0xff where a bit is set, in two halves: the
// mask put in every 8 bytes once, then each byte picks the byte of the
// mask that holds its bit.
static inline void bytesof(uint64_t m, __m256i r[2])
{
	const __m256i which[2] = {
		_mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
		                 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3),
		_mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5,
		                 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7)};
	__m256i bit = _mm256_set1_epi64x((long long)0x8040201008040201u);
	__asm__("" : "+x"(bit));	// built once, as splat() does
	__m256i all = _mm256_set1_epi64x((long long)m);
	for (int h = 0; h < 2; h++)
		r[h] = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(all, which[h]), bit), bit);
}

// The bytes of v that mask has made b.
static inline void mark(__m256i v[2], uint64_t mask, __m256i b)
{
	__m256i m[2];
	bytesof(mask, m);
	for (int h = 0; h < 2; h++)
		v[h] = _mm256_blendv_epi8(v[h], b, m[h]);
}

// The 64 bytes made, where every byte from the first kept one on is kept:
// stored as they are.
static inline unsigned char *storewhole(unsigned char *out, const __m256i v[2], uint64_t keep)
{
	_mm256_storeu_si256((__m256i *)out, v[0]);
	_mm256_storeu_si256((__m256i *)(out + 32), v[1]);
	return out + popcount64(keep);
}

// The kept bytes of 16, packed by two shuffles of 16 bytes from tables of
// 256 (4 KiB each), each at 8 bits of keep: the first packs the high 8
// bytes in their place, the second the low 8 and, behind them, the 8 bytes
// from there on. 1 MiB of shuffles, one for each 16 bits, would take one
// shuffle, but it pages in whole: a run's memory is to stay small.
struct packhalves {
	alignas(64) unsigned char high[256][16], low[256][16];
	constexpr packhalves() : high(), low()
	{
		for (int m = 0; m < 256; m++) {
			int j = 0;
			for (int i = 0; i < 8; i++) {
				high[m][i] = (unsigned char)i;
				if (m >> i & 1) {
					high[m][8 + j] = (unsigned char)(8 + i);
					low[m][j++] = (unsigned char)i;
				}
			}
			for (int i = j; i < 8; i++)
				high[m][8 + i] = 15;
			for (int i = j; i < 16; i++)
				low[m][i] = (unsigned char)(8 + i - j);
		}
	}
};

// Each implementation's objects hold their own copy, as everything of
// theirs has internal linkage.
static constexpr packhalves packhalf = {};

// The kept bytes of the q-th 16 of the 64 made, packed by the two shuffles
// of packhalves and stored 16 long at out. at holds the entries' offsets,
// each 8 bits of keep times 16, 16 bits each; q is a template argument, as
// the lane and the offset's place must be constants at every level of
// optimisation.
template <int q>
static inline void compress16(unsigned char *out, const __m256i v[2], __m128i at)
{
	const unsigned char *high = &packhalf.high[0][0], *low = &packhalf.low[0][0];
	__m128i x = q & 1 ? _mm256_extracti128_si256(v[q >> 1], 1) : _mm256_castsi256_si128(v[q >> 1]);
	unsigned lo = (unsigned)_mm_extract_epi16(at, 2 * q);
	unsigned hi = (unsigned)_mm_extract_epi16(at, 2 * q + 1);
	x = _mm_shuffle_epi8(x, _mm_load_si128((const __m128i *)(high + hi)));
	x = _mm_shuffle_epi8(x, _mm_load_si128((const __m128i *)(low + lo)));
	_mm_storeu_si128((__m128i *)out, x);
}

// The kept bytes of the 64 made, packed to out: each 16 by compress16(),
// behind the ones before. No branch on how many bytes are kept or where.
// The entries' offsets are made at once in a vector, from which each is
// one move; each 16 stores where the count of the kept bytes before it
// says.
static inline unsigned char *compress(unsigned char *out, const __m256i v[2], uint64_t keep)
{
	__m128i at = _mm_slli_epi16(_mm_cvtepu8_epi16(_mm_cvtsi64_si128((long long)keep)), 4);
	compress16<0>(out, v, at);
	compress16<1>(out + popcount64(keep & 0xffff), v, at);
	compress16<2>(out + popcount64(keep & 0xffffffff), v, at);
	compress16<3>(out + popcount64(keep << 16), v, at);
	return out + popcount64(keep);
}

// The 64 bytes at p as they are written where nothing is marked: each
// blank a space, as the larger of itself and a space.
static inline void spaced(__m256i v[2], const unsigned char *p)
{
	for (int h = 0; h < 2; h++)
		v[h] = _mm256_max_epu8(_mm256_loadu_si256((const __m256i *)(p + 32 * h)),
		                       splat(' '));
}

// The same with the line ends left as they are, where that is what
// marking lineends would make of the kept bytes: where the kept line ends
// are just the kept bytes of lineends. False where they are not. In the
// common forms of a block of lines, a space or a line end after each
// literal and a line end after each 0, they are: one compare against the
// line end, instead of the line ends' bytes made from their mask and
// blended in.
static inline bool spaced_lines(__m256i v[2], const unsigned char *p, uint64_t keep,
                                uint64_t lineends)
{
	uint64_t ends = 0;
	for (int h = 0; h < 2; h++) {
		__m256i raw = _mm256_loadu_si256((const __m256i *)(p + 32 * h));
		__m256i end = _mm256_cmpeq_epi8(raw, splat('\n'));
		ends |= bits32(end, h);
		v[h] = _mm256_max_epu8(raw, _mm256_andnot_si256(end, splat(' ')));
	}
	return ((ends ^ lineends) & keep) == 0;
}

template <bool lines = false>
static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t lineends, uint64_t zeros)
{
	__m256i v[2];
	// The line ends of a block of lines are most often there already
	// (spaced_lines()); a block of a long clause has none, and spaced()
	// alone makes it.
	bool made = false;
	if (lines && lineends)
		made = spaced_lines(v, p, keep, lineends);
	if (!made) {
		spaced(v, p);
		if (!lines || lineends)
			mark(v, lineends, splat('\n'));
	}
	if (zeros)
		mark(v, zeros, splat('0'));
	// Every byte from the first on kept, as in a window of whole lines
	// whose counts become their 0s, or a block of a long clause: nothing
	// to move.
	if ((keep & (keep + 1)) == 0)
		return storewhole(out, v, keep);
	return compress(out, v, keep);
}

#endif
