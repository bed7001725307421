// classes: checks classify(), equalto() and emit() of every SIMD
// implementation that the processor runs against their plain definitions:
// every byte value at every position of a block, and random blocks of the
// bytes that matter with random masks, masks of a few long runs and of
// bytes dropped one at a time; and so its bit helpers, on random words of
// few and of many bits, and where clausewrap finds the literal counts, on
// random windows of clauses that mostly have the guessed length. With
// CLAUSE_SIMD in the environment, only that one, which must then be
// checked. Status 77 (a skip to CTest) where nothing is there to check: a
// build of the plain code alone, or a processor that runs none of those
// the build holds.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dispatch.h"
#include "simd.h"

typedef classes classifyfn(const unsigned char *p);
typedef uint64_t equaltofn(const unsigned char *p, unsigned char b);
typedef unsigned char *emitfn(unsigned char *out, const unsigned char *p, uint64_t keep,
                              uint64_t lineends, uint64_t zeros);
typedef uint64_t bitsfn(int which, uint64_t x, uint64_t y);
typedef int countsfn(const unsigned char *p, int k, const char *seen, int64_t max, int &left,
                     uint64_t *at, int *n, unsigned *end);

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
                                uint64_t lineends, uint64_t zeros)
{
	for (int i = 0; i < WINDOW; i++) {
		if (!(keep >> i & 1))
			continue;
		unsigned char c = p[i];
		if (blank(c))
			c = lineends >> i & 1 ? '\n' : ' ';
		if (zeros >> i & 1)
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
                             uint64_t lineends, uint64_t zeros)
{
	return plainemit(out, p, keep, lineends, zeros);
}

// The bit helpers' plain definitions, bit by bit: popcount64(x), below(y),
// dropbits(x, y) and deposit(x, y) (which the plain code does not have).
static uint64_t plainbits(int which, uint64_t x, uint64_t y)
{
	uint64_t r = 0;
	int n = 0;
	for (int i = 0; i < 64; i++) {
		uint64_t bit = 1ull << i;
		if (which == 0)
			r += x >> i & 1;
		else if (which == 1)
			r |= (unsigned)i < y ? bit : 0;
		else if (which == 2)
			r |= (x & bit) && n++ >= (int)y ? bit : 0;
		else if (y & bit)
			r |= (x >> n++ & 1) ? bit : 0;
	}
	return r;
}

static uint64_t nobits(int which, uint64_t x, uint64_t y)
{
	return plainbits(which, x, y);
}

// The plain code has no windows.
static int nocounts(const unsigned char *, int, const char *, int64_t, int &, uint64_t *, int *,
                    unsigned *)
{
	return -1;
}

SIMD_TABLE(classifyby, classifyfn, classifyblock, noclassify);
SIMD_TABLE(equaltoby, equaltofn, equaltoblock, noequalto);
SIMD_TABLE(emitby, emitfn, emitblock, noemit);
SIMD_TABLE(bitsby, bitsfn, bitsblock, nobits);
SIMD_TABLE(countsby, countsfn, countsblock, nocounts);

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

// Each helper on a random word (of few bits, as the starts of numbers, or
// of many) and every argument it takes: below() 0 to 64, dropbits() below
// the bits of x.
static void checkbits(int simd)
{
	uint64_t x = random64(), y = random64();
	if (random64() & 1)
		x &= random64() & random64();
	int bits = (int)plainbits(0, x, 0);
	uint64_t arg[4] = {0, random64() % 65, bits ? random64() % bits : 0, y};
	for (int which = 0; which < 4; which++) {
		if (which == 2 && bits == 0)
			continue;
		if (bitsby[simd](which, x, arg[which]) != plainbits(which, x, arg[which]) &&
		    failures++ < 10)
			printf("FAIL: %s: bit helper %d of %016llx and %llu\n", simdname(simd), which,
			       (unsigned long long)x, (unsigned long long)arg[which]);
	}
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

// Bytes dropped one at a time, as the second of two blanks is, with runs
// of up to 12, 24 or 48 kept bytes between them, and none after a random
// last one.
static uint64_t singledrops()
{
	unsigned longest = 12u << random64() % 3;
	uint64_t m = 0;
	for (unsigned at = random64() % 4; at < WINDOW; at += 2 + random64() % longest)
		m |= 1ull << at;
	return ~m & (~0ull >> random64() % WINDOW);
}

// keep is random bits, a few runs of them or bytes dropped one at a time
// (the bytes of p then all blanks, digits and signs, so that the runs stay
// whole).
static void checkemit(int simd, const unsigned char *p, bool runs)
{
	// The window code keeps only blanks, digits and signs, and makes line
	// ends of blanks alone.
	classes c = plainclassify(p);
	uint64_t numbers = c.space | c.digit | c.minus | c.plus;
	uint64_t keep = (runs ? random64() & 1 ? fewruns() : singledrops() : random64()) & numbers;
	uint64_t lineends = random64() & c.space;
	uint64_t zeros = random64() & random64();
	if (random64() & 1)
		zeros = 0;
	// Now and then each 0 followed by a line end, as clausewrap's are.
	if (random64() % 4 == 0) {
		zeros = random64() & (c.space >> 1);
		lineends = zeros << 1;
	}
	unsigned char got[2 * WINDOW], want[2 * WINDOW];
	size_t n = emitby[simd](got, p, keep, lineends, zeros) - got;
	size_t m = plainemit(want, p, keep, lineends, zeros) - want;
	if (n != m || memcmp(got, want, n) != 0)
		fail(simd, "emit", p);
}

static const char blanks[] = " \t\n\v\f\r";

// A window of clauses of k literals, its first count after left literals,
// the numbers parted by one or two blanks and blanks after the last. Some
// literals read as the count, and some counts are another number.
static void makeclauses(unsigned char *p, int k, int left)
{
	char count[16], number[16];
	int at = 0;

	snprintf(count, sizeof count, "%d", k);
	for (int i = left;; i--) {
		const char *text = number;
		if (i == 0) {
			i = k + 1;
			text = count;
			if (random64() % 16 == 0)
				snprintf(number, sizeof number, random64() & 1 ? "+%d" : "1%d", k);
			else if (random64() % 32 == 0)
				snprintf(number, sizeof number, "-%d", k);
			else if (random64() % 16 == 0)
				snprintf(number, sizeof number, "%d", k + 1);
			else
				number[0] = 0;
			if (number[0])
				text = number;
		} else if (random64() % 8 == 0) {
			text = count;
		} else {
			snprintf(number, sizeof number, "%s%d", random64() & 1 ? "-" : "",
			         (int)(1 + random64() % (random64() & 1 ? 9 : 999999)));
		}
		int len = (int)strlen(text), gap = 1 + (int)(random64() & 1);
		if (at + len + gap > WINDOW)
			break;
		memcpy(p + at, text, len);
		at += len;
		for (int j = 0; j < gap; j++)
			p[at++] = blanks[random64() % 6];
	}
	for (; at < WINDOW; at++)
		p[at] = blanks[random64() % 6];
}

// The counts by reading them: after left literals, each count says how
// many literals follow it. A count with a "-", or one past max, ends the
// window before it.
static void plaincounts(const unsigned char *p, int64_t max, int &left, uint64_t *at, int *n,
                        unsigned *end)
{
	int next = left;

	*at = 0;
	*n = 0;
	*end = WINDOW;
	for (int i = 0; i < WINDOW; i++) {
		if (blank(p[i]) || (i > 0 && !blank(p[i - 1])))
			continue;
		if (next > 0) {
			next--;
			continue;
		}
		if (*n == max || p[i] == '-') {
			*end = i;
			left = 0;
			return;
		}
		next = atoi((const char *)p + i);
		*at |= 1ull << i;
		++*n;
	}
	left = next;
}

static const int lengths[] = {0, 1, 2, 3, 3, 3, 4, 7, 12, 99, 150, 999};

// The guess is mostly right, sometimes another length or none (1000 has
// too many digits to guess), seen with a "+" or without and before any
// blank; now and then max cuts the window short. The block has room for
// the word that the guess reads at its last number.
static void checkcounts(int simd)
{
	const int kinds = sizeof lengths / sizeof *lengths;
	unsigned char block[WINDOW + 8] = {0};
	int k = lengths[random64() % kinds];
	int guessed = random64() % 4 ? k : random64() % 2 ? 1000 : lengths[random64() % kinds];
	char seen[8];
	snprintf(seen, sizeof seen, random64() % 4 ? "%d%c" : "+%d%c", guessed,
	         random64() % 2 ? ' ' : blanks[random64() % 6]);
	int64_t max = random64() % 4 ? INT64_MAX : (int64_t)(random64() % 4);
	int left = (int)(random64() % (k + 1)), wantleft = left, gotleft = left, n, m;
	uint64_t got, want;
	unsigned gotend, wantend;
	makeclauses(block, k, left);
	if (countsby[simd](block, guessed, seen, max, gotleft, &got, &n, &gotend) < 0)
		return;
	plaincounts(block, max, wantleft, &want, &m, &wantend);
	if (got != want || n != m || gotleft != wantleft || gotend != wantend)
		fail(simd, "counts", block);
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
			checkbits(simd);
			checkcounts(simd);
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
