// What each SIMD implementation of the window code provides (one file each
// in simd/, compiled only into objects built with its instructions), and
// the tables they share. Each one defines, for 64 bytes at p:
//
//  - classify(p): the bytes of each class as bit masks (bit i stands for
//    byte i), as struct classes below says;
//  - equalto(p, b): the bytes equal to b, and cheap_equalto, whether that
//    takes fewer instructions than moving a mask by one and reading a byte;
//  - emit(out, p, keep, lineends, zeros): writes the bytes whose bits are set in
//    keep to out, in order, with every blank made a space, or a line end
//    where lineends has a bit, and the bytes of zeros made a "0"; returns the end of
//    what it wrote. It may write up to 64 bytes past that end. The bytes
//    of keep are blanks, digits and signs, and those of lineends blanks: since
//    no other kept byte is below a space, a blank becomes a space as the
//    larger of itself and a space. emit<true>() is the same where the kept
//    bytes are lines, whole but for a byte or two between them, as in
//    clauseflat's blocks, which an implementation may copy another way;
//  - blockwise: whether clauseflat and clausewrap take the long stretches
//    of a buffer by blocks at a fixed stride rather than by windows
//    (window.h), measured as the fewer instructions a byte on that
//    implementation;
//  - where the processor looks up a bit of a 64-bit table for every byte
//    in one instruction (avx512), the macro CLAUSE_SIMD_BYTECODES, and
//    for the blocks' byte codes (codeparts below): codes_at(p, prev), the
//    code of each of the 64 bytes at p after the 64 bytes of prev,
//    codes_start(), the 64 blanks taken as before the first block, and
//    lookup(codes, table), the bit of the table at each byte's code;
//  - where one byte compress gathers the first bytes of a block's numbers
//    (avx512), the macro CLAUSE_SIMD_GATHERS and first_digits(p, starts,
//    notcount), for clausewrap's walk without a branch (clausewrap/
//    blocks.h);
//
// and the bit helpers that window.h uses, each from the header of the
// instruction-set feature it takes (bits/bmi2.h, bits/popcnt.h, and
// bits/neon.h for NEON) or of its plain stand-in (bits/bmi2-plain.h,
// bits/popcnt-plain.h):
//
//  - funnel64(x, lo, n): x shifted up by n with the top n bits of lo below
//    it (bits/shld.h, bits/funnel-plain.h);
//  - popcount64(x): the set bits of x, and fast_popcount, whether it is
//    one instruction;
//  - below(n): the bits below bit n, for n from 0 to 64;
//  - dropbits(x, n): x without its n lowest set bits;
//  - deposit(x, mask): the low bits of x placed at the set bits of mask,
//    and fast_deposit, whether it is cheap enough to try on every window
//    (not where PDEP is microcoded: bits/bmi2-nopdep.h), and
//    onestep_deposit, whether it is one instruction (PDEP), cheap enough
//    for every count of clausewrap's blocks.
//
// abilities.h has the flags of every implementation in one table, which
// window.h checks them against.
//
// Everything has internal linkage: the same names are compiled once for
// each implementation, with its own options.
#ifndef CLAUSE_SIMD_H
#define CLAUSE_SIMD_H

#include <stdint.h>

#include "digits.h"

enum { WINDOW = 64 };

// What classify() makes of 64 bytes. Bytes 128-255 fall in no class.
struct classes {
	uint64_t space;	// the six white-space bytes
	uint64_t digit;
	uint64_t minus;
	uint64_t plus;
	uint64_t zero;	// the digit 0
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

// A byte's code, as the blocks look it up (window.h): what the rules of
// a block read of the byte and of the two bytes before it, in six bits,
// so that each mask those rules make is a table of 64 bits, one a code.
//
//   bits 0-2  the byte: 0 a blank, 1 a digit 1-9, 2 a 0, 3 "-", 4 "+",
//             5 any other byte
//   bits 3-4  the byte before: 0 a blank, 1 a digit 1-9, 2 a 0, 3 any other
//   bit 5     the byte before that: 1 a digit
//
// For each of the three, the bits that each byte of 0-63 gives; a byte of
// 64 and above is looked up as 63, a "?", which is in no class. The bytes
// before ignore that: any byte in no class makes its own block bad.
enum { CODE_BLANK, CODE_DIGIT, CODE_ZERO, CODE_MINUS, CODE_PLUS, CODE_OTHER };
struct codeparts {
	unsigned char self[64], before[64], beforethat[64];
	constexpr codeparts() : self(), before(), beforethat()
	{
		for (int b = 0; b < 64; b++) {
			int is = isspace_(b)  ? CODE_BLANK
			         : b == '0'   ? CODE_ZERO
			         : isdigit_(b) ? CODE_DIGIT
			         : b == '-'   ? CODE_MINUS
			         : b == '+'   ? CODE_PLUS
			                      : CODE_OTHER;
			self[b] = (unsigned char)is;
			before[b] = (unsigned char)((is < CODE_MINUS ? is : 3) << 3);
			beforethat[b] = (unsigned char)(isdigit_(b) << 5);
		}
	}
};

#endif
