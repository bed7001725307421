// classes: checks classify(), equalto() and emit() of every SIMD
// implementation that the processor runs against their plain definitions:
// every byte value at every position of a block, and random blocks of the
// bytes that matter with random masks and masks of a few long runs. With
// CLAUSE_SIMD in the environment, only that one, which must then be
// checked. Status 77 (a skip to CTest) where nothing is there to check: a
// build of the plain code alone, or a processor that runs none of those
// the build holds.
#include <stdio.h>
#include <string.h>

#include "dispatch.h"
#include "simd.h"

typedef classes classifyfn(const unsigned char *p);
typedef uint64_t equaltofn(const unsigned char *p, unsigned char b);
typedef unsigned char *emitfn(unsigned char *out, const unsigned char *p, uint64_t keep,
                              uint64_t nl, uint64_t zr);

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

SIMD_TABLE(classifyby, classifyfn, classifyblock, noclassify);
SIMD_TABLE(equaltoby, equaltofn, equaltoblock, noequalto);
SIMD_TABLE(emitby, emitfn, emitblock, noemit);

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

int main()
{
	// The first letters are those of numbers, blanks and signs.
	static const char alphabet[] = "0123456789 \t\n\v\f\r-+x\x80\xff\x0e:/";
	const size_t numbers = 18;
	const char *asked = simdasked();
	int passed = 0, failed = 0, skipped = 0;

	if (SIMD_COUNT == 1) {
		printf("classes: skipped, this build holds the plain code alone\n");
		return 77;
	}
	for (int simd = 0; simd < SIMD_COUNT - 1; simd++) {
		if (asked && strcmp(asked, simdname(simd)) != 0)
			continue;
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
		if (failures > before) {
			failed++;
		} else {
			printf("classes: %s checked\n", simdname(simd));
			passed++;
		}
	}
	printf("classes: %d passed, %d failed, %d skipped\n", passed, failed, skipped);
	if (asked && passed + failed == 0) {
		printf("FAIL: classes: %s was asked for and not checked\n", asked);
		return 1;
	}
	if (passed + failed == 0) {
		printf("classes: skipped, this processor runs none of the implementations\n");
		return 77;
	}
	return failed != 0;
}
