#include "paths.h"

const char *pathname(path p)
{
	static const char *const names[PATH_COUNT] = {"none", "sse2", "avx2", "avx512", "neon"};
	return names[p];
}

bool pathbuilt(path p)
{
	switch (p) {
	case PATH_NONE:
		return true;
#ifdef CLAUSE_WITH_SSE2
	case PATH_SSE2:
		return true;
#endif
#ifdef CLAUSE_WITH_AVX2
	case PATH_AVX2:
		return true;
#endif
#ifdef CLAUSE_WITH_AVX512
	case PATH_AVX512:
		return true;
#endif
#ifdef CLAUSE_WITH_NEON
	case PATH_NEON:
		return true;
#endif
	default:
		return false;
	}
}

// What each path's instructions need of the processor (and of the
// system, which must save the wider registers: the compiler's test
// checks that too).
bool pathruns(path p)
{
	switch (p) {
	case PATH_NONE:
		return true;
#if defined(__x86_64__)
	case PATH_SSE2:
		return true;
	case PATH_AVX2:
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
		       __builtin_cpu_supports("popcnt");
	case PATH_AVX512:
		__builtin_cpu_init();
		return pathruns(PATH_AVX2) && __builtin_cpu_supports("avx512f") &&
		       __builtin_cpu_supports("avx512bw") &&
		       __builtin_cpu_supports("avx512vbmi2");
#endif
#if defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	case PATH_NEON:	// every AArch64 processor has it
		return true;
#endif
	default:
		return false;
	}
}

path bestpath()
{
	for (int p = PATH_COUNT - 1; p > PATH_NONE; p--)
		if (pathbuilt((path)p) && pathruns((path)p))
			return (path)p;
	return PATH_NONE;
}
