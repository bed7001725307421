// SSE2, which every x86-64 has: four pieces of 16 bytes. It has no byte
// shuffle, so the compress copies each run of bytes to keep, 32 bytes in
// one step and a second for a longer run.
#ifndef CLAUSE_SIMD_SSE2_H
#define CLAUSE_SIMD_SSE2_H

#include <emmintrin.h>

#include "../bits/bmi2-plain.h"
#include "../bits/popcnt-plain.h"
#include "../simd.h"

static inline uint64_t bits16(__m128i m, int i)
{
	return (uint64_t)(uint16_t)_mm_movemask_epi8(m) << (16 * i);
}

static inline __m128i blanks16(__m128i v)
{
	__m128i t = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
	return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
	                    _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t));
}

static inline classes classify(const unsigned char *p)
{
	const __m128i nine = _mm_set1_epi8(9);
	classes c = {0, 0, 0, 0, 0};

	for (int i = 0; i < 4; i++) {
		__m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * i));
		__m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
		c.digit |= bits16(_mm_cmpeq_epi8(_mm_min_epu8(d, nine), d), i);
		c.space |= bits16(blanks16(v), i);
		c.minus |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), i);
		c.plus |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), i);
		c.zero |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8('0')), i);
	}
	return c;
}

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	uint64_t m = 0;
	for (int i = 0; i < 4; i++)
		m |= bits16(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 16 * i)),
		                           _mm_set1_epi8((char)b)), i);
	return m;
}

static inline void copy32(unsigned char *to, const unsigned char *from)
{
	__m128i a = _mm_loadu_si128((const __m128i *)from);
	__m128i b = _mm_loadu_si128((const __m128i *)(from + 16));
	_mm_storeu_si128((__m128i *)to, a);
	_mm_storeu_si128((__m128i *)(to + 16), b);
}

static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t nl, uint64_t zr)
{
	unsigned char t[WINDOW + 32];
	for (int i = 0; i < 4; i++) {
		__m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * i));
		_mm_storeu_si128((__m128i *)(t + 16 * i), _mm_max_epu8(v, _mm_set1_epi8(' ')));
	}
	// The line ends and 0s are a few bytes a window: each is stored
	// alone, in fewer steps than a mask of bytes for each 16.
	for (; nl; nl &= nl - 1)
		t[__builtin_ctzll(nl)] = '\n';
	for (; zr; zr &= zr - 1)
		t[__builtin_ctzll(zr)] = '0';
	// The i-th run of kept bytes starts at the i-th bit of starts and
	// ends at the i-th bit of ends.
	uint64_t starts = keep & ~(keep << 1), ends = keep & ~(keep >> 1);
	for (; starts; starts &= starts - 1, ends &= ends - 1) {
		unsigned from = __builtin_ctzll(starts);
		unsigned n = __builtin_ctzll(ends) + 1 - from;
		copy32(out, t + from);
		if (n > 32)
			copy32(out + 32, t + from + 32);
		out += n;
	}
	return out;
}

#endif
