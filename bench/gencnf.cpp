// gencnf: writes a seeded random 3-SAT problem, the same for the same
// arguments on every machine.
//
//   gencnf dimacs|counted|lines VARS CLAUSES SEED [LAYOUT [K|LO-HI]]
//
// dimacs:  "p cnf VARS CLAUSES" and a line "a b c 0" per clause, exactly as
//          clausewrap writes it;
// counted: the same clauses in the counted format ("3 a b c" per line);
// lines:   what clauseflat -n writes for the dimacs form ("a b c " per line).
//
// LAYOUT changes how the dimacs and counted forms are spaced and signed,
// not what they hold: plain (the default, as above), crlf (CR LF line
// ends), twoblanks (two blanks between numbers), tabs (a tab between
// numbers), plus ("+" before every positive literal), indent (two blanks
// at the start of every clause line), tiny (clauses of no literal and of
// one literal by turns, the same 4096 over and over, K aside: billions of
// clauses at the speed of the pipe). K is the number of literals in each
// clause (default 3), or LO-HI for clauses of LO to HI literals, each
// length drawn at random, as in problems of mixed lengths.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buf[1 << 20];
static size_t used;

static void writeall(const char *p, size_t size)
{
	size_t done = 0;
	while (done < size) {
		ssize_t n = write(1, p + done, size - done);
		if (n <= 0) {
			perror("gencnf: write");
			exit(1);
		}
		done += n;
	}
}

static void flush()
{
	writeall(buf, used);
	used = 0;
}

static void put(const char *s, size_t n)
{
	if (used + n > sizeof buf)
		flush();
	memcpy(buf + used, s, n);
	used += n;
}

static void putnum(long long v)
{
	char d[24];
	int n = snprintf(d, sizeof d, "%lld", v);
	put(d, n);
}

static void putlit(long v)
{
	char d[24], *p = d + sizeof d;
	unsigned long u = v < 0 ? -v : v;
	do
		*--p = '0' + u % 10;
	while (u /= 10);
	if (v < 0)
		*--p = '-';
	put(p, d + sizeof d - p);
}

static uint64_t state;

static uint64_t next()	// splitmix64
{
	uint64_t z = (state += 0x9e3779b97f4a7c15u);
	z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
	z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
	return z ^ (z >> 31);
}

// How the clauses are written.
struct shape {
	bool dimacs, counted, plus, tiny;
	long long vars;
	int k, khi;
	const char *sep, *eol, *indent;
};

static void clause(const shape &f, long long i)
{
	int n = f.tiny ? (int)(i & 1) : f.k;
	if (!f.tiny && f.khi > f.k)
		n += (int)(next() % (uint64_t)(f.khi - f.k + 1));
	put(f.indent, strlen(f.indent));
	if (f.counted) {
		putnum(n);
		if (n > 0)
			put(f.sep, strlen(f.sep));
	}
	for (int j = 0; j < n; j++) {
		uint64_t r = next();
		long v = (long)((r >> 1) % (uint64_t)f.vars) + 1;
		if (f.plus && !(r & 1))
			put("+", 1);
		putlit(r & 1 ? -v : v);
		if (f.counted && j == n - 1)
			break;
		put(f.sep, strlen(f.sep));
	}
	if (f.dimacs)
		put("0", 1);
	put(f.eol, strlen(f.eol));
}

enum { PERIOD = 4096 };

// The tiny layout's clauses after the first PERIOD, which are in buf from
// byte start: the whole period copied as often as it fits in one buffer,
// that written again and again, then the first clauses once more for the
// rest.
static void repeat(const shape &f, uint64_t seed, size_t start, long long more)
{
	static char block[sizeof buf];
	size_t len = used - start, copies = sizeof block / len;
	for (size_t c = 0; c < copies; c++)
		memcpy(block + c * len, buf + start, len);
	flush();
	long long periods = more / PERIOD;
	for (; periods >= (long long)copies; periods -= copies)
		writeall(block, copies * len);
	writeall(block, periods * len);
	state = seed;
	for (long long i = 0; i < more % PERIOD; i++)
		clause(f, i);
}

int main(int argc, char **argv)
{
	if (argc < 5 || argc > 7) {
		fprintf(stderr, "usage: gencnf dimacs|counted|lines VARS CLAUSES SEED [LAYOUT [K|LO-HI]]\n");
		return 2;
	}
	const char *form = argv[1];
	long long vars = atoll(argv[2]), clauses = atoll(argv[3]);
	uint64_t seed = strtoull(argv[4], 0, 10);
	state = seed;
	bool dimacs = !strcmp(form, "dimacs"), counted = !strcmp(form, "counted");
	const char *layout = argc > 5 ? argv[5] : "plain";
	const char *ks = argc > 6 ? argv[6] : "3";
	int k = atoi(ks), khi = k;
	if (strchr(ks, '-'))
		khi = atoi(strchr(ks, '-') + 1);
	const char *sep = " ", *eol = "\n", *indent = "";
	bool plus = false, tiny = false;
	if (!strcmp(layout, "crlf"))
		eol = "\r\n";
	else if (!strcmp(layout, "twoblanks"))
		sep = "  ";
	else if (!strcmp(layout, "tabs"))
		sep = "\t";
	else if (!strcmp(layout, "plus"))
		plus = true;
	else if (!strcmp(layout, "indent"))
		indent = "  ";
	else if (!strcmp(layout, "tiny"))
		tiny = true;
	else if (strcmp(layout, "plain"))
		vars = 0;
	if (!dimacs && !counted) {
		sep = " ";
		eol = "\n";
		indent = "";
		plus = false;
	}
	if ((!dimacs && !counted && strcmp(form, "lines")) || vars < 1 || k < 1 || khi < k) {
		fprintf(stderr, "gencnf: bad arguments\n");
		return 2;
	}

	if (dimacs)
		put("p cnf ", 6);
	if (dimacs || counted) {
		putnum(vars);
		put(" ", 1);
		putnum(clauses);
		put("\n", 1);
	}
	shape f = {dimacs, counted, plus, tiny, vars, k, khi, sep, eol, indent};
	size_t start = used;
	long long first = tiny && clauses > PERIOD ? (long long)PERIOD : clauses;
	for (long long i = 0; i < first; i++)
		clause(f, i);
	if (first < clauses)
		repeat(f, seed, start, clauses - first);
	flush();
	return 0;
}
