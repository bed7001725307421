#!/usr/bin/env bash
# Every kind of number and blank at every place where the readers change
# gear: across the end of the input buffer (the case is moved over the
# buffer end byte by byte) and at every offset of a 64-byte window (the
# case is preceded by clauses whose lengths step by one byte, and so is
# each number of it after the filler).
#
#   boundary.sh flat|wrap end|window PROGRAM INSIZE SKIP [PART/PARTS | NAME]
#
# The cases are the rows of the table clauseflat.boundary or
# clausewrap.boundary in tests/cases:
#   ok   'name'  'BODY'  'OUTPUT'
#   bad  'name'  'BODY'  'OUTPUT'  [+1]
# where BODY is the input after the problem line (or the counts) and OUTPUT
# what the program writes for it, printf %b strings. "ok" expects an empty
# standard error and status 0, and for clauseflat the trailer after OUTPUT;
# "bad" expects "Bad input\n" and status 255. The header announces as many
# clauses as OUTPUT shows lines (the last one perhaps unfinished), or one
# more with +1: where the clause that fails writes nothing, or the input
# ends a clause short.
#
# SKIP is the tests' skip tool, which starts a program's reads of a file
# at an offset. With PART/PARTS (0/3, 1/3, 2/3), only every PARTS-th run
# from the PART-th on is made, so that the runs can be spread over several
# tests that run at once. With NAME, only the row of that name runs, whole
# (NAME may be a shell pattern: 'sign*'); from the top of the source tree,
# on the implementation that CLAUSE_SIMD names:
#
#   CLAUSE_SIMD=sse2 tests/checks/boundary.sh flat window build/release/clauseflat \
#       262144 build/release/tests/skip 'byte above 127'
#
# where 262144 is the build's CLAUSE_INSIZE.
set -u
LC_ALL=C	# lengths and offsets in bytes
case $#:${1-}:${2-}:${6-} in
[56]:flat:end:* | [56]:flat:window:* | [56]:wrap:end:* | [56]:wrap:window:*) ;;
*)
	echo "usage: boundary.sh flat|wrap end|window PROGRAM INSIZE SKIP [PART/PARTS | NAME]" >&2
	exit 2
	;;
esac
prog=$1 mode=$2 bin=$3 insize=$4 skip=$5 share=0/1 only='*' label=
case ${6-} in
'') ;;
[0-9]/[1-9]) share=$6 label=" $6" ;;
*) only=$6 label=" '$6'" ;;
esac
part=${share%/*} parts=${share#*/}
# shellcheck source-path=SCRIPTDIR source=../lib/lib.sh
. "$(dirname "$0")/../lib/lib.sh"
scratch

# Strings that the tables use.
# shellcheck disable=SC2034
{
	long_in=$(for i in $(seq 100001 100012); do printf '%s ' "-$i"; done)
	hundred=$(seq -s ' ' 1 100)
	thousand=$(seq -s ' ' 1 1000)
	zeros70=$(printf '0%.0s' {1..70})
	letters70=$(printf 'x%.0s' {1..70})
	# Literals of 62 bytes, each with its blank: what follows starts at
	# byte 63 of the first block after the problem line's end.
	lits62='1234567 1234567 1234567 1234567 1234567 1234567 1234567 12345 '
}

# The numbers 1 to 70, each followed by a run of blanks as long as itself,
# made of all six blanks in turn (runs), and what each program writes for
# them (runs_out).
blanks=(' ' '\t' '\r' '\n' '\v' '\f')
runs='' runs_out=''
for ((r = 1; r <= 70; r++)); do
	runs+=$r
	for ((i = 0; i < r; i++)); do runs+=${blanks[(r + i) % 6]}; done
	runs_out+="$r "
done
# Seventy blanks, the six in turn; twice that, as bytes, after a body.
blanks70=''
for ((i = 0; i < 70; i++)); do blanks70+=${blanks[i % 6]}; done
printf -v tail '%b' "$blanks70$blanks70"

# The filler: clauses that stand before each unusual number (f and g in
# the input of each program, F and G in its output). Across the buffer end
# the cases are compact, so there is none. At the window offsets it is made
# anew for each step (filler STEP): first a clause that only the plain step
# reads (its count or literal has a leading zero), after which the fast
# paths start afresh, then clauses STEP bytes longer than the shortest and
# a window's worth more, so that every unusual number of a row, not only
# its first, meets every offset from where the fast paths started.
f='' F='' g='' G=''
filler() {
	local i lit=10000000
	lit=${lit:0:$1 % 8 + 1}
	[ $(($1 % 8)) = 7 ] && lit=-1000000
	f='07 0\n' F='7 \n' g='01 1\n' G='1 0\n'
	for ((i = 0; i < $1 / 8; i++)); do
		f+='-1111 0\n' F+='-1111 \n' g+='1 -1111\n' G+='-1111 0\n'
	done
	f+="$lit 0\\n" F+="$lit \\n" g+="1 $lit\\n" G+="$lit 0\\n"
	for ((i = 11; i < 19; i++)); do
		f+="-$i$i 0\\n" F+="-$i$i \\n" g+="1 -$i$i\\n" G+="-$i$i 0\\n"
	done
}

