// The longest numbers that the fast paths take. The windows (window.h) and
// the number-at-a-time readers (getint.h) take numbers of at most
// SHORTDIGITS digits, so that every number they take fits an int whatever
// its digits, with no check for overflow; a longer one goes to the plain
// readers, which check each digit. The objects built with wider
// instructions include it too.
#ifndef CLAUSE_DIGITS_H
#define CLAUSE_DIGITS_H

#include <stdint.h>

static constexpr int SHORTDIGITS = 9;

constexpr int64_t tenpow(int n)
{
	return n == 0 ? 1 : 10 * tenpow(n - 1);
}

// The six blanks and the ten digits, whatever the locale. Internal
// linkage, so that an object built with wider instructions never holds the
// one copy that the linker keeps of one that is not inlined.
static constexpr bool isspace_(int c)
{
	return c == ' ' || (unsigned)(c - '\t') <= '\r' - '\t';
}

static constexpr bool isdigit_(int c)
{
	return (unsigned)(c - '0') <= 9;
}

// The largest number of SHORTDIGITS digits.
static constexpr int SHORTMAX = (int)(tenpow(SHORTDIGITS) - 1);
static_assert(tenpow(SHORTDIGITS) - 1 <= INT32_MAX, "a number of SHORTDIGITS digits fits an int");

#endif
