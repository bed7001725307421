#!/usr/bin/env bash
# Builds the programs once for each window path (CLAUSE_SIMD=none, sse2,
# avx2, avx512) and runs the whole test suite against each build. A path
# that this processor cannot run is reported as skipped, by name.
#
#   tests/everypath.sh [PATH...]
set -euo pipefail
cd "$(dirname "$0")/.."
paths=("$@")
[ ${#paths[@]} -gt 0 ] || paths=(none sse2 avx2 avx512)
passed=() skipped=() failed=()

for p in "${paths[@]}"; do
	b=build/path-$p
	cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DCLAUSE_SIMD="$p" >/dev/null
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
echo "every path: passed: ${passed[*]:--}; skipped: ${skipped[*]:--}; failed: ${failed[*]:--}"
[ ${#failed[@]} = 0 ]
