// Standard input and output of both filters: one fixed buffer each, moved
// with read(2) and write(2), and the two ways a run can fail.
#ifndef CLAUSE_IO_H
#define CLAUSE_IO_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "buffers.h"
#include "digits.h"

void ioinit();
void putint(int64_t v);	// a literal or a count
[[noreturn]] void badinput();
[[noreturn]] void quit(int status);

// The byte at inend (buffers.h) stops every scan of blanks or digits.
static_assert(!isspace_(0) && !isdigit_(0), "the byte after the input ends a number");

// The next input byte, left unread; EOF at the end of input.
inline int inpeek()
{
	if (inpos == inend && !refill())
		return EOF;
	return *inpos;
}

inline int inbyte()
{
	int c = inpeek();
	if (c != EOF)
		inpos++;
	return c;
}

// Makes room for n more output bytes at outpos.
inline void outroom(size_t n)
{
	if ((size_t)(outpos - outbuf) + n > OUTSIZE)
		outflush();
}

inline void putbyte(int c)
{
	outroom(1);
	*outpos++ = (unsigned char)c;
}

// A short string: the system's own texts.
inline void putstr(const char *s)
{
	size_t n = strlen(s);
	outroom(n);
	memcpy(outpos, s, n);
	outpos += n;
}

#endif
