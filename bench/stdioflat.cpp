// The plain stdio way of doing clauseflat's job, kept as a yardstick for the
// benchmark: getchar, ungetc and printf, nothing else.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stdioint.h"

int main(int argc, char **argv)
{
	int c, clauses;
	char word[100];

	while ((c = getchar()) != 'p') {
		if (c == EOF)
			goto bad;
		if (c != '\n')
			while ((c = getchar()) != '\n')
				if (c == EOF)
					goto bad;
	}
	if (scanf("%99s", word) != 1 || strcmp(word, "cnf"))
		goto bad;
	getint();
	clauses = getint();
	if (clauses < 0)
		goto bad;
	for (int i = 1; i <= clauses; i++) {
		int lit;
		while ((lit = getint()) != 0)
			printf("%d ", lit);
		printf("\n");
	}
	if (argc < 2 || strcmp(argv[1], "-n"))
		printf("%%\n0\n");
	return 0;
bad:
	fprintf(stderr, "Bad input\n");
	return 255;
}
