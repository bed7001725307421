#!/usr/bin/env bash
# Runs the release build's programs under qemu-x86_64 on processor models
# that lack features the SIMD implementations need, and checks that on each
# the programs take the implementation named for it and pass both case
# tables (the native results).
#
#   tests/cpumodels.sh [MODEL:WANT...]
#
# (qemu 7.2 cannot run "max,-bmi1" at all: the C library's AVX2 string
# functions use BMI2 instructions, which it then refuses; "max,-avx2,-bmi1"
# stands for it.)
set -euo pipefail
cd "$(dirname "$0")/.."
models=("$@")
[ ${#models[@]} -gt 0 ] || models=(qemu64:sse2 core2duo:sse2 Nehalem:sse2 max:avx2
	"max,-bmi2:sse2" "max,-popcnt:sse2" "max,-avx2:sse2" "max,-avx2,-bmi1:sse2")
b=$PWD/build/release
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=() failed=()

for m in "${models[@]}"; do
	model=${m%:*} want=${m##*:}
	for prog in clauseflat clausewrap; do
		printf '#!/bin/sh\nexec qemu-x86_64 -cpu %s %s "$@"\n' "$model" "$b/$prog" >"$tmp/$prog"
		chmod +x "$tmp/$prog"
	done
	got=$(qemu-x86_64 -cpu "$model" "$b/tests/simd" | sed -n 's/^chosen //p')
	echo "cpu $model: the programs take $got"
	if [ "$got" = "$want" ] &&
		bash tests/cli.sh "$tmp/clauseflat" tests/clauseflat.cases &&
		bash tests/cli.sh "$tmp/clausewrap" tests/clausewrap.cases; then
		passed+=("$model")
	else
		[ "$got" = "$want" ] || echo "cpu $model: want $want"
		failed+=("$model")
	fi
done
echo "cpu models under qemu: passed: ${passed[*]:--}; failed: ${failed[*]:--}"
[ ${#failed[@]} = 0 ]
