// clauseflat: DIMACS CNF on standard input, one clause per line on standard
// output, each literal followed by a space, then a "%" line and a "0" line
// unless the first argument is "-n".
#include <string.h>

#include "getint.h"
#include "io.h"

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

// The terminating 0 becomes the line end.
static void copyclause()
{
	int lit;

	while ((lit = getint()) != 0) {
		putint(lit);
		putbyte(' ');
	}
	putbyte('\n');
}

int main(int argc, char **argv)
{
	ioinit();
	findproblem();
	if (!cnfword())
		badinput();
	(void)getint();	// the variable count: any integer, never used
	int clauses = getint();
	if (clauses < 0)
		badinput();
	for (int i = 1; i <= clauses; i++)
		copyclause();
	if (argc < 2 || strcmp(argv[1], "-n") != 0) {
		putbyte('%');
		putbyte('\n');
		putbyte('0');
		putbyte('\n');
	}
	outflush();
	return 0;
}
