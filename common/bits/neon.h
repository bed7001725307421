// The bit helpers of the window code for NEON: deposit() in vector
// instructions, a fixed number of steps whatever its mask, few enough to
// try on every window (fast_deposit); below() and dropbits() in plain
// integer operations (below-plain.h, dropbits-plain.h).
//
// 64 bits stand as 64 bytes here in the order of LD4, which the NEON window
// code (simd/neon.h) loads its blocks in: byte 4j + k in lane j of register
// k. Bit 4j + k is bit 4(j & 1) + k of byte j / 2, so every register takes
// the same byte of a mask into each lane, and tests its own bit of it.
#ifndef CLAUSE_BITS_NEON_H
#define CLAUSE_BITS_NEON_H

#include <arm_neon.h>
#include <assert.h>
#include <stdint.h>

#include "below-plain.h"
#include "dropbits-plain.h"

static constexpr bool fast_deposit = true;
static constexpr bool onestep_deposit = false;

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

// Each lane of a register in LD4's order: the byte of m that holds its
// bit, each byte of m twice in a row.
static inline uint8x16_t lanebytes(uint64_t m)
{
	uint8x16_t q = vcombine_u8(vcreate_u8(m), vcreate_u8(0));
	return vzip1q_u8(q, q);
}

// Each lane of register k in LD4's order: its own bit of its byte. From a
// table, four registers in one load: GCC otherwise loads each one from a
// constant of its own, in two instructions.
struct lanebittable {
	uint8_t of[4][16];
	constexpr lanebittable() : of()
	{
		for (int k = 0; k < 4; k++)
			for (int j = 0; j < 16; j++)
				of[k][j] = (uint8_t)(1 << (4 * (j & 1) + k));
	}
};

static inline uint8x16x4_t lanebits()
{
	static constexpr lanebittable table;
	return vld1q_u8_x4(&table.of[0][0]);
}

// The low bits of x, each a byte (0xff where x has the bit), placed in
// order at the set bits of mask: bit i of the result is set where mask
// has bit i and x has bit r, r being the set bits of mask below bit i. For
// each of the 64 bits at once, in LD4's order: r is the set bits of mask
// in the bytes before its byte, looked up, and those below it in its own
// byte, counted (CNT); bit r of x is looked up (TBL) among xbits.
static inline uint64_t deposit_bytes(uint8x16x4_t xbits, uint64_t mask)
{
	uint8x8_t counts = vcnt_u8(vcreate_u8(mask));
	uint64_t before = vget_lane_u64(vreinterpret_u64_u8(counts), 0) * 0x0101010101010101u << 8;
	// The set bits of mask below each lane's bit: those in the bytes
	// before its byte, and in its own those below it, which register 0
	// counts and each next one adds its own bit to.
	uint8x16x4_t own = lanebits();
	uint8x16_t m = lanebytes(mask), rank = lanebytes(before), r[4];
	rank = vaddq_u8(rank, vcntq_u8(vandq_u8(m, vreinterpretq_u8_u16(vdupq_n_u16(0x0f00)))));
	for (int k = 0; k < 4; k++) {
		uint8x16_t has = vtstq_u8(m, own.val[k]);
		r[k] = vandq_u8(has, vqtbl4q_u8(xbits, rank));
		rank = vsubq_u8(rank, has);
	}
	return bits64(r);
}

// The low bits of x placed, in order, at the set bits of mask. Byte i of
// xbits is 0xff where x has bit i: zips make each byte of x eight bytes in
// a row.
static inline uint64_t deposit(uint64_t x, uint64_t mask)
{
	const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
	uint8x16_t x2 = lanebytes(x);
	uint8x16_t x4[2] = {vzip1q_u8(x2, x2), vzip2q_u8(x2, x2)};
	uint8x16x4_t xbits;
	for (int i = 0; i < 4; i++) {
		uint8x16_t x8 = i & 1 ? vzip2q_u8(x4[i / 2], x4[i / 2]) : vzip1q_u8(x4[i / 2], x4[i / 2]);
		xbits.val[i] = vtstq_u8(x8, bit);
	}
	return deposit_bytes(xbits, mask);
}

// deposit() of every (k + 1)-th bit from bit from (k from 0 to
// PERIODSMAX - 1, from at most k), as window.h's periods has them: their
// bytes are 64 of a table, one load, not made by zips and compares. For
// clausewrap's guess in a block.
#define CLAUSE_BITS_DEPOSIT_PERIODS 1
static constexpr int PERIODSMAX = 10;
struct periodbytes {
	// of[k][PERIODSMAX + i]: 0xff where i is a multiple of k + 1.
	uint8_t of[PERIODSMAX][PERIODSMAX + 64];
	constexpr periodbytes() : of()
	{
		for (int k = 0; k < PERIODSMAX; k++)
			for (int i = 0; i < 64; i++)
				of[k][PERIODSMAX + i] = i % (k + 1) == 0 ? 0xff : 0;
	}
};

static inline uint64_t deposit_periods(int k, int from, uint64_t mask)
{
	static constexpr periodbytes table;
	assert(k >= 0 && k < PERIODSMAX && from >= 0 && from <= k);
	return deposit_bytes(vld1q_u8_x4(&table.of[k][PERIODSMAX - from]), mask);
}

#endif
