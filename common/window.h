// The fastest path of both filters: 64 bytes of input at a time, classified
// into bit masks with SSE2, so that where the numbers start and end is known
// without a branch per byte. Bit i of a mask stands for byte i.
//
// A window is taken only when everything in it up to its last blank is in
// the canonical layout that generators write: numbers of one to seven
// digits with an optional "-" and no leading zero (so every one is in
// range), separated by blanks. Runs of blanks are allowed only where the
// output drops them, which each program checks for itself (window_runs).
// Anything else is left to the
// number-at-a-time paths of getint.h, which read it exactly as they would
// have anyway; the window path is never more than a shortcut.
#ifndef CLAUSE_WINDOW_H
#define CLAUSE_WINDOW_H

#include <stdint.h>
#include <string.h>

#include "io.h"

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <emmintrin.h>
#define HAVE_WINDOW 1
#else
#define HAVE_WINDOW 0
#endif

enum { WINDOW = 64 };

struct window {
	uint64_t space;	// the six white-space bytes
	uint64_t digit;
	uint64_t minus;
	uint64_t zero;	// the digit 0
	uint64_t keep;	// bits 0 to last: whole numbers and their blanks
	unsigned last;	// the last blank of the window
	// The bytes with every blank made a space, as clause lines have them,
	// and room for copies that run on past the end.
	unsigned char text[WINDOW + 32];
};

// Room enough in the output for everything one window writes.
inline bool window_room(const unsigned char *out)
{
	return out <= outbuf + OUTSIZE - 2 * WINDOW;
}

#if HAVE_WINDOW
inline uint64_t bits16(__m128i m, int i)
{
	return (uint64_t)(uint16_t)_mm_movemask_epi8(m) << (16 * i);
}

// Fills w from the 64 bytes at p. Bytes 128-255 fall in no class.
inline void classify(const unsigned char *p, window *w)
{
	const __m128i nine = _mm_set1_epi8(9), four = _mm_set1_epi8(4);
	const __m128i blank = _mm_set1_epi8(' ');

	w->space = w->digit = w->minus = w->zero = 0;
	for (int i = 0; i < WINDOW / 16; i++) {
		__m128i v = _mm_loadu_si128((const __m128i *)(p + 16 * i));
		__m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
		__m128i c = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
		__m128i isdigit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
		__m128i isspace = _mm_or_si128(_mm_cmpeq_epi8(v, blank),
		                               _mm_cmpeq_epi8(_mm_min_epu8(c, four), c));
		w->digit |= bits16(isdigit, i);
		w->space |= bits16(isspace, i);
		w->minus |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), i);
		w->zero |= bits16(_mm_cmpeq_epi8(v, _mm_set1_epi8('0')), i);
		__m128i norm = _mm_or_si128(_mm_andnot_si128(isspace, v),
		                            _mm_and_si128(isspace, blank));
		_mm_storeu_si128((__m128i *)(w->text + 16 * i), norm);
	}
}
#endif

// The window at p is usable when it starts with the blank after a number
// (or after the problem line's counts), holds a number and its blank, and
// everything up to its last blank is canonical.
inline bool window_open(const unsigned char *p, window *w)
{
#if HAVE_WINDOW
	if (inend - p < WINDOW)
		return false;
	classify(p, w);
#else
	(void)p;
	(void)w;
	return false;
#endif
	uint64_t s = w->space, d = w->digit, m = w->minus;
	if (!(s & 1))
		return false;
	w->last = 63 - __builtin_clzll(s);
	if (w->last == 0)
		return false;
	w->keep = w->last == 63 ? ~0ull : (2ull << w->last) - 1;

	uint64_t first = d & ~(d << 1);	// the first digit of each number
	uint64_t run8 = d & (d >> 1);
	run8 &= run8 >> 2;
	run8 &= run8 >> 4;		// the first of eight digits in a row
	uint64_t bad = ~(s | d | m)	// a byte that is in no number
	             | (m & ~(s << 1))	// a "-" not after a blank
	             | (m & ~(d >> 1))	// a "-" not before a digit
	             | (first & w->zero & (d >> 1))	// a leading zero
	             | run8;
	return (bad & w->keep) == 0;
}

// Where the numbers start: right after each blank.
inline uint64_t window_starts(const window *w)
{
	return ~w->space & (w->space << 1) & w->keep;
}

// The digit of each number 0 or -0.
inline uint64_t window_zerodigits(const window *w)
{
	uint64_t d = w->digit;
	return d & ~(d << 1) & w->zero & ~(d >> 1) & w->keep;
}

// Where the numbers 0 and -0 start.
inline uint64_t window_zeros(const window *w)
{
	uint64_t digit = window_zerodigits(w), m = w->minus;
	return (digit & ~(m << 1)) | ((digit >> 1) & m);
}

// Blanks that follow a blank: the rest of each run of blanks.
inline uint64_t window_runs(const window *w)
{
	return w->space & (w->space << 1) & w->keep;
}

// The whole runs of blanks that begin at the bits of first.
inline uint64_t window_runs_from(const window *w, uint64_t first)
{
	// Adding first carries through each such run and stops after it.
	return ((w->space + first) ^ w->space) & w->space;
}

// The first byte at or after bit i > 0 that is not a blank, or 64: the
// bits shifted in from above count as such bytes.
inline unsigned window_skip_blanks(const window *w, unsigned i)
{
	return i + __builtin_ctzll(~(w->space >> i));
}

// The blank that ends the number starting at bit i.
inline unsigned window_blank_after(const window *w, unsigned i)
{
	return i + __builtin_ctzll(w->space >> i);
}

// Copies text[from, to) to out, 32 bytes a step, so that a clause of short
// literals takes one step and no branch.
inline unsigned char *window_copy(unsigned char *out, const window *w,
                                  unsigned from, unsigned to)
{
	memcpy(out, w->text + from, 32);
	for (unsigned i = from + 32; i < to; i += 32)
		memcpy(out + (i - from), w->text + i, 32);
	return out + (to - from);
}

#endif
