#include "getint.h"

#include "io.h"

// The digit loop of both readers: a number from -max - 1 to max.
static inline int64_t getnumber(uint64_t max)
{
	int c;
	bool neg = false;

	while (isspace_(c = inpeek()))
		inpos++;
	if (c == '-' || c == '+') {
		neg = c == '-';
		inpos++;
		c = inpeek();
	}
	if (!isdigit_(c))
		badinput();

	// Leading zeros add nothing, so a number of any length is fine as long
	// as its value fits; the check comes before the step that would
	// overflow. The smallest number has a magnitude one larger than the
	// largest.
	uint64_t limit = neg ? max + 1 : max;
	uint64_t mag = 0;
	do {
		unsigned d = (unsigned)c - '0';
		if (mag > (limit - d) / 10)
			badinput();
		mag = mag * 10 + d;
		inpos++;
	} while (isdigit_(c = inpeek()));
	// 2^63 is no int64_t: -2^63 is made from one less than its magnitude.
	return neg && mag ? -(int64_t)(mag - 1) - 1 : (int64_t)mag;
}

int getint_plain()
{
	return (int)getnumber(INT32_MAX);
}

int64_t getint64_plain()
{
	return getnumber(INT64_MAX);
}

litrun copylit_plain()
{
	int lit = getint_plain();
	if (lit == 0)
		return {0, true};
	putint(lit);
	putbyte(' ');
	return {1, false};
}
