// The three operations of one SIMD implementation, out of line, for the
// classes test; compiled once for each implementation, as windows.cpp is.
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

}
