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
// bytes before it, by one permute of the two (codes_at()), or are loaded
// again from the buffer (codes_after()).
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

// The codes of the 64 bytes of v, whose bytes before are one and whose
// bytes two before are two.
static inline bytes64 codes_of(__m512i v, __m512i one, __m512i two)
{
	static constexpr codeparts parts;
	__m512i self = permute(parts.self, _mm512_min_epu8(v, _mm512_set1_epi8(63)));
	return _mm512_ternarylogic_epi32(self, permute(parts.before, one),
	                                 permute(parts.beforethat, two), 0xfe);
}

// For byte i, the index of byte i - 1, and of i - 2, in the 64 bytes
// before a block and the block.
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

// The codes of the 64 bytes at p, after the 64 of *prev; the 64 at p
// become *prev.
static inline bytes64 codes_at(const unsigned char *p, bytes64 *prev)
{
	__m512i v = _mm512_loadu_si512(p);
	bytes64 x = codes_of(v, _mm512_permutex2var_epi8(*prev, _mm512_loadu_si512(up.one), v),
	                     _mm512_permutex2var_epi8(*prev, _mm512_loadu_si512(up.two), v));
	*prev = v;
	return x;
}

static inline uint64_t lookup(bytes64 codes, uint64_t table)
{
	return _mm512_bitshuffle_epi64_mask(_mm512_set1_epi64((long long)table), codes);
}

// The codes of the 64 bytes at p where the two bytes before them are the
// block's own bytes before (not where the blocks start, whose bytes before
// are taken as blanks): those bytes loaded again, with no permute of the
// block before and no register of it kept from one block to the next.
static inline bytes64 codes_after(const unsigned char *p)
{
	return codes_of(_mm512_loadu_si512(p), _mm512_loadu_si512(p - 1), _mm512_loadu_si512(p - 2));
}

// A table of lookup() made once, where a loop starts, and held in a
// register: GCC loads a constant again wherever it is used, which in the
// loop of clauseflat's blocks is an instruction a table a block.
typedef __m512i codetable;
static inline codetable lookup_table(uint64_t table)
{
	__m512i t = _mm512_set1_epi64((long long)table);
	__asm__("" : "+v"(t));
	return t;
}
static inline uint64_t lookup(bytes64 codes, codetable table)
{
	return _mm512_bitshuffle_epi64_mask(table, codes);
}

// What funnel64() makes, x shifted up by n with the top n bits of lo below
// it, made in lo's register by SHRD, with x left as it was: where x is kept
// (the carry of the next block) and lo is not, no copy of x is made, as
// SHLD, which overwrites x, needs. n is from 1 to 63, an immediate when
// optimised, else in CL (%b), as in bits/shld.h.
static inline uint64_t funnel64_in_lo(uint64_t x, uint64_t lo, unsigned n)
{
	__asm__("shrdq %b2, %1, %0" : "+r"(lo) : "r"(x), "Jc"(64 - n));
	return lo;
}

// For clausewrap's walk without a branch on the counts (clausewrap/blocks.h):
// the first byte of each of the first 16 numbers of the 64 bytes at p,
// whose starts are the bits of starts, by one byte compress. In bits 4j
// to 4j + 3 of what it returns, the first byte of number j less '0' - 1
// (2 to 10 for a digit 1 to 9), and in bit j of *notcount whether that
// byte is no digit 1 to 9. The bits past the last number are the caller's
// to mask off. The masked extract, since GCC 12 warns of the cast.
#define CLAUSE_SIMD_GATHERS 1
static inline uint64_t first_digits(const unsigned char *p, uint64_t starts, uint64_t *notcount)
{
	__m512i firsts = _mm512_maskz_compress_epi8(starts, _mm512_loadu_si512(p));
	*notcount = _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(firsts, _mm512_set1_epi8('1')),
	                                   _mm512_set1_epi8(8));
	__m128i low = _mm512_maskz_extracti32x4_epi32(0xf, firsts, 0);
	__m128i vals = _mm_and_si128(_mm_sub_epi8(low, _mm_set1_epi8('0' - 1)), _mm_set1_epi8(15));
	// Two numbers to a byte, the first in its low four bits.
	__m128i pairs = _mm_maddubs_epi16(vals, _mm_set1_epi16(0x1001));
	return (uint64_t)_mm_cvtsi128_si64(_mm_packus_epi16(pairs, pairs));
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