# header N: the problem line or counts; want_header N: what is written for it.
header() {
	if [ "$prog" = flat ]; then printf 'p cnf 9 %d\n' "$1"; else printf '9 %d ' "$1"; fi
}
want_header() {
	[ "$prog" = flat ] || printf 'p cnf 9 %d\n' "$1"
}

# pad P: P bytes that each program skips before its problem: a comment
# line, or blanks.
pad() {
	if [ "$prog" = flat ]; then
		[ "$1" -ge 1 ] && head -c $(($1 - 1)) /dev/zero | tr '\0' c && printf '\n'
	else
		head -c "$1" /dev/zero | tr '\0' ' '
	fi
}

# run NAME OFFSET INPUT WANT STATUS: the program reads the file INPUT from
# OFFSET on and must write WANT, $tmp/want.stderr and STATUS (when the run
# is one of this part's).
made=0
run() {
	made=$((made + 1))
	[ $(((made - 1) % parts)) = "$part" ] || return 0
	timeout 20 "$skip" "$2" "$bin" <"$3" >"$tmp/stdout" 2>"$tmp/stderr"
	compare "$prog: $1" $? "$5" "$tmp/stdout" "$4" "$tmp/stderr" "$tmp/want.stderr"
}

# at_end NAME N STATUS: the body, after the padding and a header of N
# clauses, with the buffer end falling 0, 1, 2 ... bytes into it: cutting
# the padding shorter from the front moves the body over the buffer end.
# Past the first 600 bytes of a long body, every 7th byte, which still
# meets each phase of its runs.
at_end() {
	local k hlen len=${#body}
	hlen=$(header "$2" | wc -c)
	{ pad "$insize"; header "$2"; printf '%s' "$body"; } >"$tmp/in"
	{ want_header "$2"; printf '%s' "$bodyout"; } >"$tmp/want"
	for ((k = 0; k <= len + 16; k += k < 600 ? 1 : 7)); do
		run "$1, buffer end $k bytes into it" $((hlen + k)) "$tmp/in" "$tmp/want" "$3"
	done
}

# clause LIT: a clause of the one literal LIT, and what is written for it.
clause() {
	if [ "$prog" = flat ]; then
		printf '%s 0\n' "$1" >>"$tmp/in"
		printf '%s \n' "$1" >>"$tmp/want"
	else
		printf '1 %s\n' "$1" >>"$tmp/in"
		printf '%s 0\n' "$1" >>"$tmp/want"
	fi
}

# at_window NAME N STATUS: the body after step / 8 + 1 clauses that are
# step bytes longer than the shortest, so that it starts at offset step of
# a window; step goes from 0 to 71, and the filler steps with it. Blanks
# follow the body, which the programs never read as a clause, so that a
# fast path that needs bytes after a number (blocks do, 64 and one) takes
# the body's last numbers too; input that ends a clause short still does.
at_window() {
	local i lit=10000000 plain=10000000
	[ "$prog" = flat ] || plain=1000000
	header $(($2 + step / 8 + 1)) >"$tmp/in"
	want_header $(($2 + step / 8 + 1)) >"$tmp/want"
	for ((i = 0; i < step / 8; i++)); do clause $plain; done
	lit=${lit:0:step % 8 + 1}
	[ $((step % 8)) = 7 ] && lit=-1000000
	clause "$lit"
	printf '%s' "$body$tail" >>"$tmp/in"
	printf '%s' "$bodyout" >>"$tmp/want"
	run "$1, after prefix $step" 0 "$tmp/in" "$tmp/want" "$3"
}

# row NAME BODY OUTPUT STDERR [+1]: one case of the table, run in this mode.
# Names are unique, so that each row can be run alone by its name.
declare -A names
row() {
	local lines n status=0
	if [ "$step" = 0 ] && [ -n "${names[$1]+1}" ]; then
		fail "clause$prog.boundary: two rows are named '$1'"
		return
	fi
	names[$1]=1
	# shellcheck disable=SC2254 # NAME is a pattern
	case $1 in $only) ;; *) return 0 ;; esac
	rows=$((rows + 1))
	printf -v body '%b' "$2"
	printf -v bodyout '%b' "$3"
	printf '%b' "$4" >"$tmp/want.stderr"
	lines=${bodyout//[^$'\n']/}
	n=${#lines}
	[ -z "$bodyout" ] || [ "${bodyout: -1}" = $'\n' ] || n=$((n + 1))
	case ${5:-} in
	'') ;;
	+1) n=$((n + 1)) ;;
	*)
		echo "boundary: $1: the last column is +1 or nothing, not $5" >&2
		exit 2
		;;
	esac
	[ -z "$4" ] || status=255
	if [ "$prog" = flat ] && [ -z "$4" ]; then
		bodyout+=$'%\n0\n'
	fi
	"at_$mode" "$1" "$n" "$status"
}

ok() { row "$1" "$2" "$3" ''; }
bad() { row "$1" "$2" "$3" 'Bad input\n' "${4:-}"; }

rows=0 step=0
if [ "$mode" = end ]; then
	# shellcheck source=/dev/null
	. "$(dirname "$0")/../cases/clause$prog.boundary"
else
	for ((step = 0; step < 72; step++)); do
		filler "$step"
		# shellcheck source=/dev/null
		. "$(dirname "$0")/../cases/clause$prog.boundary"
	done
fi
[ "$rows" -gt 0 ] || echo "boundary: no row of clause$prog.boundary is named $only"
summary "boundary $prog $mode$label"
