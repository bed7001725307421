// The one reader of numbers on standard input.
#ifndef CLAUSE_GETINT_H
#define CLAUSE_GETINT_H

// Skips white space and reads an optionally signed decimal integer, leaving
// the byte after its last digit unread. Ends the run with "Bad input" when
// no number stands there or its value does not fit in 32 bits.
int getint();

#endif
