#!/bin/sh
# Runs a test with the programs on one SIMD implementation (CLAUSE_SIMD),
# after checking with the simd tool that they take it. Where they do not,
# the processor's flags, read apart from the programs' own check, decide:
# when it lacks a feature that the implementation needs, says so and ends
# with status 77, which CTest reports as skipped; when it has them all, the
# programs' check is wrong and the test fails.
#
#   onsimd.sh SIMD SIMDTOOL FLAGS [FEATURE...] -- COMMAND [ARG...]
#
# FEATURE... are the instruction-set features of SIMD as cmake/simd.cmake
# lists them (gcc's option names, -mFEATURE), none for swar and the plain
# code, and the conditions it lists after IF. FLAGS is the file that lists the processor's (/proc/cpuinfo), or
# "-" where the programs run under an emulator, whose processor that file
# does not describe: there an implementation that needs no feature must
# run, and one that needs some is taken or skipped as the programs find.
usage() {
	echo "usage: onsimd.sh SIMD SIMDTOOL FLAGS [FEATURE...] -- COMMAND [ARG...]" >&2
	exit 2
}
[ $# -ge 5 ] || usage
simd=$1 tool=$2 flags=$3
shift 3
features=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
	features="$features $1"
	shift
done
[ $# -ge 2 ] || usage
shift

# cpuinfo FIELD: the value of the processor's first line FIELD in $flags.
cpuinfo() {
	sed -n "s/^$1[[:blank:]]*: *//p" "$flags" | sed q
}

# has FEATURE: whether the processor has the feature, by its flags, where
# the kernel names some features otherwise than gcc does, or meets the
# condition, by its maker and family.
has() {
	case $1 in
	fastpdep)
		# PDEP and PEXT are microcoded on AMD's families 15h and 17h and
		# Hygon's 18h (the kernel gives the family in decimal).
		case $(cpuinfo vendor_id):$(cpuinfo 'cpu family') in
		AuthenticAMD:21 | AuthenticAMD:23 | HygonGenuine:24) return 1 ;;
		*) return 0 ;;
		esac
		;;
	bmi) set -- bmi1 ;;
	lzcnt) set -- abm ;;
	sse3) set -- pni ;;
	sse4.1) set -- sse4_1 ;;
	sse4.2) set -- sse4_2 ;;
	pclmul) set -- pclmulqdq ;;
	sha) set -- sha_ni ;;
	avx512vbmi2 | avx512vnni | avx512bitalg | avx512vpopcntdq | avx512bf16 | avx512fp16)
		set -- "avx512_${1#avx512}" ;;
	esac
	case " $cpuflags " in
	*" $1 "*) return 0 ;;
	*) return 1 ;;
	esac
}

out=$(CLAUSE_SIMD=$simd "$tool") || {
	echo "simd $simd: the simd tool failed"
	exit 1
}
got=$(printf '%s\n' "$out" | sed -n 's/^chosen //p')
if [ "$got" != "$simd" ]; then
	taken="the programs take ${got:-nothing}"
	if [ -z "$features" ]; then
		echo "simd $simd: FAIL: it needs no feature of the processor, but $taken"
		exit 1
	fi
	if [ "$flags" = - ]; then
		echo "simd $simd: skipped, the emulated processor cannot run it ($taken)"
		exit 77
	fi
	if [ ! -r "$flags" ]; then
		echo "simd $simd: FAIL: $taken, and $flags cannot be read to see whether this processor has$features"
		exit 1
	fi
	cpuflags=$(cpuinfo flags)
	[ -n "$cpuflags" ] || cpuflags=$(cpuinfo Features)
	lacks=
	for f in $features; do
		has "$f" || lacks="$lacks $f"
	done
	if [ -z "$lacks" ]; then
		echo "simd $simd: FAIL: this processor has$features (by $flags), but $taken"
		exit 1
	fi
	echo "simd $simd: skipped, this processor lacks$lacks (by $flags); $taken"
	exit 77
fi
CLAUSE_SIMD=$simd exec "$@"
