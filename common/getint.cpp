#include "getint.h"

#include "io.h"

int getint_plain()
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
	// overflow. -2147483648 has a magnitude one larger than the largest int.
	unsigned limit = neg ? 2147483648u : 2147483647u;
	unsigned mag = 0;
	do {
		unsigned d = (unsigned)c - '0';
		if (mag > (limit - d) / 10)
			badinput();
		mag = mag * 10 + d;
		inpos++;
	} while (isdigit_(c = inpeek()));
	return neg ? (int)(-(long long)mag) : (int)mag;
}

bool copylit_plain()
{
	int lit = getint_plain();
	if (lit == 0)
		return false;
	putint(lit);
	putbyte(' ');
	return true;
}
