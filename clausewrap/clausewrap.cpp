// clausewrap: a counted clause list on standard input (the variable count,
// the clause count, then each clause as its literal count and its literals)
// as a DIMACS CNF problem on standard output.
#include "getint.h"
#include "io.h"

static int getcount()
{
	int n = getint();
	if (n < 0)
		badinput();
	return n;
}

static void putstr(const char *s)
{
	while (*s)
		putbyte(*s++);
}

// A literal of 0 would end the clause early in DIMACS and hand a solver a
// different problem, so it is malformed here.
static void copyclause()
{
	int n = getcount();

	for (int i = 1; i <= n; i++) {
		int lit = getint();
		if (lit == 0)
			badinput();
		putint(lit);
		putbyte(' ');
	}
	putstr("0\n");
}

int main()
{
	ioinit();
	int vars = getcount();
	int clauses = getcount();
	putstr("p cnf ");
	putint(vars);
	putbyte(' ');
	putint(clauses);
	putbyte('\n');
	for (int i = 1; i <= clauses; i++)
		copyclause();
	outflush();
	return 0;
}
