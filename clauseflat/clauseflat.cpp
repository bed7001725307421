// clauseflat: DIMACS CNF on standard input, one clause per line on standard
// output, each literal followed by a space, then a "%" line and a "0" line
// unless the first argument is "-n".
#include <string.h>

#include "getint.h"
#include "io.h"
#include "dispatch.h"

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

// The terminating 0 becomes the line end. A literal that the fast loop
// does not take is read the plain way, and the fast loop goes on after it.
static void copyclause()
{
	bool zero;

	do
		copylits_fast(INT64_MAX, &zero);
	while (!zero && copylit_plain());
	putbyte('\n');
}

// The window code of each SIMD implementation (windows.cpp), and the
// plain code's, which takes nothing and leaves it all to the loop below.
typedef int64_t windows(int64_t max);
static int64_t nowindows(int64_t)
{
	return 0;
}

SIMD_TABLE(bysimd, windows, copywindows, nowindows);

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
	while (clauses > 0) {
		clauses -= copywindows(clauses);
		if (clauses > 0) {
			copyclause();
			clauses--;
		}
	}
	if (argc < 2 || strcmp(argv[1], "-n") != 0)
		putstr("%\n0\n");
	outflush();
	return 0;
}
