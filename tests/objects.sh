#!/usr/bin/env bash
# The objects built with an implementation's wider instructions define no
# global symbol but that implementation's own window functions: any other
# (an out-of-line copy of an inline function, say) could be picked by the
# linker for the plain code, which would then need those instructions.
# (Sanitizer builds add DW.ref.__gxx_personality_v0, a pointer to the C++
# runtime's unwinder, and Windows builds .refptr.NAME, a pointer to the
# variable NAME: data, not code.)
#
#   objects.sh NM SIMD OBJECT [SIMD OBJECT...]
set -u
nm=$1
shift
passed=0 failed=0
while [ $# -ge 2 ]; do
	simd=$1 object=$2
	shift 2
	others=$("$nm" -C -g --defined-only "$object" | awk '{ $1 = $2 = ""; sub(/^  /, ""); print }' |
		grep -v -e "^$simd::copywindows(" -e '^DW\.ref\.__gxx_personality_v0$' -e '^\.refptr\.')
	if [ -z "$others" ] && "$nm" -C -g --defined-only "$object" | grep -q "$simd::copywindows("; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL: ${object##*/} ($simd) defines:"
		"$nm" -C -g --defined-only "$object" | sed 's/^/    /'
	fi
done
echo "objects: $passed passed, $failed failed"
[ "$failed" = 0 ] && [ "$passed" -gt 0 ]
