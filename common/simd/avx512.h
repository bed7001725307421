// AVX-512 BW, VBMI, VBMI2 and BITALG: one compare per class, a byte
// compress into a register (the compress-to-memory form is slow on some
// processors), and for the blocks a byte permute that codes each byte and
// a bit lookup that makes each mask from the codes.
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

// The blocks' byte codes (simd.h). Each byte's code is its own part
// ORed with the parts that the two bytes before it give, each part by one
// byte permute; the bytes before come from the block and prev, the 64
// bytes before it, by one permute of the two.
#define CLAUSE_SIMD_BYTECODES 1
typedef __m512i bytes64;	// 64 bytes, or their codes

// What the blocks take as the bytes before the first block: blanks.
static inline bytes64 codes_start()
{
	return _mm512_set1_epi8(' ');
}

// For each byte of index, the byte of table that its low six bits
// number; the masked form, since GCC 12 warns of the other.
static inline __m512i permute(const unsigned char *table, __m512i index)
{
	return _mm512_maskz_permutexvar_epi8(~0ull, index, _mm512_loadu_si512(table));
}

// The codes of the 64 bytes at p, after the 64 of *prev; the 64 at p
// become *prev.
static inline bytes64 codes_at(const unsigned char *p, bytes64 *prev)
{
	static constexpr codeparts parts;
	// For byte i, the index of byte i - 1, and of i - 2, in prev and the
	// block after it.
	static constexpr struct upby {
		unsigned char one[64], two[64];
		constexpr upby() : one(), two()
		{
			for (int i = 0; i < 64; i++) {
				one[i] = (unsigned char)(63 + i);
				two[i] = (unsigned char)(62 + i);
			}
		}
	} up;
	__m512i v = _mm512_loadu_si512(p);
	__m512i self = permute(parts.self, _mm512_min_epu8(v, _mm512_set1_epi8(63)));
	__m512i before = permute(parts.before,
	                         _mm512_permutex2var_epi8(*prev, _mm512_loadu_si512(up.one), v));
	__m512i beforethat = permute(parts.beforethat,
	                             _mm512_permutex2var_epi8(*prev, _mm512_loadu_si512(up.two), v));
	*prev = v;
	return _mm512_ternarylogic_epi32(self, before, beforethat, 0xfe);
}

static inline uint64_t lookup(bytes64 codes, uint64_t table)
{
	return _mm512_bitshuffle_epi64_mask(_mm512_set1_epi64((long long)table), codes);
}

// The constants here are left to the compiler: built once, as in classify(),
// they made clauseflat's window loop slower.
template <bool lines = false>
static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t lineends, uint64_t zeros)
{
	__m512i v = _mm512_loadu_si512(p);
	v = _mm512_max_epu8(v, _mm512_set1_epi8(' '));
	v = _mm512_mask_mov_epi8(v, lineends, _mm512_set1_epi8('\n'));
	v = _mm512_mask_mov_epi8(v, zeros, _mm512_set1_epi8('0'));
	_mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
	return out + popcount64(keep);
}

#endif
