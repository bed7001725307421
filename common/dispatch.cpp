#include "dispatch.h"

#include <stdlib.h>
#include <string.h>

// A feature of the processor, as the compiler's run-time check names it;
// the system must also save the wider registers, which it checks too.
#if defined(__x86_64__) || defined(__i386__)
#define CLAUSE_CPU_HAS(feature) (__builtin_cpu_init(), __builtin_cpu_supports(feature))
#endif

#define SIMD_NAME(name, ...) #name,
#define SIMD_RUNS(name, ...)                                                 \
	if (i == k++)                                                        \
		return CLAUSE_SIMD_RUNS_##name;

const char *simdname(int i)
{
	static const char *const names[SIMD_COUNT] = {CLAUSE_SIMDS(SIMD_NAME) "none"};
	return names[i];
}

// Asks the processor only about implementation i.
bool simdruns(int i)
{
	int k = 0;

	CLAUSE_SIMDS(SIMD_RUNS)
	return i == k;	// none, the last
}

const char *simdasked()
{
	return getenv("CLAUSE_SIMD");
}

int simdchosen()
{
	const char *asked = simdasked();
	int best = -1;

	for (int i = 0; i < SIMD_COUNT; i++) {
		if (!simdruns(i))
			continue;
		if (asked && strcmp(asked, simdname(i)) == 0)
			return i;
		if (best < 0)
			best = i;
	}
	return best;
}
