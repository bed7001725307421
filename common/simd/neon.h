// NEON (AArch64, little-endian): four pieces of 16 bytes, their compare
// results folded into one 64-bit mask with pairwise adds; each 8 bytes
// compressed with a table lookup (TBL) of a shuffle from a table.
#ifndef CLAUSE_SIMD_NEON_H
#define CLAUSE_SIMD_NEON_H

#include <arm_neon.h>

#include "../bits/bmi2-plain.h"
#include "../bits/popcnt.h"
#include "../simd.h"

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
		v = vmaxq_u8(v, vdupq_n_u8(' '));
		v = vbslq_u8(bytesof(nl, i), vdupq_n_u8('\n'), v);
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
