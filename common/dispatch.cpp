#include "dispatch.h"

#include <stdlib.h>
#include <string.h>

// What the processor is asked at start: CLAUSE_CPU_HAS(FEATURE) for each
// feature of cmake/simd.cmake, and CLAUSE_CPU_IS(CONDITION) for each
// condition there, a function cpu_FEATURE() or cpu_CONDITION() here; a word
// that has none does not build.
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

#define CLAUSE_CPU_HAS(feature) cpu_##feature()
#define CLAUSE_CPU_IS(condition) cpu_##condition()

// The processor's answers to CPUID that the tests below read, once. Not the
// compiler's __builtin_cpu_supports(): the runtime of GCC 12 fills in the
// features of Intel's, AMD's and a few other vendors' processors only, and
// says no to every one on Hygon's.
struct cpuinfo {
	char vendor[12];
	unsigned family;	// base plus extended, as /proc/cpuinfo counts it
	unsigned ecx1, edx1, ebx7, ecx7;
	unsigned long long xcr0;	// the registers the system saves
};

static cpuinfo readcpu()
{
	cpuinfo cpu = {};
	unsigned a, b, c, d;

	if (!__get_cpuid(0, &a, &b, &c, &d))
		return cpu;
	memcpy(cpu.vendor, &b, 4);
	memcpy(cpu.vendor + 4, &d, 4);
	memcpy(cpu.vendor + 8, &c, 4);
	__get_cpuid(1, &a, &b, &cpu.ecx1, &cpu.edx1);
	cpu.family = a >> 8 & 15;
	if (cpu.family == 15)
		cpu.family += a >> 20 & 255;
	__get_cpuid_count(7, 0, &a, &cpu.ebx7, &cpu.ecx7, &d);
	if (cpu.ecx1 >> 27 & 1) {	// OSXSAVE: XGETBV reads what the system saves
		__asm__("xgetbv" : "=a"(a), "=d"(d) : "c"(0));
		cpu.xcr0 = (unsigned long long)d << 32 | a;
	}
	return cpu;
}

// Read at the first question (a static local would be read so too, but
// its guard would bring in the C++ runtime, which the programs otherwise
// do without).
static const cpuinfo &cpu()
{
	static cpuinfo info;
	static bool read;
	if (!read) {
		info = readcpu();
		read = true;
	}
	return info;
}

// The 256-bit registers saved (XCR0's SSE and AVX state), and for AVX-512
// the mask and 512-bit ones too.
static bool ymm()
{
	return (cpu().xcr0 & 0x06) == 0x06;
}

static bool zmm()
{
	return (cpu().xcr0 & 0xe6) == 0xe6;
}

static inline bool cpu_sse2() { return cpu().edx1 >> 26 & 1; }
static inline bool cpu_popcnt() { return cpu().ecx1 >> 23 & 1; }
static inline bool cpu_bmi() { return cpu().ebx7 >> 3 & 1; }
static inline bool cpu_bmi2() { return cpu().ebx7 >> 8 & 1; }
static inline bool cpu_avx2() { return (cpu().ebx7 >> 5 & 1) && ymm(); }
static inline bool cpu_avx512f() { return (cpu().ebx7 >> 16 & 1) && zmm(); }
static inline bool cpu_avx512bw() { return (cpu().ebx7 >> 30 & 1) && zmm(); }
static inline bool cpu_avx512vbmi() { return (cpu().ecx7 >> 1 & 1) && zmm(); }
static inline bool cpu_avx512vbmi2() { return (cpu().ecx7 >> 6 & 1) && zmm(); }
static inline bool cpu_avx512bitalg() { return (cpu().ecx7 >> 12 & 1) && zmm(); }

// Whether PDEP and PEXT are fast. AMD's families 15h (Excavator) and 17h
// (Zen to Zen 2) and Hygon's 18h (a Zen) microcode them, at tens of cycles
// and more the more bits the mask has; Intel and AMD from family 19h (Zen
// 3) on take about three.
static inline bool cpu_fastpdep()
{
	if (memcmp(cpu().vendor, "AuthenticAMD", 12) == 0)
		return cpu().family != 0x15 && cpu().family != 0x17;
	if (memcmp(cpu().vendor, "HygonGenuine", 12) == 0)
		return cpu().family != 0x18;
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
