// What differs between instruction sets on the window path (window.h): how
// 64 bytes become the bit masks of classify() (and equalto(), the bytes
// equal to one byte value), and how emit() writes the
// bytes to keep (the bits of keep) to the output, in order, with every
// blank made a space, or a line end where nl has a bit, and the bytes of
// zr made a "0". emit() may write up to 64 bytes past its output's end. The build compiles each
// window source once for each path, with CLAUSE_ISA set to its name.
#ifndef CLAUSE_SIMD_H
#define CLAUSE_SIMD_H

#include <stdint.h>

#include "window.h"

#if defined(CLAUSE_ISA_AVX512)
#include <immintrin.h>
#elif defined(CLAUSE_ISA_AVX2)
#include <immintrin.h>
#elif defined(CLAUSE_ISA_SSE2)
#include <emmintrin.h>
#elif defined(CLAUSE_ISA_NEON)
#include <arm_neon.h>
#else
#error "CLAUSE_ISA names no window path"
#endif

// For each 8-bit mask: its bits as bytes, 0xff where a bit is set.
struct bytemasks {
	uint64_t of[256];
	constexpr bytemasks() : of()
	{
		for (int m = 0; m < 256; m++)
			for (int i = 0; i < 8; i++)
				if (m >> i & 1)
					of[m] |= 0xffull << 8 * i;
	}
};

// For each 8-bit mask: the shuffle that packs the bytes of its set bits
// to the front (byte j is the index of the j-th set bit; 0x80 after them).
struct packshuffles {
	uint64_t of[256];
	constexpr packshuffles() : of()
	{
		for (int m = 0; m < 256; m++) {
			int j = 0;
			for (int i = 0; i < 8; i++)
				if (m >> i & 1)
					of[m] |= (uint64_t)i << 8 * j++;
			for (; j < 8; j++)
				of[m] |= 0x80ull << 8 * j;
		}
	}
};

#if defined(CLAUSE_ISA_AVX512)
// AVX-512 BW and VBMI2: one compare per class, and a byte compress into a
// register (the compress-to-memory form is slow on some processors).
static inline uint64_t blanks64(__m512i v)
{
	return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' ')) |
	       _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('\t')),
	                              _mm512_set1_epi8('\r' - '\t'));
}

static inline classes classify(const unsigned char *p)
{
	__m512i v = _mm512_loadu_si512(p);
	classes c;
	c.digit = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('0')),
	                                 _mm512_set1_epi8(9));
	c.space = blanks64(v);
	c.minus = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('-'));
	c.plus = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('+'));
	c.zero = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('0'));
	return c;
}

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8((char)b));
}

static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t nl, uint64_t zr)
{
	__m512i v = _mm512_loadu_si512(p);
	v = _mm512_mask_mov_epi8(v, blanks64(v), _mm512_set1_epi8(' '));
	v = _mm512_mask_mov_epi8(v, nl, _mm512_set1_epi8('\n'));
	v = _mm512_mask_mov_epi8(v, zr, _mm512_set1_epi8('0'));
	_mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
	return out + popcount64(keep);
}

#elif defined(CLAUSE_ISA_AVX2)
// AVX2: two halves of 32 bytes; each 8 bytes compressed with a shuffle
// from a table.
static inline uint64_t bits32(__m256i m, int half)
{
	return (uint64_t)(uint32_t)_mm256_movemask_epi8(m) << (32 * half);
}

static inline __m256i blanks32(__m256i v)
{
	__m256i t = _mm256_sub_epi8(v, _mm256_set1_epi8('\t'));
	return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
	                       _mm256_cmpeq_epi8(_mm256_min_epu8(t, _mm256_set1_epi8(4)), t));
}

static inline classes classify(const unsigned char *p)
{
	const __m256i nine = _mm256_set1_epi8(9);
	classes c = {0, 0, 0, 0, 0};

	for (int h = 0; h < 2; h++) {
		__m256i v = _mm256_loadu_si256((const __m256i *)(p + 32 * h));
		__m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
		c.digit |= bits32(_mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d), h);
		c.space |= bits32(blanks32(v), h);
		c.minus |= bits32(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('-')), h);
		c.plus |= bits32(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('+')), h);
		c.zero |= bits32(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('0')), h);
	}
	return c;
}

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
	const __m256i bit = _mm256_set1_epi64x((long long)0x8040201008040201u);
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

static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t nl, uint64_t zr)
{
	for (int h = 0; h < 2; h++) {
		__m256i v = _mm256_loadu_si256((const __m256i *)(p + 32 * h));
		__m256i blank = _mm256_blendv_epi8(_mm256_set1_epi8(' '), _mm256_set1_epi8('\n'),
		                                   bytesof((uint32_t)(nl >> 32 * h)));
		v = _mm256_blendv_epi8(v, blank, blanks32(v));
		if (zr)
			v = _mm256_blendv_epi8(v, _mm256_set1_epi8('0'),
			                       bytesof((uint32_t)(zr >> 32 * h)));
		unsigned k = (uint32_t)(keep >> 32 * h);
		out = pack16(out, _mm256_castsi256_si128(v), k & 0xffff);
		out = pack16(out, _mm256_extracti128_si256(v, 1), k >> 16);
	}
	return out;
}

#elif defined(CLAUSE_ISA_SSE2)
// SSE2, which every x86-64 has: four pieces of 16 bytes. It has no byte
// shuffle, so the compress copies each run of bytes to keep in 16-byte
// steps.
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

