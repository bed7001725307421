// Fuzzes clausewrap on every SIMD implementation.
#include <stdio.h>
#include <string>

#include "harness.h"

int clausewrap_main();

static int wrapmain(int, char **)
{
	return clausewrap_main();
}

// Clause lines: literals, then "0\n". Counts them.
static bool clauselines(const std::string &s, size_t i, long long *count)
{
	*count = 0;
	while (i < s.size())
		if (s.compare(i, 2, "0\n") == 0) {
			i += 2;
			++*count;
		} else if (!literal(s, i)) {
			return false;
		}
	return true;
}

static void one(int simd, const uint8_t *data, size_t size, const result &want)
{
	char name[] = "clausewrap";
	char *argv[] = {name, nullptr};
	result got = run(simd, wrapmain, 1, argv, data, size);

	expect(got.status == 0 || got.status == 255, "status", got, want);
	expect(got.status == 0 ? got.err.empty() : got.err == "Bad input\n", "stderr", got, want);
	long long vars = 0, clauses = 0, lines = 0;
	int used = 0;
	bool header = sscanf(got.out.c_str(), "p cnf %lld %lld\n%n", &vars, &clauses, &used) == 2 && used > 0;
	expect(got.out.empty() ? got.status == 255 : header, "problem line", got, want);
	if (header) {
		expect(clauselines(got.out, used, &lines), "shape of the clause lines", got, want);
		expect(got.status != 0 || lines == clauses, "number of clauses", got, want);
	}
	expect(got.status == want.status && got.err == want.err && got.out == want.out,
	       "differs from the model", got, want);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	result want = model_clausewrap(data, size);
	for (int simd = 0; simd < SIMD_COUNT; simd++)
		if (simdruns(simd))
			one(simd, data, size, want);
	return 0;
}
