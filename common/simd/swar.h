// SWAR, for any processor: eight words of 8 bytes in plain integer
// registers, the first byte of each the lowest on either byte order. A
// byte's class is the high bit of its byte after adds that cannot carry
// out of a byte, and the eight high bits of a word are gathered with one
// multiply. The compress copies runs of bytes (runs.h).
#ifndef CLAUSE_SIMD_SWAR_H
#define CLAUSE_SIMD_SWAR_H

#include <string.h>

#include "../bits/bmi2-plain.h"
#include "../bits/funnel-plain.h"
#include "../bits/popcnt-plain.h"
#include "../simd.h"
#include "../words.h"
#include "runs.h"

enum : uint64_t {
	SWAR_ONES = 0x0101010101010101u,
	SWAR_LOWS = 0x7f7f7f7f7f7f7f7fu,
	SWAR_HIGHS = 0x8080808080808080u,
};

// The high bits of h, which has no others, as 8 bits, byte i to bit i: the
// multiply moves bit 8i + 7 to bit 56 + i, and no two of its partial
// products meet, so nothing carries.
static inline uint64_t swar_bits(uint64_t h)
{
	return (h & SWAR_HIGHS) * 0x0002040810204081u >> 56;
}

// The high bit of each byte of y (a word without its high bits) clear
// where the byte is c, set elsewhere.
static inline uint64_t swar_ne(uint64_t y, unsigned char c)
{
	return (y ^ (c * SWAR_ONES)) + SWAR_LOWS;
}

// Each byte is coded in three bits, and the five masks made from the
// three for all 64 bytes at once, which gathers three masks, not five: a
// blank is 001, a digit 1-9 010, a 0 011, "-" 100, "+" 101, and any other
// byte 000. The planes are gathered inverted, and a byte from 128 up, whose
// high bit stays in each, is 000.
// As in sse2.h: the windows take fewer instructions on some layouts.
static constexpr bool blockwise = false;

static inline classes classify(const unsigned char *p)
{
	uint64_t not0 = 0, not1 = 0, not2 = 0;

#pragma GCC unroll 8
	for (int k = 0; k < 8; k++) {
		uint64_t w = load8(p + 8 * k);
		uint64_t y = w & SWAR_LOWS;
		// A digit is a byte whose xor with '0' is below 10.
		uint64_t x = y ^ ('0' * SWAR_ONES);
		uint64_t notdigit = x + 0x7676767676767676u;
		uint64_t notzero = x + SWAR_LOWS;
		uint64_t notplus = swar_ne(y, '+');
		// Tab to carriage return: at least 9 and not at least 14 (which
		// implies at least 9).
		uint64_t ctl = (y + 0x7777777777777777u) ^ (y + 0x7272727272727272u);
		uint64_t notblank = ~ctl & swar_ne(y, ' ');
		not0 |= swar_bits((notblank & notzero & notplus) | w) << 8 * k;
		not1 |= swar_bits(notdigit | w) << 8 * k;
		not2 |= swar_bits((swar_ne(y, '-') & notplus) | w) << 8 * k;
	}
	classes c;
	c.digit = ~not1;
	c.zero = ~(not0 | not1);
	c.space = not1 & not2 & ~not0;
	c.minus = not0 & ~not2;
	c.plus = ~(not0 | not2);
	return c;
}

static constexpr bool cheap_equalto = false;

static inline uint64_t equalto(const unsigned char *p, unsigned char b)
{
	uint64_t m = 0, bs = b * SWAR_ONES;
#pragma GCC unroll 8
	for (int k = 0; k < 8; k++) {
		uint64_t x = load8(p + 8 * k) ^ bs;
		m |= swar_bits(((x & SWAR_LOWS) + SWAR_LOWS) | x) << 8 * k;
	}
	return ~m;
}

template <bool lines = false>
static inline unsigned char *emit(unsigned char *out, const unsigned char *p,
                                  uint64_t keep, uint64_t lineends, uint64_t zeros)
{
	unsigned char t[2 * WINDOW];
	for (int k = 0; k < 8; k++) {
		uint64_t w = load8(p + 8 * k);
		// The kept bytes below a space are the blanks 9 to 13: or-ing 31
		// and adding 1 makes each a space. Only bytes whose low 7 bits are
		// below 32 take part, so the add carries out of none.
		uint64_t below = ~((w & SWAR_LOWS) + 0x6060606060606060u) & SWAR_HIGHS;
		uint64_t one = below >> 7;
		w = (w | ((below >> 2) - one)) + one;
		store8(t + 8 * k, w);
	}
	runs_mark(t, lineends, zeros);
	return runs_copy(out, t, keep);
}

#endif
