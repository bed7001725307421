// The number reader of the plain stdio filters in this folder: getchar and
// ungetc, with the same rules as the real reader.
#ifndef STDIOINT_H
#define STDIOINT_H

#include <stdio.h>
#include <stdlib.h>

static inline int getint()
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

#endif
