// What each SIMD implementation can do, in one table: the constants that
// its own file in simd/ and the bit helpers it takes (bits/) define, and
// the way clausewrap places the guessed counts of a window that follows
// from them (clausewrap/counts.h). The table does not set them; the window
// code checks them against it as it is compiled for each implementation
// (window.h), so that a constant changed in one header, or an
// implementation added without its row, stops the build with the column
// that differs. The simd-lists test checks that the table names just the
// implementations of cmake/simd.cmake.
//
//   blockwise        the long stretches go by blocks at a fixed stride
//   bytecodes        the blocks' masks are lookups of byte codes
//                    (CLAUSE_SIMD_BYTECODES)
//   gathers          the first digits of a block's numbers are gathered
//                    into one register, for clausewrap's walk without a
//                    branch (CLAUSE_SIMD_GATHERS)
//   cheap_equalto    one compare of 64 bytes costs less than moving a
//                    mask by one and reading a byte
//   fast_popcount    popcount64() is one instruction
//   fast_deposit     deposit() is cheap enough to try on every window
//   onestep_deposit  deposit() is one instruction, cheap enough for every
//                    count of clausewrap's blocks
//   placement        how clausewrap finds a window's guessed counts:
//                    deposit (fast_deposit), ranks (fast_popcount alone)
//                    or walk (neither)
#ifndef CLAUSE_ABILITIES_H
#define CLAUSE_ABILITIES_H

struct abilities {
	const char *name;
	bool blockwise, bytecodes, gathers, cheap_equalto, fast_popcount, fast_deposit, onestep_deposit;
	const char *placement;
};

// clang-format off
static constexpr abilities abilities_table[] = {
	// name        blockwise bytecodes gathers cheap_equalto fast_popcount fast_deposit onestep_deposit placement
	{"avx512",     true,     true,     true,   true,         true,         true,        true,           "deposit"},
	{"avx2",       true,     false,    false,  false,        true,         true,        true,           "deposit"},
	{"avx2nopdep", true,     false,    false,  false,        true,         false,       false,          "ranks"},
	{"sse2",       false,    false,    false,  false,        false,        false,       false,          "walk"},
	{"neon",       true,     false,    false,  false,        true,         true,        false,          "deposit"},
	{"swar",       false,    false,    false,  false,        false,        false,       false,          "walk"},
};
// clang-format on

static constexpr bool abilities_same(const char *a, const char *b)
{
	while (*a && *a == *b)
		a++, b++;
	return *a == *b;
}

// The row of the implementation called name; one with no name where the
// table has none.
static constexpr abilities abilities_of(const char *name)
{
	for (const abilities &a : abilities_table)
		if (abilities_same(a.name, name))
			return a;
	return {nullptr, false, false, false, false, false, false, false, nullptr};
}

// The placement that the bit helpers' constants give.
static constexpr const char *abilities_placement(bool fast_deposit, bool fast_popcount)
{
	return fast_deposit ? "deposit" : fast_popcount ? "ranks" : "walk";
}

#endif
