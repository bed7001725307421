#include "dispatch.h"

#include <stdlib.h>
#include <string.h>

// A feature of the processor, as the compiler's run-time check names it;
// the system must also save the wider registers, which it checks too. A
// condition of cmake/simd.cmake beyond the features is the function
// cpu_CONDITION() here.
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

#define CLAUSE_CPU_HAS(feature) (__builtin_cpu_init(), __builtin_cpu_supports(feature))
#define CLAUSE_CPU_IS(condition) cpu_##condition()

// Whether PDEP and PEXT are fast. AMD's families 15h (Excavator) and 17h
// (Zen to Zen 2) and Hygon's 18h (a Zen) microcode them, at tens of cycles
// and more the more bits the mask has; Intel and AMD from family 19h (Zen
// 3) on take about three. The family is the base one plus the extended one
// where the base is 0fh, as /proc/cpuinfo's "cpu family" counts it.
static inline bool cpu_fastpdep()
{
	unsigned a, b, c, d;
	char vendor[12];

	if (!__get_cpuid(0, &a, &b, &c, &d))
		return true;
	memcpy(vendor, &b, 4);
	memcpy(vendor + 4, &d, 4);
	memcpy(vendor + 8, &c, 4);
	__get_cpuid(1, &a, &b, &c, &d);
	unsigned family = a >> 8 & 15;
	if (family == 15)
		family += a >> 20 & 255;
	if (memcmp(vendor, "AuthenticAMD", 12) == 0)
		return family != 0x15 && family != 0x17;
	if (memcmp(vendor, "HygonGenuine", 12) == 0)
		return family != 0x18;
	return true;
}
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
