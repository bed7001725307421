// The plain stdio way of doing clausewrap's job, kept as a yardstick for the
// benchmark: getchar, ungetc and printf, nothing else.
#include <stdio.h>
#include <stdlib.h>

static int getint()
{
	int c, neg = 0;
	long long v = 0;

	while ((c = getchar()) == ' ' || (c >= '\t' && c <= '\r'))
		;
	if (c == '-' || c == '+') {
		neg = c == '-';
		c = getchar();
	}
	if (c < '0' || c > '9')
		goto bad;
	for (; c >= '0' && c <= '9'; c = getchar())
		if ((v = v * 10 + (c - '0')) > 2147483648LL)
			goto bad;
	ungetc(c, stdin);
	if (v > 2147483647LL + neg)
		goto bad;
	return neg ? (int)-v : (int)v;
bad:
	fprintf(stderr, "Bad input\n");
	exit(255);
}

static int getcount()
{
	int n = getint();
	if (n < 0) {
		fprintf(stderr, "Bad input\n");
		exit(255);
	}
	return n;
}

int main()
{
	int vars = getcount();
	int clauses = getcount();
	printf("p cnf %d %d\n", vars, clauses);
	for (int i = 1; i <= clauses; i++) {
		int n = getcount();
		for (int j = 1; j <= n; j++) {
			int lit = getint();
			if (lit == 0) {
				fprintf(stderr, "Bad input\n");
				exit(255);
			}
			printf("%d ", lit);
		}
		printf("0\n");
	}
	return 0;
}
