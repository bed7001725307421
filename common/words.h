// Words of 8 bytes in memory, the first byte the lowest on every
// processor. Static, since the window objects built with wider
// instructions include it too.
#ifndef CLAUSE_WORDS_H
#define CLAUSE_WORDS_H

#include <stdint.h>
#include <string.h>

static inline uint64_t load8(const unsigned char *p)
{
	uint64_t w;
	memcpy(&w, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	w = __builtin_bswap64(w);
#endif
	return w;
}

static inline void store8(unsigned char *p, uint64_t w)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	w = __builtin_bswap64(w);
#endif
	memcpy(p, &w, 8);
}

#endif
