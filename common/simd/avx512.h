// AVX-512 BW and VBMI2: one compare per class, and a byte compress into a
// register (the compress-to-memory form is slow on some processors).
#ifndef CLAUSE_SIMD_AVX512_H
#define CLAUSE_SIMD_AVX512_H

#include <immintrin.h>

#include "../bits/bmi2.h"
#include "../bits/popcnt.h"
#include "../bits/shld.h"
#include "../simd.h"

// A byte repeated, built once where the loop starts (see avx2-ops.h).
static inline __m512i splat(char c)
{
	__m512i v = _mm512_set1_epi8(c);
	__asm__("" : "+v"(v));
	return v;
}

// The blanks, with one table lookup as in avx2.h.
static inline uint64_t blanks64(__m512i v)
{
	// In every 16 bytes; the masked form, since GCC 12 warns of the other.
	const __m512i blank = _mm512_maskz_broadcast_i32x4(0xffff, _mm_setr_epi8(
		' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0));
	return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(blank, v), v);
}

static constexpr bool blockwise = true;

static inline classes classify(const unsigned char *p)
{
	__m512i v = _mm512_loadu_si512(p);
	classes c;
	c.digit = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, splat('0')),
	                                 splat(9));
	c.space = blanks64(v);
	c.minus = _mm512_cmpeq_epi8_mask(v, splat('-'));
	c.plus = _mm512_cmpeq_epi8_mask(v, splat('+'));
	c.zero = _mm512_cmpeq_epi8_mask(v, splat('0'));
	return c;
}

static constexpr bool cheap_equalto = true;

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8((char)b));
}

// The constants here are left to the compiler: built once, as in classify(),
// they made clauseflat's window loop slower.
template <bool lines = false>
static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t nl, uint64_t zr)
{
	__m512i v = _mm512_loadu_si512(p);
	v = _mm512_max_epu8(v, _mm512_set1_epi8(' '));
	v = _mm512_mask_mov_epi8(v, nl, _mm512_set1_epi8('\n'));
	v = _mm512_mask_mov_epi8(v, zr, _mm512_set1_epi8('0'));
	_mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
	return out + popcount64(keep);
}

#endif
