// classes: checks classify(), equalto() and emit() of every SIMD
// implementation that the processor runs against their plain definitions:
// every byte value at every position of a block, and random blocks of the
// bytes that matter with random masks and masks of a few long runs. Then
// the bit helpers that each one takes (popcount64, below, dropbits and
// deposit), on every bound and on random masks of the shapes the window
// code gives them.
#include <stdio.h>
#include <string.h>

#include "dispatch.h"
#include "simd.h"

typedef classes classifyfn(const unsigned char *p);
typedef uint64_t equaltofn(const unsigned char *p, unsigned char b);
typedef unsigned char *emitfn(unsigned char *out, const unsigned char *p, uint64_t keep,
                              uint64_t nl, uint64_t zr);
typedef int popcountfn(uint64_t x);
typedef uint64_t belowfn(unsigned n);
typedef uint64_t dropbitsfn(uint64_t x, int n);
typedef uint64_t depositfn(uint64_t x, uint64_t mask);

static bool blank(unsigned char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static classes plainclassify(const unsigned char *p)
{
	classes c = {0, 0, 0, 0, 0};
	for (int i = 0; i < WINDOW; i++) {
		uint64_t bit = 1ull << i;
		c.space |= blank(p[i]) ? bit : 0;
		c.digit |= p[i] >= '0' && p[i] <= '9' ? bit : 0;
		c.minus |= p[i] == '-' ? bit : 0;
		c.plus |= p[i] == '+' ? bit : 0;
		c.zero |= p[i] == '0' ? bit : 0;
	}
	return c;
}

static uint64_t plainequalto(const unsigned char *p, unsigned char b)
{
	uint64_t m = 0;
	for (int i = 0; i < WINDOW; i++)
		m |= p[i] == b ? 1ull << i : 0;
	return m;
}

static unsigned char *plainemit(unsigned char *out, const unsigned char *p, uint64_t keep,
                                uint64_t nl, uint64_t zr)
{
	for (int i = 0; i < WINDOW; i++) {
		if (!(keep >> i & 1))
			continue;
		unsigned char c = p[i];
		if (blank(c))
			c = nl >> i & 1 ? '\n' : ' ';
		if (zr >> i & 1)
			c = '0';
		*out++ = c;
	}
	return out;
}

static classes noclassify(const unsigned char *p)
{
	return plainclassify(p);
}

static uint64_t noequalto(const unsigned char *p, unsigned char b)
{
	return plainequalto(p, b);
}

static unsigned char *noemit(unsigned char *out, const unsigned char *p, uint64_t keep,
                             uint64_t nl, uint64_t zr)
{
	return plainemit(out, p, keep, nl, zr);
}

static int plainpopcount(uint64_t x)
{
	int n = 0;
	for (int i = 0; i < 64; i++)
		n += x >> i & 1;
	return n;
}

static uint64_t plainbelow(unsigned n)
{
	return n == 64 ? ~0ull : (1ull << n) - 1;
}

static uint64_t plaindropbits(uint64_t x, int n)
{
	for (int i = 0; i < 64 && n > 0; i++)
		if (x >> i & 1) {
			x &= ~(1ull << i);
			n--;
		}
	return x;
}

static uint64_t plaindeposit(uint64_t x, uint64_t mask)
{
	uint64_t r = 0;
	for (int i = 0, j = 0; i < 64; i++)
		if (mask >> i & 1)
			r |= (x >> j++ & 1) << i;
	return r;
}

SIMD_TABLE(classifyby, classifyfn, classifyblock, noclassify);
SIMD_TABLE(equaltoby, equaltofn, equaltoblock, noequalto);
SIMD_TABLE(emitby, emitfn, emitblock, noemit);
SIMD_TABLE(popcountby, popcountfn, popcountbits, plainpopcount);
SIMD_TABLE(belowby, belowfn, belowbits, plainbelow);
SIMD_TABLE(dropbitsby, dropbitsfn, dropbitsof, plaindropbits);
SIMD_TABLE(depositby, depositfn, depositbits, plaindeposit);

static bool same(const classes &a, const classes &b)
{
	return a.space == b.space && a.digit == b.digit && a.minus == b.minus &&
	       a.plus == b.plus && a.zero == b.zero;
}

static int failures;

static void fail(int simd, const char *what, const unsigned char *p)
{
	if (failures++ < 10) {
		printf("FAIL: %s: %s, block:", simdname(simd), what);
		for (int i = 0; i < WINDOW; i++)
			printf(" %02x", p[i]);
		printf("\n");
	}
}

static void failbits(int simd, const char *what, uint64_t x, uint64_t y)
{
	if (failures++ < 10)
		printf("FAIL: %s: %s of %016llx, %016llx\n", simdname(simd), what,
		       (unsigned long long)x, (unsigned long long)y);
}

static void checkblock(int simd, const unsigned char *p, unsigned char b)
{
	if (!same(classifyby[simd](p), plainclassify(p)))
		fail(simd, "classify", p);
	if (equaltoby[simd](p, b) != plainequalto(p, b))
		fail(simd, "equalto", p);
}

static uint64_t state = 88172645463325252ull;

static uint64_t random64()
{
	state ^= state << 13;
	state ^= state >> 7;
	state ^= state << 17;
	return state;
}

// One to three runs of set bits, of any length and place: the masks of
// windows that keep whole lines.
static uint64_t fewruns()
{
	uint64_t m = 0;
	for (int runs = 1 + random64() % 3; runs > 0; runs--) {
		unsigned from = random64() % WINDOW, n = 1 + random64() % WINDOW;
		uint64_t run = from + n >= WINDOW ? ~0ull : (1ull << (from + n)) - 1;
		m |= run & ~((1ull << from) - 1);
	}
	return m;
}

// keep is random bits, or a few runs of them (the bytes of p then all
// blanks, digits and signs, so that the runs stay whole).
static void checkemit(int simd, const unsigned char *p, bool runs)
{
	// The window code keeps only blanks, digits and signs, and makes line
	// ends of blanks alone.
	classes c = plainclassify(p);
	uint64_t numbers = c.space | c.digit | c.minus | c.plus;
	uint64_t keep = (runs ? fewruns() : random64()) & numbers, nl = random64() & c.space;
	uint64_t zr = random64() & random64();
	if (random64() & 1)
		zr = 0;
	unsigned char got[2 * WINDOW], want[2 * WINDOW];
	size_t n = emitby[simd](got, p, keep, nl, zr) - got;
	size_t m = plainemit(want, p, keep, nl, zr) - want;
	if (n != m || memcmp(got, want, n) != 0)
		fail(simd, "emit", p);
}

// x deposited at the bits of mask, and mask without its n lowest set bits
// for one n below its count, beside its count.
static void checkbits(int simd, uint64_t x, uint64_t mask)
{
	int n = plainpopcount(mask);
	if (popcountby[simd](mask) != n)
		failbits(simd, "popcount64", mask, 0);
	if (depositby[simd](x, mask) != plaindeposit(x, mask))
		failbits(simd, "deposit", x, mask);
	int drop = n ? (int)(x % n) : 0;
	if (n && dropbitsby[simd](mask, drop) != plaindropbits(mask, drop))
		failbits(simd, "dropbits", mask, drop);
}

// Masks as the window code has them: random bits, sparse or dense ones,
// the first bytes of numbers (no two in a row), and a few runs. x is
// random, or every (k + 1)-th bit from bit left on, the literal counts'
// places among numbers.
static void checkbitsrandom(int simd)
{
	uint64_t r = random64(), mask;
	switch (random64() % 5) {
	case 0: mask = r; break;
	case 1: mask = r & random64() & random64(); break;
	case 2: mask = r | random64() | random64(); break;
	case 3: mask = r & ~(r << 1); break;
	default: mask = fewruns(); break;
	}
	uint64_t x = random64();
	if (x & 1) {
		unsigned k = random64() % 8, left = random64() % 64;
		x = 0;
		for (unsigned i = left; i < 64; i += k + 1)
			x |= 1ull << i;
	}
	checkbits(simd, x, mask);
}

int main()
{
	// The first letters are those of numbers, blanks and signs.
	static const char alphabet[] = "0123456789 \t\n\v\f\r-+x\x80\xff\x0e:/";
	const size_t numbers = 18;
	int passed = 0, failed = 0, skipped = 0;

	for (int simd = 0; simd < SIMD_COUNT - 1; simd++) {
		if (!simdruns(simd)) {
			printf("classes: %s skipped, this processor cannot run it\n", simdname(simd));
			skipped++;
			continue;
		}
		int before = failures;
		unsigned char block[WINDOW];
		for (int b = 0; b < 256; b++) {
			memset(block, b, WINDOW);
			checkblock(simd, block, (unsigned char)b);
			for (int at = 0; at < WINDOW; at++) {
				memset(block, 'x', WINDOW);
				block[at] = (unsigned char)b;
				checkblock(simd, block, (unsigned char)b);
			}
		}
		for (int round = 0; round < 200000; round++) {
			bool runs = round & 1;
			size_t letters = runs ? numbers : sizeof alphabet - 1;
			for (int i = 0; i < WINDOW; i++)
				block[i] = alphabet[random64() % letters];
			checkblock(simd, block, block[random64() % WINDOW]);
			checkemit(simd, block, runs);
		}
		for (int round = 0; round < 200000; round++)
			checkbitsrandom(simd);
		for (unsigned n = 0; n <= 64; n++) {
			if (belowby[simd](n) != plainbelow(n))
				failbits(simd, "below", n, 0);
			uint64_t bit = n < 64 ? 1ull << n : 0;
			checkbits(simd, ~0ull, bit);
			checkbits(simd, ~0ull, ~0ull << (n & 63));
			checkbits(simd, random64(), ~0ull >> (n & 63));
			checkbits(simd, bit - 1, random64());
		}
		if (failures > before) {
			failed++;
		} else {
			printf("classes: %s checked\n", simdname(simd));
			passed++;
		}
	}
	printf("classes: %d passed, %d failed, %d skipped\n", passed, failed, skipped);
	return failed != 0;
}
