#!/bin/sh
# Runs a test with the programs on one SIMD implementation (CLAUSE_SIMD),
# after checking with the simd tool that they take it. Where they do not,
# the processor's description, read apart from the programs' own check,
# decides: when it lacks something that the implementation needs, or
# cannot be read (no /proc), says so and ends with status 77, which CTest
# reports as skipped; when it has it all, the programs' check is wrong and
# the test fails.
#
#   onsimd.sh SIMD SIMDTOOL FLAGS [FEATURE...] [IF CONDITION...] -- COMMAND [ARG...]
#
# FEATURE... and CONDITION... are what SIMD needs of the processor as its
# entry in cmake/simd.cmake lists them: instruction-set features by gcc's
# option names (-mFEATURE), and conditions by the names there; none for
# swar and the plain code. FLAGS is the file that describes the processor
# (/proc/cpuinfo), or "-" where the programs run under an emulator, whose
# processor that file does not describe: there an implementation that
# needs nothing must run, and one that needs something is taken or skipped
# as the programs find.
usage() {
	echo "usage: onsimd.sh SIMD SIMDTOOL FLAGS [FEATURE...] [IF CONDITION...] -- COMMAND [ARG...]" >&2
	exit 2
}
[ $# -ge 5 ] || usage
simd=$1 tool=$2 flags=$3
shift 3
features='' conditions='' after_if=''
while [ $# -gt 0 ] && [ "$1" != -- ]; do
	if [ "$1" = IF ]; then
		after_if=1
	elif [ -n "$after_if" ]; then
		conditions="$conditions $1"
	else
		features="$features $1"
	fi
	shift
done
[ $# -ge 2 ] || usage
shift

# cpuinfo FIELD: the value of the processor's first line FIELD in $flags.
cpuinfo() {
	sed -n "s/^$1[[:blank:]]*: *//p" "$flags" | sed q
}

# has FEATURE: whether the processor's flags hold the feature, which the
# kernel names otherwise than gcc does in a few cases.
has() {
	case $1 in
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

# meets CONDITION: whether the processor meets the condition, by its rule
# here (on the maker and the family, as the kernel writes them: the family
# in decimal); a condition with no rule fails the test.
meets() {
	case $1 in
	fastpdep)	# PDEP and PEXT microcoded: AMD 15h and 17h, Hygon 18h
		case $(cpuinfo vendor_id):$(cpuinfo 'cpu family') in
		AuthenticAMD:21 | AuthenticAMD:23 | HygonGenuine:24) return 1 ;;
		*) return 0 ;;
		esac
		;;
	*)
		echo "simd $simd: FAIL: onsimd.sh has no rule for the condition $1"
		exit 1
		;;
	esac
}

out=$(CLAUSE_SIMD=$simd "$tool") || {
	echo "simd $simd: the simd tool failed"
	exit 1
}
got=$(printf '%s\n' "$out" | sed -n 's/^chosen //p')
if [ "$got" != "$simd" ]; then
	taken="the programs take ${got:-nothing}"
	needs="$features${conditions:+ IF$conditions}"
	needs=${needs# }
	if [ -z "$needs" ]; then
		echo "simd $simd: FAIL: it needs nothing of the processor, but $taken"
		exit 1
	fi
	if [ "$flags" = - ]; then
		echo "simd $simd: skipped, the emulated processor cannot run it ($taken)"
		exit 77
	fi
	# A root without /proc (a chroot, a container) cannot tell a processor
	# that lacks something from programs whose check is wrong: skipped, by
	# name, with the reason.
	if [ ! -r "$flags" ]; then
		echo "simd $simd: skipped, $taken, and $flags cannot be read to see whether this processor has what it needs: $needs"
		exit 77
	fi
	cpuflags=$(cpuinfo flags)
	[ -n "$cpuflags" ] || cpuflags=$(cpuinfo Features)
	lacks=
	for f in $features; do
		has "$f" || lacks="$lacks $f"
	done
	for c in $conditions; do
		meets "$c" || lacks="$lacks $c"
	done
	if [ -z "$lacks" ]; then
		echo "simd $simd: FAIL: this processor has all it needs ($needs, by $flags), but $taken"
		exit 1
	fi
	echo "simd $simd: skipped, this processor lacks$lacks (by $flags); $taken"
	exit 77
fi
CLAUSE_SIMD=$simd exec "$@"
