#!/bin/sh
# Runs a test with the programs on one SIMD implementation (CLAUSE_SIMD),
# after checking with the simd tool that they take it. Where they cannot
# (this processor lacks it), says so and ends with status 77, which CTest
# reports as skipped.
#
#   onsimd.sh SIMD SIMDTOOL COMMAND [ARG...]
simd=$1 tool=$2
shift 2
got=$(CLAUSE_SIMD=$simd "$tool" | sed -n 's/^chosen //p')
if [ "$got" != "$simd" ]; then
	echo "simd $simd: skipped, this processor cannot run it (the programs take ${got:-nothing})"
	exit 77
fi
CLAUSE_SIMD=$simd exec "$@"
