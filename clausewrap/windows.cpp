// clausewrap's window path (see window.h), compiled once for each
// instruction set.
#include "simd.h"
#include "window.h"

namespace CLAUSE_ISA {

// The literal count that starts at bit c, if the window reads it: digits,
// perhaps after a "+" (window_open() has checked the digits).
static inline bool countat(const unsigned char *p, const window *w, unsigned c,
                           int *n)
{
	unsigned end = window_blank_after(w, c);
	if (p[c] == '-')
		return false;
	c += p[c] == '+';
	int v = 0;
	for (; c < end; c++)
		v = v * 10 + (p[c] - '0');
	*n = v;
	return true;
}

// Whether the numbers at the bits of counts are all the same digits as the
// one at bit c, which has len of them (and no sign).
static inline bool samecounts(const window *w, uint64_t counts, unsigned c,
                              unsigned len)
{
	if (((w->space >> len) & counts) != counts)
		return false;
	for (unsigned i = 0; i < len; i++) {
		if (((w->digit >> i) & counts) != counts)
			return false;
		for (int j = 0; j < 4; j++) {
			uint64_t want = (w->value[j] >> (c + i) & 1) ? counts : 0;
			if (((w->value[j] >> i) & counts) != want)
				return false;
		}
	}
	return true;
}

// For each number of literals k from 0 to 63: a bit for every (k + 1)-th
// number, where the counts of clauses of k literals each stand.
struct periods {
	uint64_t of[64];
	constexpr periods() : of()
	{
		for (int k = 0; k < 64; k++)
			for (int i = 0; i < 64; i += k + 1)
				of[k] |= 1ull << i;
	}
};

// Finds the literal counts among the numbers of the window, which starts
// with the left literals still to come of the open clause: each count says
// how many literals follow it. Returns how many counts it found, at most
// max, with their first bytes in *counts, and cuts the window before a
// count it does not read. Where the clauses start depends on the counts'
// values; first it tries whether all counts in the window are the same as
// the first one, as in problems whose clauses all have the same length,
// then it goes from count to count.
static inline int findcounts(const unsigned char *p, window *w, int max,
                             int &left, uint64_t *counts)
{
	uint64_t rest = w->starts;
	int more = popcount64(rest), n = 0, k;

	*counts = 0;
#ifdef __BMI2__
	if (left < more) {
		unsigned c = nthbit(rest, left + 1);
		unsigned len = window_blank_after(w, c) - c;
		if (p[c] != '+' && p[c] != '-' && countat(p, w, c, &k)) {
			static constexpr periods period;
			uint64_t all = _pdep_u64(k < 64 ? period.of[k] << left : 1ull << left, rest);
			n = popcount64(all);
			if (n <= max && samecounts(w, all, c, len)) {
				unsigned last = 63 - __builtin_clzll(all);
				left = k - popcount64(rest & ~below(last + 1));
				*counts = all;
				return n;
			}
			n = 0;
		}
	}
#endif
	while (left < more) {
		rest = dropbits(rest, left);
		more -= left + 1;
		unsigned c = __builtin_ctzll(rest);
		if (n == max || !countat(p, w, c, &k)) {
			left = 0;
			window_cut(w, c);
			return n;
		}
		*counts |= 1ull << c;
		rest &= rest - 1;
		left = k;
		n++;
	}
	left -= more;
	return n;
}

// Converts the clauses at the read position a window at a time, while the
// windows take them, and returns how many literal counts it read, at most
// max. left is the number of literals still to come of the open clause
// (open is true when a clause has been started whose "0\n" is not written
// yet); both are carried from window to window and back to the plain path.
// In a window the literals are copied, each with the first blank after it,
// and every literal count that follows a clause becomes that clause's
// "0\n": its first byte the "0", its blank the line end, the rest dropped.
// A literal count that follows no open clause is dropped whole.
int copywindows(int max, int &left, bool &open)
{
	const unsigned char *in = inpos;
	unsigned char *out = outpos;
	int done = 0, l = left;
	bool o = open;
	window w;

	while (window_ready(in, out) && window_open(classify(in), &w)) {
		int nl = l;
		uint64_t counts;
		int n = findcounts(in, &w, max - done, nl, &counts);
		uint64_t countbytes = window_numbers(&w, counts);
		// A literal 0 is left to the plain path, which reports it.
		if (w.end == 0 || (w.zeros & ~countbytes))
			break;
		uint64_t closing = o ? counts : counts & (counts - 1);
		uint64_t lineends = window_numbers(&w, closing) & w.space;
		uint64_t keep = ((w.digit | w.minus | window_endblanks(&w)) & ~countbytes) |
		                closing | lineends;
		out = emit(out, in, keep & w.take, lineends, closing);
		in += w.end;
		l = nl;
		o = o || counts;
		done += n;
	}
	inpos = in;
	outpos = out;
	left = l;
	open = o;
	return done;
}

}
