// NEON (AArch64, little-endian): 64 bytes in four registers of 16. Blocks
// are classified as LD4 loads them, deinterleaved (lane j of register k is
// byte 4j + k), each byte's classes one table lookup (TBL); each 8 bytes
// are compressed with a TBL of a shuffle from a table.
#ifndef CLAUSE_SIMD_NEON_H
#define CLAUSE_SIMD_NEON_H

#include <arm_neon.h>

#include "../bits/bmi2-plain.h"
#include "../bits/popcnt.h"
#include "../simd.h"

// The high bits of 64 bytes in LD4's order, as a mask. The inserts put
// the four high bits of each lane side by side, and the narrowing shift
// takes them two lanes a byte.
static inline uint64_t bits64(const uint8x16_t m[4])
{
	uint8x16_t a = vsriq_n_u8(m[1], m[0], 1);
	uint8x16_t b = vsriq_n_u8(m[3], m[2], 1);
	uint8x16_t c = vsriq_n_u8(b, a, 2);
	c = vsriq_n_u8(c, c, 4);
	uint8x8_t r = vshrn_n_u16(vreinterpretq_u16_u8(c), 4);
	return vget_lane_u64(vreinterpret_u64_u8(r), 0);
}

// Each byte's code in the top three bits of its entry, so that a block
// folds three masks, not five: a blank is 001, a digit 1-9 010, a 0 011,
// "-" 100, "+" 101, and any other byte 000. Every byte of a class is below
// 64, and TBL looks up 0 for a byte from 64 up.
struct neoncodes {
	uint8_t of[64];
	constexpr neoncodes() : of()
	{
		for (int c = '\t'; c <= '\r'; c++)
			of[c] = 1 << 5;
		of[' '] = 1 << 5;
		for (int c = '1'; c <= '9'; c++)
			of[c] = 2 << 5;
		of['0'] = 3 << 5;
		of['-'] = 4 << 5;
		of['+'] = 5 << 5;
	}
};

// Bit 7 - shift of each code, as a mask.
template <int shift>
static inline uint64_t codebits(const uint8x16_t code[4])
{
	uint8x16_t m[4];
	for (int k = 0; k < 4; k++)
		m[k] = shift ? vshlq_n_u8(code[k], shift) : code[k];
	return bits64(m);
}

static inline classes classify(const unsigned char *p)
{
	static constexpr neoncodes table;
	uint8x16x4_t t = vld1q_u8_x4(table.of);
	uint8x16x4_t v = vld4q_u8(p);
	uint8x16_t code[4];
	for (int k = 0; k < 4; k++)
		code[k] = vqtbl4q_u8(t, v.val[k]);
	uint64_t b2 = codebits<0>(code), b1 = codebits<1>(code), b0 = codebits<2>(code);
	classes c;
	c.space = b0 & ~(b1 | b2);
	c.digit = b1;
	c.zero = b1 & b0;
	c.minus = b2 & ~b0;
	c.plus = b2 & b0;
	return c;
}

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	uint8x16x4_t v = vld4q_u8(p);
	uint8x16_t e[4];
	for (int k = 0; k < 4; k++)
		e[k] = vceqq_u8(v.val[k], vdupq_n_u8(b));
	return bits64(e);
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
