// The three operations of one SIMD implementation and the bit helpers it
// takes, out of line, for the classes test; compiled once for each
// implementation, as windows.cpp is.
#include CLAUSE_SIMD_HEADER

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

int popcountbits(uint64_t x)
{
	return popcount64(x);
}

uint64_t belowbits(unsigned n)
{
	return below(n);
}

uint64_t dropbitsof(uint64_t x, int n)
{
	return dropbits(x, n);
}

uint64_t depositbits(uint64_t x, uint64_t mask)
{
	return deposit(x, mask);
}

}
