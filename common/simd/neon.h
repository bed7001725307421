// NEON (AArch64, little-endian): 64 bytes in four registers of 16, loaded
// deinterleaved (LD4, whose order bits/neon.h describes) and stored back in
// order (ST4). Each byte's classes are one table lookup (TBL), and the kept
// bytes are copied where they are one or two runs, else each 8 compressed
// with a TBL of a shuffle from a table.
#ifndef CLAUSE_SIMD_NEON_H
#define CLAUSE_SIMD_NEON_H

#include <arm_neon.h>

#include "../bits/neon.h"
#include "../bits/funnel-plain.h"
#include "../bits/popcnt.h"
#include "../simd.h"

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

static constexpr bool blockwise = true;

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

static constexpr bool cheap_equalto = false;

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	uint8x16x4_t v = vld4q_u8(p);
	uint8x16_t e[4];
	for (int k = 0; k < 4; k++)
		e[k] = vceqq_u8(v.val[k], vdupq_n_u8(b));
	return bits64(e);
}

// The shuffles of packshuffles for the high 8 bytes of a register.
struct highshuffles {
	uint64_t of[256];
	constexpr highshuffles() : of()
	{
		constexpr packshuffles pack;
		for (int m = 0; m < 256; m++)
			of[m] = pack.of[m] + 0x0808080808080808u;
	}
};

// Moves the kept bytes of t, the 64 bytes made, where they are at most two
// runs, with no branch on how many or how long: each run is copied 64
// bytes long, the second behind the first. A second run that is not there
// is taken from byte 63 on (second is 0), past what is written.
static inline unsigned char *copytworuns(unsigned char *out, const unsigned char *t,
                                         uint64_t keep, uint64_t starts, uint64_t second)
{
	uint64_t ends = keep & ~(keep >> 1);
	unsigned from = __builtin_ctzll(starts);
	vst1q_u8_x4(out, vld1q_u8_x4(t + from));
	vst1q_u8_x4(out + __builtin_ctzll(ends) + 1 - from,
	            vld1q_u8_x4(t + __builtin_ctzll(second | 1ull << 63)));
	return out + popcount64(keep);
}

template <bool lines = false>
static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t lineends, uint64_t zeros)
{
	static constexpr packshuffles low;
	static constexpr highshuffles high;
	uint8x16x4_t v = vld4q_u8(p);
	uint8x16x4_t own = lanebits();
	uint8x16_t nlbytes = lanebytes(lineends), zrbytes = lanebytes(zeros);
	for (int k = 0; k < 4; k++) {
		v.val[k] = vmaxq_u8(v.val[k], vdupq_n_u8(' '));
		v.val[k] = vbslq_u8(vtstq_u8(nlbytes, own.val[k]), vdupq_n_u8('\n'), v.val[k]);
		if (zeros)
			v.val[k] = vbslq_u8(vtstq_u8(zrbytes, own.val[k]), vdupq_n_u8('0'), v.val[k]);
	}
	// One or two runs of kept bytes (a line copied whole but for its count
	// or its 0) are copied; more (blanks or signs dropped between short
	// literals) go through the shuffles. ST4 stores the bytes in order.
	uint64_t starts = keep & ~(keep << 1), second = starts & (starts - 1);
	if ((second & (second - 1)) == 0) {
		// Every byte from the first on kept, as in a window of whole
		// lines whose counts become their 0s: nothing to move.
		if ((keep & (keep + 1)) == 0) {
			vst4q_u8(out, v);
			return out + popcount64(keep);
		}
		unsigned char t[2 * WINDOW];
		vst4q_u8(t, v);
		return copytworuns(out, t, keep, starts, second);
	}
	unsigned char t[WINDOW];
	vst4q_u8(t, v);
	uint8x16x4_t w = vld1q_u8_x4(t);
	// Byte j of at: how many bytes the first j + 1 eights keep.
	uint64_t at = vget_lane_u64(vreinterpret_u64_u8(vcnt_u8(vcreate_u8(keep))), 0) *
	              0x0101010101010101u;
	for (int j = 0; j < 8; j++) {
		unsigned m = (uint8_t)(keep >> 8 * j);
		uint8x8_t s = vcreate_u8(j & 1 ? high.of[m] : low.of[m]);
		vst1_u8(out + (j ? (uint8_t)(at >> (8 * j - 8)) : 0), vqtbl1_u8(w.val[j / 2], s));
	}
	return out + (at >> 56);
}

#endif
