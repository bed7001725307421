// clauseflat: DIMACS CNF on standard input, one clause per line on standard
// output, each literal followed by a space, then a "%" line and a "0" line
// unless the first argument is "-n".
#include <stdint.h>
#include <string.h>

#include "getint.h"
#include "io.h"
#include "window.h"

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
	while (copylit())
		;
	putbyte('\n');
}

static int bitcount(uint64_t bits)
{
	int n = 0;
	for (; bits; bits &= bits - 1)
		n++;
	return n;
}

// One window: each number is copied with the blank after it, except that a
// 0 and the blanks after it become the line end, so the runs of blanks
// there (CR LF line ends, lines that start with a blank) cost nothing; runs
// anywhere else leave the window to copyclause(). Returns how many clauses
// it ended, fewer than max, or -1 when the window is not taken. atclause
// says that the input stands between two clauses, where blanks before the
// next number can be passed over as the plain path passes over them, so
// that the window starts with a single blank; it is set for the next one.
static int copywindow(const unsigned char *&in, unsigned char *&out, int max,
                      bool &atclause)
{
	window w;

	if (atclause)
		while (inend - in > 1 && isspace_(in[0]) && isspace_(in[1]))
			in++;
	if (!window_room(out) || !window_open(in, &w))
		return -1;
	uint64_t runs = window_runs(&w);
	if (runs) {
		uint64_t after0 = (window_zerodigits(&w) << 1) & w.space;
		if (runs & ~window_runs_from(&w, after0))
			return -1;
	}
	uint64_t zeros = window_zeros(&w);
	// A window that ends the last clause would copy what follows it, so
	// the last clause is left to copyclause(). A window holds at most 32
	// numbers, so only the last windows need to count.
	if (max <= WINDOW / 2 && bitcount(zeros) >= max)
		return -1;
	int ended = 0;
	unsigned from = 1;	// byte 0 is the blank already written
	for (; zeros; zeros &= zeros - 1, ended++) {
		unsigned z = __builtin_ctzll(zeros);
		out = window_copy(out, &w, from, z);
		*out++ = '\n';
		from = window_skip_blanks(&w, window_blank_after(&w, z));
	}
	out = window_copy(out, &w, from, w.last + 1);
	in += w.last;
	atclause = from == w.last + 1;
	return ended;
}

// Copies up to max clauses a window at a time and returns how many it
// ended; it may stop inside a clause, which copyclause() then finishes.
static int copywindows(int max)
{
	const unsigned char *in = inpos;
	unsigned char *out = outpos;
	bool atclause = true;	// after the counts or a clause's 0
	int done = 0, n;

	while ((n = copywindow(in, out, max - done, atclause)) >= 0)
		done += n;
	inpos = in;
	outpos = out;
	return done;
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
