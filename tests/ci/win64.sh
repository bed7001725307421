#!/usr/bin/env bash
# Cross-builds the programs for Windows x86-64 with Debian's mingw-w64
# compiler and runs the Windows test list (tests/win64.cmake) under wine,
# beside the release build of the Linux ones, whose test helpers it uses and
# with whose programs it compares. Then says, by SIMD implementation, which
# passed, which were skipped because this processor cannot run them, and
# which failed; a run in which every implementation was skipped fails. The
# wineserver of the tests is stopped at the end, whatever happened.
#
#   tests/ci/win64.sh
#
# Needs g++-mingw-w64-x86-64, wine and wine64 (and what ./build.sh test
# installs). Where the machine cannot run wine so, it says so and ends with
# status 77.
set -euo pipefail
cd "$(dirname "$0")/../.."
for pair in x86_64-w64-mingw32-g++:g++-mingw-w64-x86-64 wine:wine /usr/lib/wine/wine64:wine64; do
	if ! command -v "${pair%%:*}" >/dev/null; then
		echo "missing tool: ${pair%%:*} (Debian package ${pair#*:})"
		exit 1
	fi
done
# Where wine cannot start as the tests start it (setarch -R refused), the
# whole part is skipped (status 77), and says why, before anything is built.
sh tests/helpers/winehere.sh "windows under wine" true || exit
b=build/win64
log=$(mktemp)
trap 'sh tests/helpers/wine.sh stop "$PWD/$b/wine"; rm -f "$log"' EXIT

tests/ci/release.sh
# BUILD_TESTING is set, since the zip's recipe, which may have configured
# this tree before, turns it off; a tree without tests fails, not passes.
# CLAUSE_WINE_INPUTS and CLAUSE_WINE_BOUNDARY in the environment size the
# run (tests/win64.cmake); where they are unset, the defaults hold.
# CI_BOUNDARY_PART makes the boundary rows fewer as in tests/ci/suite.sh.
sizes=()
for var in CLAUSE_WINE_INPUTS CLAUSE_WINE_BOUNDARY; do
	if [ -n "${!var:-}" ]; then sizes+=("-D$var=${!var}"); else sizes+=("-U$var"); fi
done
cmake -S . -B "$b" --toolchain cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release \
	-DBUILD_TESTING=ON -DCLAUSE_LINUX_BUILD=build/release "${sizes[@]}" >/dev/null
cmake --build "$b" -j"$(nproc)" >/dev/null
# shellcheck source=tests/lib/bysimd.sh
. tests/lib/bysimd.sh
boundaryskip
status=0
ctest --test-dir "$b" -j"$(nproc)" --output-on-failure --no-tests=error "${skip[@]}" |
	tee "$log" || status=$?
bysimd "$log" build/release/tests/simd
echo "windows under wine: passed: ${passed[*]:--}; skipped: ${skipped[*]:--}; failed: ${failed[*]:--} ($SECONDS s in all)"
if [ ${#passed[@]} = 0 ]; then
	echo "windows under wine: no implementation ran"
	status=1
fi
[ "$status" = 0 ] && [ ${#failed[@]} = 0 ]
