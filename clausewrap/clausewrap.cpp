// clausewrap: a counted clause list on standard input (the variable count,
// the clause count, then each clause as its literal count and its literals)
// as a DIMACS CNF problem on standard output.

#include "getint.h"
#include "io.h"
#include "dispatch.h"
#include "state.h"

static int64_t getcount()
{
	int64_t n = getint64();
	if (n < 0)
		badinput();
	return n;
}

// The plain step: the rest of the open clause, or the next clause whole,
// its literals and "0\n". A literal that the fast loop does not take is
// read the plain way, and the fast loop goes on after it. A literal of 0
// would end the clause early in DIMACS and hand a solver a different
// problem, so it is malformed here.
static wrapstate copyclause(wrapstate s)
{
	inpos = s.in;
	outpos = s.out;
	// The count in a local: the compiler keeps it in a register, where a
	// store to the output might change s.
	int64_t n = s.left;
	if (!s.open) {
		n = getcount();
		s.clauses--;
	}
	litrun r = copylits_fast(n);
	while (!r.zero && r.copied < n) {
		n -= r.copied;
		if (copylit_plain().zero)
			badinput();
		r = copylits_fast(--n);
	}
	if (r.zero)
		badinput();
	putstr("0\n");
	return {inpos, outpos, s.clauses, 0, false};
}

// The window code of each SIMD implementation (windows.cpp); the plain
// code has none, and leaves it all to the plain step.
typedef wrapstate windows(wrapstate s);
SIMD_TABLE(bysimd, windows, copywindows, nullptr);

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
	wrapstate s = {inpos, outpos, clauses, 0, false};
	for (;;) {
		if (copywindows)
			s = copywindows(s);
		if (!s.open && s.clauses == 0)
			break;
		s = copyclause(s);
	}
	outpos = s.out;
	outclose();
	return 0;
}
