// clausewrap: a counted clause list on standard input (the variable count,
// the clause count, then each clause as its literal count and its literals)
// as a DIMACS CNF problem on standard output.

#include "getint.h"
#include "io.h"
#include "dispatch.h"

static int64_t getcount()
{
	int64_t n = getint64();
	if (n < 0)
		badinput();
	return n;
}

// Copies n literals and "0\n". A literal of 0 would end the clause early in
// DIMACS and hand a solver a different problem, so it is malformed here.
static void copyclause(int64_t n)
{
	bool zero;

	// A literal that the fast loop does not take is read the plain way,
	// and the fast loop goes on after it.
	int64_t i = copylits_fast(n, &zero);
	while (!zero && i < n) {
		if (!copylit_plain())
			badinput();
		i += 1 + copylits_fast(n - i - 1, &zero);
	}
	if (zero)
		badinput();
	putstr("0\n");
}

// The window code of each SIMD implementation (windows.cpp), and the
// plain code's, which takes nothing and leaves it all to the loop below.
typedef int64_t windows(int64_t max, int &left, bool &open);
static int64_t nowindows(int64_t, int &, bool &)
{
	return 0;
}

SIMD_TABLE(bysimd, windows, copywindows, nowindows);

int main()
{
	ioinit();
	windows *copywindows = bysimd[simdchosen()];
	int64_t vars = getcount();
	int64_t clauses = getcount();
	putstr("p cnf ");
	putint(vars);
	putbyte(' ');
	putint(clauses);
	putbyte('\n');
	// The windows may stop inside a clause they began (open), with left
	// of its literals still to come; the plain path finishes it.
	int left = 0;
	bool open = false;
	while (clauses > 0 || open) {
		clauses -= copywindows(clauses, left, open);
		int64_t n;
		if (open) {
			n = left;
			left = 0;
			open = false;
		} else if (clauses > 0) {
			n = getcount();
			clauses--;
		} else {
			break;
		}
		copyclause(n);
	}
	outflush();
	return 0;
}
