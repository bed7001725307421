// clauseflat: DIMACS CNF on standard input, one clause per line on standard
// output, each literal followed by a space, then a "%" line and a "0" line
// unless the first argument is "-n".
#include <string.h>

#include "getint.h"
#include "io.h"
#include "dispatch.h"
#include "state.h"

// Lines before the problem line are skipped whole, whatever they hold; only
// a lower-case "p" as the first byte of a line starts the problem line.
static void findproblem()
{
	int c;

	for (;;) {
		c = inbyte();
		if (c == 'p')
			return;
		if (c == EOF)
			badinput();
		// An empty line is a line of its own: the next byte starts a line.
		if (c == '\n')
			continue;
		while ((c = inbyte()) != '\n')
			if (c == EOF)
				badinput();
	}
}

// The word after the "p" must be "cnf" exactly: white space ends it, and any
// other byte, a NUL among them, makes it another word.
static bool cnfword()
{
	while (isspace_(inpeek()))
		inpos++;
	for (const char *w = "cnf"; *w; w++) {
		if (inpeek() != *w)
			return false;
		inpos++;
	}
	int c = inpeek();
	return c == EOF || isspace_(c);
}

// The plain step: the rest of the clause at s.in, whole or begun by the
// windows, up to its 0, which becomes the line end. A literal that the
// fast loop does not take is read the plain way, and the fast loop goes on
// after it.
static flatstate copyclause(flatstate s)
{
	litrun r;

	inpos = s.in;
	outpos = s.out;
	do
		r = copylits_fast(INT64_MAX);
	while (!r.zero && !copylit_plain().zero);
	putbyte('\n');
	s.in = inpos;
	s.out = outpos;
	s.clauses--;
	return s;
}

// The window code of each SIMD implementation (windows.cpp); the plain
// code has none, and leaves it all to the plain step.
typedef flatstate windows(flatstate s);
SIMD_TABLE(bysimd, windows, copywindows, nullptr);

int main(int argc, char **argv)
{
	ioinit();
	windows *copywindows = bysimd[simdchosen()];
	findproblem();
	if (!cnfword())
		badinput();
	(void)getint64();	// the variable count: any integer, never used
	int64_t clauses = getint64();
	if (clauses < 0)
		badinput();
	flatstate s = {inpos, outpos, clauses};
	for (;;) {
		if (copywindows)
			s = copywindows(s);
		if (s.clauses == 0)
			break;
		s = copyclause(s);
	}
	outpos = s.out;
	if (argc < 2 || strcmp(argv[1], "-n") != 0)
		putstr("%\n0\n");
	outclose();
	return 0;
}
