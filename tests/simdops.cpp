// The operations of one SIMD implementation, out of line, for the classes
// and worked-window tests; compiled once for each implementation, as
// windows.cpp is.
#include CLAUSE_SIMD_HEADER
#include "window.h"

namespace CLAUSE_SIMD_NAME {

classes classifyblock(const unsigned char *p)
{
	return classify(p);
}

uint64_t equaltoblock(const unsigned char *p, unsigned char b)
{
	return equalto(p, b);
}

unsigned char *emitblock(unsigned char *out, const unsigned char *p, uint64_t keep,
                         uint64_t nl, uint64_t zr)
{
	return emit(out, p, keep, nl, zr);
}

// window_open() on the 64 bytes at p, and what the window masks are:
// take, token, starts, zeronums and window_endblanks(), in that order.
bool openblock(const unsigned char *p, unsigned *end, uint64_t masks[5])
{
	window w = {};
	bool opened = window_open(classify(p), &w);
	*end = w.end;
	masks[0] = w.take;
	masks[1] = w.token;
	masks[2] = w.starts;
	masks[3] = w.zeronums;
	masks[4] = window_endblanks(&w);
	return opened;
}

}
