// clausewrap: a counted clause list on standard input (the variable count,
// the clause count, then each clause as its literal count and its literals)
// as a DIMACS CNF problem on standard output.
#include <stdint.h>
#include <string.h>

#include "getint.h"
#include "io.h"
#include "window.h"

static int getcount()
{
	int n = getint();
	if (n < 0)
		badinput();
	return n;
}

// Copies n literals and "0\n". A literal of 0 would end the clause early in
// DIMACS and hand a solver a different problem, so it is malformed here.
static void copyclause(int n)
{
	for (int i = 1; i <= n; i++)
		if (!copylit())
			badinput();
	putstr("0\n");
}

// One window: literal counts are dropped, literals copied with their
// blanks, and "0\n" written where a clause is complete. Runs of blanks are
// fine where nothing is copied (around the counts, as at CR LF line ends);
// inside a clause's literals they leave the rest to copyclause(). left
// carries the literals still to come of the current clause from window to
// window, -1 when the next number is a literal count. Returns how many
// clauses it completed, up to max, or -1 when the window is not taken.
static int copywindow(const unsigned char *&in, unsigned char *&out, int max,
                      int &left)
{
	window w;

	if (!window_room(out) || !window_open(in, &w))
		return -1;
	uint64_t starts = window_starts(&w);
	uint64_t zeros = window_zeros(&w);
	uint64_t runs = window_runs(&w);
	unsigned end = 0;	// the blank after the last number taken
	int done = 0;

	while (starts) {
		unsigned c = __builtin_ctzll(starts);
		if (left < 0) {
			// One or two digits; a sign or a longer count is left
			// to copyclause().
			if (done == max || !((w.digit >> c) & 1))
				break;
			int n = w.text[c] - '0';
			if ((w.digit >> (c + 1)) & 1) {
				if ((w.digit >> (c + 2)) & 1)
					break;
				n = n * 10 + (w.text[c + 1] - '0');
			}
			left = n;
			starts &= starts - 1;
			end = window_blank_after(&w, c);
		} else {
			// As many literals of the clause as the window holds.
			uint64_t rest = starts;
			int k = 0;
			for (; k < left && rest; k++)
				rest &= rest - 1;
			uint64_t mine = starts & ~rest;
			if (mine & zeros)
				break;	// copyclause() reports the literal 0
			unsigned blank = window_blank_after(&w, 63 - __builtin_clzll(mine));
			if (runs && (runs & ((2ull << blank) - 1) & ~((1ull << c) - 1)))
				break;
			out = window_copy(out, &w, c, blank + 1);
			left -= k;
			starts = rest;
			end = blank;
		}
		if (left == 0) {
			memcpy(out, "0\n", 2);
			out += 2;
			left = -1;
			done++;
		}
	}
	if (end == 0)
		return -1;
	in += end;
	return done;
}

// Copies up to max clauses a window at a time and returns how many it
// completed; left is as for copywindow().
static int copywindows(int max, int &left)
{
	const unsigned char *in = inpos;
	unsigned char *out = outpos;
	int done = 0, n, l = left;

	while ((n = copywindow(in, out, max - done, l)) >= 0)
		done += n;
	inpos = in;
	outpos = out;
	left = l;
	return done;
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
	int left = -1;
	while (clauses > 0) {
		clauses -= copywindows(clauses, left);
		if (clauses > 0) {
			copyclause(left >= 0 ? left : getcount());
			left = -1;
			clauses--;
		}
	}
	outflush();
	return 0;
}
