// SSE2, which every x86-64 has: four pieces of 16 bytes. It has no byte
// shuffle, so the compress copies runs of bytes (runs.h).
#ifndef CLAUSE_SIMD_SSE2_H
#define CLAUSE_SIMD_SSE2_H

#include <emmintrin.h>

#include "../bits/bmi2-plain.h"
#include "../bits/funnel-plain.h"
#include "../bits/popcnt-plain.h"
#include "../simd.h"
#include "runs.h"

// The movemask is 16 bits already: a cast to 16 bits would cost a move.
static inline uint64_t bits16(__m128i m, int i)
{
	return (uint64_t)(unsigned)_mm_movemask_epi8(m) << (16 * i);
}

// The bytes from lo to lo + n - 1: moved to start at -128 (0x80), they
// are the ones below -128 + n, in one signed compare (SSE2 has no
// unsigned one).
static inline __m128i range16(__m128i v, char lo, int n)
{
	__m128i t = _mm_add_epi8(v, _mm_set1_epi8((char)(0x80 - lo)));
	return _mm_cmplt_epi8(t, _mm_set1_epi8((char)(-128 + n)));
}

// The blocks' look back at the block before costs more here than the
// windows' cut at their last blank saves, on some layouts (two blanks,
// blanks first on lines).
static constexpr bool blockwise = false;

static inline classes classify(const unsigned char *p)
{
	classes c = {0, 0, 0, 0, 0};

	for (int i = 0; i < 4; i++) {
		__m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * i));
		c.digit |= bits16(range16(v, '0', 10), i);
		c.space |= bits16(_mm_or_si128(range16(v, '\t', 5),
		                               _mm_cmpeq_epi8(v, _mm_set1_epi8(' '))), i);
		c.minus |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), i);
		c.plus |= bits16(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')),
		                              _mm_cmpeq_epi8(v, _mm_set1_epi8('0'))), i);
	}
	// "+" and "0" in one mask, told apart by the digits.
	c.zero = c.plus & c.digit;
	c.plus &= ~c.digit;
	return c;
}

static constexpr bool cheap_equalto = false;

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	uint64_t m = 0;
	for (int i = 0; i < 4; i++)
		m |= bits16(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 16 * i)),
		                           _mm_set1_epi8((char)b)), i);
	return m;
}

template <bool lines = false>
static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t lineends, uint64_t zeros)
{
	unsigned char t[2 * WINDOW];
	for (int i = 0; i < 4; i++) {
		__m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * i));
		_mm_storeu_si128((__m128i *)(t + 16 * i), _mm_max_epu8(v, _mm_set1_epi8(' ')));
	}
	runs_mark(t, lineends, zeros);
	return runs_copy(out, t, keep);
}

#endif
