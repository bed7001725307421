// The plain stdio way of doing clausewrap's job, kept as a yardstick for the
// benchmark: getchar, ungetc and printf, nothing else.
#include <stdio.h>
#include <stdlib.h>

#include "stdioint.h"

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
