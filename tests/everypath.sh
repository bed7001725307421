#!/usr/bin/env bash
# Builds the programs once for each window path (CLAUSE_SIMD=none, sse2,
# avx2, avx512) and runs the whole test suite against each build. A path
# that this processor cannot run is reported as skipped, by name. With
# --sanitize, the builds are those of the asan preset (AddressSanitizer and
# UndefinedBehaviorSanitizer), so that each path's code runs under them.
#
#   tests/everypath.sh [--sanitize] [PATH...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release suffix=
if [ "${1:-}" = --sanitize ]; then
	preset=asan suffix=-asan
	export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
	export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
	shift
fi
paths=("$@")
[ ${#paths[@]} -gt 0 ] || paths=(none sse2 avx2 avx512)
passed=() skipped=() failed=()

for p in "${paths[@]}"; do
	b=build/path-$p$suffix
	cmake --preset "$preset" -B "$b" -DCLAUSE_SIMD="$p" >/dev/null
	cmake --build "$b" -j"$(nproc)" >/dev/null
	if ! "$b/tests/paths" | grep -qx "$p built=yes runs=yes"; then
		echo "path $p: skipped, this processor cannot run it"
		skipped+=("$p")
		continue
	fi
	echo "path $p: running the tests"
	if ctest --test-dir "$b" -j"$(nproc)" --output-on-failure; then
		passed+=("$p")
	else
		failed+=("$p")
	fi
done
echo "every path${suffix:+ under the sanitizers}: passed: ${passed[*]:--}; skipped: ${skipped[*]:--}; failed: ${failed[*]:--}"
[ ${#failed[@]} = 0 ]
