#!/usr/bin/env bash
# Cross-builds the programs for other processors with Debian's cross
# compilers and runs the whole test suite under qemu-user: aarch64 with
# the NEON path and with none, and s390x (big-endian), where the programs
# go number by number. Each build must pick the path named for it.
#
#   tests/cross.sh [CPU:PATH:WANT...]   (default: the three above)
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(aarch64:auto:neon aarch64:none:none s390x:auto:none)
passed=() failed=()

for b in "${builds[@]}"; do
	IFS=: read -r cpu simd want <<<"$b"
	dir=build/cross-$cpu-$simd
	cmake -S . -B "$dir" --toolchain "cmake/$cpu.cmake" -DCMAKE_BUILD_TYPE=Release \
		-DCLAUSE_SIMD="$simd" >/dev/null
	cmake --build "$dir" -j"$(nproc)" >/dev/null
	got=$("$dir/run/paths" | sed -n 's/^chosen //p')
	echo "cross $cpu, CLAUSE_SIMD=$simd: the programs take the $got path"
	if [ "$got" = "$want" ] && ctest --test-dir "$dir" -j"$(nproc)" --output-on-failure; then
		passed+=("$cpu/$simd")
	else
		[ "$got" = "$want" ] || echo "cross $cpu, CLAUSE_SIMD=$simd: want the $want path"
		failed+=("$cpu/$simd")
	fi
done
echo "cross builds under qemu: passed: ${passed[*]:--}; failed: ${failed[*]:--}"
[ ${#failed[@]} = 0 ]
