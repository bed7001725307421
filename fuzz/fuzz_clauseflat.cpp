// Fuzzes clauseflat with and without "-n", on every SIMD implementation.
#include <string>

#include "harness.h"

int clauseflat_main(int argc, char **argv);

// Lines of literals.
static bool lines(const std::string &s)
{
	for (size_t i = 0; i < s.size();)
		if (s[i] == '\n')
			i++;
		else if (!literal(s, i))
			return false;
	return true;
}

static void one(int simd, const uint8_t *data, size_t size, bool dropTrailer,
                const result &want)
{
	char name[] = "clauseflat", n[] = "-n";
	char *argv[] = {name, dropTrailer ? n : nullptr, nullptr};
	result got = run(simd, clauseflat_main, dropTrailer ? 2 : 1, argv, data, size);

	expect(got.status == 0 || got.status == 255, "status", got, want);
	expect(got.status == 0 ? got.err.empty() : got.err == "Bad input\n", "stderr", got, want);
	std::string body = got.out;
	if (got.status == 0 && !dropTrailer) {
		expect(body.size() >= 4 && body.compare(body.size() - 4, 4, "%\n0\n") == 0,
		       "trailer", got, want);
		body.resize(body.size() - 4);
	}
	expect(lines(body), "shape of the output", got, want);
	expect(got.status == want.status && got.err == want.err && got.out == want.out,
	       "differs from the model", got, want);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	for (bool dropTrailer : {false, true}) {
		result want = model_clauseflat(data, size, dropTrailer);
		for (int simd = 0; simd < SIMD_COUNT; simd++)
			if (simdruns(simd))
				one(simd, data, size, dropTrailer, want);
	}
	return 0;
}