// 0xff for each byte of piece i whose bit in m is set, else 0.
static inline __m128i bytesof(uint64_t m, int i)
{
	static constexpr bytemasks bytes;
	unsigned m16 = (uint16_t)(m >> 16 * i);
	return _mm_set_epi64x((long long)bytes.of[m16 >> 8], (long long)bytes.of[m16 & 255]);
}

static inline __m128i select16(__m128i where, __m128i a, __m128i b)
{
	return _mm_or_si128(_mm_and_si128(where, a), _mm_andnot_si128(where, b));
}

static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t nl, uint64_t zr)
{
	unsigned char t[WINDOW + 16];
	for (int i = 0; i < 4; i++) {
		__m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * i));
		__m128i blank = select16(bytesof(nl, i), _mm_set1_epi8('\n'), _mm_set1_epi8(' '));
		v = select16(blanks16(v), blank, v);
		if (zr)
			v = select16(bytesof(zr, i), _mm_set1_epi8('0'), v);
		_mm_storeu_si128((__m128i *)(t + 16 * i), v);
	}
	// The i-th run of kept bytes starts at the i-th bit of starts and
	// ends at the i-th bit of ends.
	uint64_t starts = keep & ~(keep << 1), ends = keep & ~(keep >> 1);
	for (; starts; starts &= starts - 1, ends &= ends - 1) {
		unsigned from = __builtin_ctzll(starts);
		unsigned n = __builtin_ctzll(ends) + 1 - from;
		for (unsigned i = 0; i < n; i += 16)
			_mm_storeu_si128((__m128i *)(out + i),
			                 _mm_loadu_si128((const __m128i *)(t + from + i)));
		out += n;
	}
	return out;
}
#elif defined(CLAUSE_ISA_NEON)
// NEON (AArch64, little-endian): four pieces of 16 bytes, their compare
// results folded into one 64-bit mask with pairwise adds; each 8 bytes
// compressed with a table lookup (TBL) of a shuffle from a table.
static inline uint64_t bits64(uint8x16_t m0, uint8x16_t m1, uint8x16_t m2, uint8x16_t m3)
{
	const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
	uint8x16_t a = vpaddq_u8(vandq_u8(m0, bit), vandq_u8(m1, bit));
	uint8x16_t b = vpaddq_u8(vandq_u8(m2, bit), vandq_u8(m3, bit));
	a = vpaddq_u8(a, b);
	a = vpaddq_u8(a, a);
	return vgetq_lane_u64(vreinterpretq_u64_u8(a), 0);
}

static inline uint8x16_t blanks16(uint8x16_t v)
{
	return vorrq_u8(vceqq_u8(v, vdupq_n_u8(' ')),
	                vcleq_u8(vsubq_u8(v, vdupq_n_u8('\t')), vdupq_n_u8(4)));
}

static inline classes classify(const unsigned char *p)
{
	uint8x16_t v[4], d[4], s[4], m[4], a[4], z[4];
	for (int i = 0; i < 4; i++) {
		v[i] = vld1q_u8(p + 16 * i);
		d[i] = vcleq_u8(vsubq_u8(v[i], vdupq_n_u8('0')), vdupq_n_u8(9));
		s[i] = blanks16(v[i]);
		m[i] = vceqq_u8(v[i], vdupq_n_u8('-'));
		a[i] = vceqq_u8(v[i], vdupq_n_u8('+'));
		z[i] = vceqq_u8(v[i], vdupq_n_u8('0'));
	}
	classes c;
	c.digit = bits64(d[0], d[1], d[2], d[3]);
	c.space = bits64(s[0], s[1], s[2], s[3]);
	c.minus = bits64(m[0], m[1], m[2], m[3]);
	c.plus = bits64(a[0], a[1], a[2], a[3]);
	c.zero = bits64(z[0], z[1], z[2], z[3]);
	return c;
}

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	uint8x16_t e[4];
	for (int i = 0; i < 4; i++)
		e[i] = vceqq_u8(vld1q_u8(p + 16 * i), vdupq_n_u8(b));
	return bits64(e[0], e[1], e[2], e[3]);
}

// 0xff for each byte of piece i whose bit in m is set, else 0.
static inline uint8x16_t bytesof(uint64_t m, int i)
{
	const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
	uint8x16_t b = vcombine_u8(vdup_n_u8((uint8_t)(m >> 16 * i)),
	                           vdup_n_u8((uint8_t)(m >> (16 * i + 8))));
	return vtstq_u8(b, bit);
}

static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t nl, uint64_t zr)
{
	static constexpr packshuffles pack;
	uint8_t counts[8];
	vst1_u8(counts, vcnt_u8(vcreate_u8(keep)));
	for (int i = 0; i < 4; i++) {
		uint8x16_t v = vld1q_u8(p + 16 * i);
		uint8x16_t blank = vbslq_u8(bytesof(nl, i), vdupq_n_u8('\n'), vdupq_n_u8(' '));
		v = vbslq_u8(blanks16(v), blank, v);
		v = vbslq_u8(bytesof(zr, i), vdupq_n_u8('0'), v);
		unsigned lo = (uint8_t)(keep >> 16 * i), hi = (uint8_t)(keep >> (16 * i + 8));
		vst1_u8(out, vtbl1_u8(vget_low_u8(v), vcreate_u8(pack.of[lo])));
		out += counts[2 * i];
		vst1_u8(out, vtbl1_u8(vget_high_u8(v), vcreate_u8(pack.of[hi])));
		out += counts[2 * i + 1];
	}
	return out;
}
#endif

#endif
