#!/usr/bin/env bash
# Benchmark: builds in Release and prints, for both filters,
#  - a table by input layout and SIMD implementation: each problem
#    (~100 MB) converted by the filter on each implementation the processor
#    runs (chosen with CLAUSE_SIMD), as a share of the speed of "wc -l" on
#    the same file timed in turn with it, after the same share for a bare
#    read(2) loop (the ceiling: the filters read their input so too), and
#    beside each the same speed as a share of that loop's (%read), which
#    moves less with the host's load; then the instructions per input byte
#    of each under callgrind, for those valgrind runs (on a problem a tenth
#    the size);
#  - the instructions per byte of avx512 and avx2 counted by single steps
#    under ptrace, where the processor has AVX-512;
#  - the filter beside its peers (the plain stdio version and the awk
#    one-liners) on the canonical layout;
#  - peak memory with input through a pipe, for 1 MB and 500 MB.
# Every output is checked against the generator before it is timed.
#
#   bench/run.sh [REPS]        (default 7 runs of each, best time kept)
#
# With --versus, it times two builds of the filters against each other
# instead, and nothing else: each layout, both filters, each implementation,
# every command once a round, pinned to one core, the best and the median
# time of each build and their ratio (NEW's time over OLD's). OLD and NEW
# are build folders (the bench tools are NEW's).
#
#   bench/run.sh --versus OLD NEW [ROUNDS]   (default 9 rounds)
#
# Environment: CLAUSES (default 4200000) sets the size of the problems; with
# --versus, SIMDS (default: all that OLD runs here), LAYOUTS (keys of
# the table below, default all), PROGRAMS (flat, wrap or both, the default)
# and CPU (default: the last this script may run on) narrow it.
set -euo pipefail
old='' new=''
if [ "${1:-}" = --versus ]; then
	if [ $# -lt 3 ] || [ $# -gt 4 ]; then
		echo "usage: bench/run.sh --versus OLD NEW [ROUNDS]" >&2
		exit 2
	fi
	# Named from where the script was called, before it moves.
	old=$(realpath -e "$2") new=$(realpath -e "$3") reps=${4:-9}
else
	reps=${1:-7}
fi
cd "$(dirname "$0")/.."
vars=1000000
clauses=${CLAUSES:-4200000}

# What the figures were measured on, first: the processor's name, or where
# the system gives none (AArch64 has no "model name"), its architecture.
cpu=$(sed -n '/^model name/{s/^[^:]*: *//p;q;}' /proc/cpuinfo 2>/dev/null || true)
printf 'processor: %s\n' "${cpu:-$(uname -m)}"

# Two builds compared take no build of this tree: the tools are NEW's, and
# the problems go where no other run's are.
if [ -n "$old" ]; then
	b=$new
	bin=$b/bench
	data=$(mktemp -d "${TMPDIR:-/tmp}/versus.XXXXXX")
else
	tests/ci/release.sh
	b=build/release
	bin=$b/bench
	data=$b/bench-data
	mkdir -p "$data"
fi
trap 'rm -rf "$data"' EXIT
# The command line that runs each timed command: pinned to one core with
# --versus.
pin=()

gen() { "$bin/gencnf" "$@"; }
# gen_problem FLAT|WRAP VARS CLAUSES LAYOUT K: the input and the output
# that must come of it, in $data/p.in and $data/p.want.
gen_problem() {
	if [ "$1" = flat ]; then
		gen dimacs "$2" "$3" 1 "$4" "$5" >"$data/$1.in"
		{ gen lines "$2" "$3" 1 plain "$5"; printf '%%\n0\n'; } >"$data/$1.want"
	else
		gen counted "$2" "$3" 1 "$4" "$5" >"$data/$1.in"
		gen dimacs "$2" "$3" 1 plain "$5" >"$data/$1.want"
	fi
}

# shellcheck disable=SC2016 # awk's fields, not the shell's
awk_flat='!/^[cp]/ { $NF = ""; print } END { print "%"; print 0 }'
# shellcheck disable=SC2016
awk_wrap='NR == 1 { print "p cnf", $1, $2; next } { s = ""; for (i = 2; i <= NF; i++) s = s $i " "; print s "0" }'

# Peers of each filter: a label and a command line.
peers_flat=("clauseflat|$b/clauseflat" "stdio|$bin/stdioflat")
peers_wrap=("clausewrap|$b/clausewrap" "stdio|$bin/stdiowrap")
for a in mawk gawk; do
	command -v $a >/dev/null || continue
	peers_flat+=("$a|$a|$awk_flat")
	peers_wrap+=("$a|$a|$awk_wrap")
done

# run IN OUT PEER: prints "seconds maxrss status" of one run. A peer is
# "LABEL|PROGRAM|ARG|VAR=VALUE": the program with at most one argument and
# one variable set in its environment.
run() {
	local in=$1 out=$2 prog arg var
	local -a cmd
	IFS='|' read -r _ prog arg var <<<"$3"
	cmd=("${pin[@]}" "$bin/measure" "$in" "$out" "$prog")
	[ -z "$arg" ] || cmd+=("$arg")
	[ -z "$var" ] || cmd=(env "$var" "${cmd[@]}")
	"${cmd[@]}"
}

# bestof IN PEER...: the best time of each peer over REPS rounds, each
# round running every peer once, so that all meet the same load.
bestof() {
	local in=$1 secs i j
	shift
	local -a bests=()
	for ((i = 0; i < reps; i++)); do
		for ((j = 1; j <= $#; j++)); do
			read -r secs _ _ < <(run "$in" /dev/null "${!j}")
			if [ -z "${bests[j]:-}" ] || awk "BEGIN { exit !($secs < ${bests[j]}) }"; then
				bests[j]=$secs
			fi
		done
	done
	echo "${bests[@]}"
}

# check P PEER: the output of PEER for $data/P.in is $data/P.want.
check() {
	local status
	read -r _ _ status < <(run "$data/$1.in" "$data/$1.out" "$2")
	if [ "$status" != 0 ] || ! cmp -s "$data/$1.out" "$data/$1.want"; then
		echo "${2%%|*}: wrong output or status $status" >&2
		exit 1
	fi
	rm -f "$data/$1.out"
}

# Layouts: key, name, generator layout, variables, literals per clause (for
# clauseflat, for clausewrap: K, or LO-HI for lengths drawn between them).
# The first is the canonical one.
layouts=(
	"canon|canonical|plain|$vars|3|3"
	"crlf|CR LF line ends|crlf|$vars|3|3"
	"dblsp|two blanks|twoblanks|$vars|3|3"
	"tab|tabs|tabs|$vars|3|3"
	"big8|8-digit literals|plain|50000000|3|3"
	"plus|+ before positives|plus|$vars|3|3"
	"long|long clauses|plain|$vars|50|150"
	"lead|blanks first on lines|indent|$vars|3|3"
	"mixed|mixed lengths 2 to 5|plain|$vars|2-5|2-5"
)

# fields P ENTRY: the fields of a layout's ENTRY, for clauseP, in key,
# name, layout, v and k; and in n the clauses that give as many literals as
# the canonical problem has, near enough.
fields() {
	local kf kw
	IFS='|' read -r key name layout v kf kw <<<"$2"
	k=$kf
	[ "$1" = wrap ] && k=$kw
	n=$((clauses * 3 * 2 / (${k%-*} + ${k#*-})))
}

# --versus: OLD's and NEW's filters timed against each other, by the
# functions up to versus(), which runs them; what follows it is the
# benchmark of one build, which --versus does not run.

# versus_asked: each build holds what --versus runs of it, and NEW the
# tools too; PROGRAMS and LAYOUTS name only programs and layouts there are.
versus_asked() {
	local f p key keys=" ${layouts[*]%%|*} "
	for p in ${PROGRAMS:-}; do
		[[ " flat wrap " == *" $p "* ]] || { echo "PROGRAMS: no program $p" >&2; exit 1; }
	done
	for key in ${LAYOUTS:-}; do
		[[ $keys == *" $key "* ]] || { echo "LAYOUTS: no layout $key (the keys:$keys)" >&2; exit 1; }
	done
	for f in "$old"/{clauseflat,clausewrap,tests/simd} "$new"/{clauseflat,clausewrap,tests/simd} \
		"$bin"/{gencnf,measure,readloop}; do
		[ -x "$f" ] || { echo "bench/run.sh --versus: no $f" >&2; exit 1; }
	done
	command -v taskset >/dev/null ||
		{ echo "bench/run.sh --versus: no taskset to pin the commands with" >&2; exit 1; }
}

# versus_simds: the implementations of SIMDS (all that OLD runs here by
# default), each checked to be what both builds choose when asked.
versus_simds() {
	local s d got
	for s in ${SIMDS:-$("$old/tests/simd" | sed -n 's/ runs=yes$//p')}; do
		for d in "$old" "$new"; do
			got=$(CLAUSE_SIMD=$s "$d/tests/simd" | sed -n 's/^chosen //p')
			if [ "$got" != "$s" ]; then
				echo "$d: CLAUSE_SIMD=$s runs ${got:-nothing}" >&2
				exit 1
			fi
		done
		echo "$s"
	done
}

# rounds IN PEER...: the times of each peer, a line each, over REPS rounds
# in each of which every peer runs once. After the first (read(2)), the
# peers come in pairs, OLD's and NEW's of one implementation, taken in
# turn in alternate order from round to round, so that neither always
# runs after the other.
rounds() {
	local in=$1 secs i j k
	shift
	local -a times=()
	for ((i = 0; i < reps; i++)); do
		for ((j = 0; j < $#; j++)); do
			if ((i % 2 && j > 0)); then k=$((j % 2 ? j + 1 : j - 1)); else k=$j; fi
			read -r secs _ _ < <(run "$in" /dev/null "${@:k+1:1}")
			times[k]+=" $secs"
		done
	done
	printf '%s\n' "${times[@]}"
}

# stats TIMES: "best median" of a line of seconds, in milliseconds.
stats() {
	tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g |
		awk '{ t[NR] = $1 * 1000 }
			END { print t[1], NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

# versus_layout P ENTRY: a row for each implementation, of the problem of
# layout ENTRY: read(2)'s time (on the first row), OLD's, NEW's and NEW's
# over OLD's, each best / median.
versus_layout() {
	local p=$1 key name layout v k n s d i size r0 r1 a0 a1 b0 b1 first=1
	local -a peers lines
	fields "$p" "$2"
	gen_problem "$p" "$v" "$n" "$layout" "$k"
	size=$(stat -c %s "$data/$p.in")
	peers=("read|$bin/readloop")
	for s in "${vsimds[@]}"; do
		for d in "$old" "$new"; do
			peers+=("$s|$d/clause$p||CLAUSE_SIMD=$s")
			check "$p" "${peers[-1]}"
		done
	done
	mapfile -t lines < <(rounds "$data/$p.in" "${peers[@]}")
	read -r r0 r1 < <(stats "${lines[0]}")
	for i in "${!vsimds[@]}"; do
		read -r a0 a1 < <(stats "${lines[2 * i + 1]}")
		read -r b0 b1 < <(stats "${lines[2 * i + 2]}")
		if [ -n "$first" ]; then
			awk -v n="$name" -v m="$size" -v r="$r0" -v q="$r1" \
				'BEGIN { printf "%-22s %5.0f %7.2f /%7.2f", n, m / 1e6, r, q }'
			first=
		else
			printf '%-22s %5s %16s' '' '' ''
		fi
		awk -v s="${vsimds[i]}" -v a="$a0" -v b="$a1" -v c="$b0" -v d="$b1" \
			'BEGIN { printf "   %-10s %7.2f /%7.2f %7.2f /%7.2f %6.3f /%6.3f\n", s, a, b, c, d, c / a, d / b }'
	done
}

versus() {
	local p l key list
	versus_asked
	# By default the last core this script may run on: hosts tend to
	# put their own work on the first ones.
	vcpu=${CPU:-$(taskset -pc $$ | sed 's/.*[ ,-]//')}
	pin=(taskset -c "$vcpu")
	list=$(versus_simds)
	read -r -d '' -a vsimds <<<"$list" || true
	[ ${#vsimds[@]} -gt 0 ] || { echo "SIMDS: none to compare" >&2; exit 1; }
	printf 'OLD %s, NEW %s; %s rounds pinned to CPU %s, each command once a round, input from the page cache, output to /dev/null\n' \
		"$old" "$new" "$reps" "$vcpu"
	for p in ${PROGRAMS:-flat wrap}; do
		printf '\nclause%s: ms, best / median of %s rounds\n' "$p" "$reps"
		printf '%-22s %5s %16s   %-10s %16s %16s %14s\n' \
			layout MB 'read(2)' simd OLD NEW NEW/OLD
		for l in "${layouts[@]}"; do
			key=${l%%|*}
			if [[ " ${LAYOUTS:-$key} " == *" $key "* ]]; then versus_layout "$p" "$l"; fi
		done
	done
}

if [ -n "$old" ]; then
	versus
	exit
fi

# The implementations the programs hold that this processor runs, and
# those of them that they take under valgrind too.
mapfile -t simds < <("$b/tests/simd" | sed -n 's/ runs=yes$//p')
grind_simds=()
if command -v valgrind >/dev/null; then
	for s in "${simds[@]}"; do
		got=$(CLAUSE_SIMD=$s valgrind -q "$b/tests/simd" 2>/dev/null | sed -n 's/^chosen //p')
		[ "$got" = "$s" ] && grind_simds+=("$s")
	done
fi

# grind IN PROG SIMD: instructions per byte of IN under callgrind.
grind() {
	local n
	n=$(CLAUSE_SIMD=$3 valgrind --tool=callgrind --callgrind-out-file=/dev/null "$2" <"$1" 2>&1 >/dev/null |
		sed -n 's/.*Collected : *//p')
	awk -v n="$n" -v s="$(stat -c %s "$1")" 'BEGIN { printf " %10.2f", n / s }'
}

by_layout() {
	local p=$1 prog=$b/clause$1 key name layout v k n s t
	local -a peers times
	printf '\nclause%s by layout: ~100 MB each, best of %s runs, output to /dev/null, speed as a share of wc -l (and of read(2))\n' "$p" "$reps"
	printf '%-22s %8s' layout "read(2)"
	for s in "${simds[@]}"; do printf ' %10s %5s' "$s" "%read"; done
	printf '   instructions per byte:'
	printf ' %10s' "${grind_simds[@]}"
	printf '\n'
	peers=("wc|wc|-l" "read|$bin/readloop")
	for s in "${simds[@]}"; do peers+=("$s|$prog||CLAUSE_SIMD=$s"); done
	for l in "${layouts[@]}"; do
		fields "$p" "$l"
		gen_problem "$p" "$v" "$n" "$layout" "$k"
		for s in "${simds[@]}"; do check "$p" "$s|$prog||CLAUSE_SIMD=$s"; done
		read -r -a times < <(bestof "$data/$p.in" "${peers[@]}")
		printf '%-22s' "$name"
		awk -v w="${times[0]}" -v t="${times[1]}" 'BEGIN { printf " %8.2f", w / t }'
		for t in "${times[@]:2}"; do
			awk -v w="${times[0]}" -v r="${times[1]}" -v t="$t" \
				'BEGIN { printf " %10.2f %4.0f%%", w / t, 100 * r / t }'
		done
		printf '   %23s' ''
		if [ ${#grind_simds[@]} -gt 0 ]; then
			gen_problem "$p" "$v" $((n / 10)) "$layout" "$k"
			for s in "${grind_simds[@]}"; do grind "$data/$p.in" "$prog" "$s"; done
		fi
		printf '\n'
	done
}

printf 'SIMD implementations that this processor runs: %s; under valgrind: %s\n' \
	"${simds[*]}" "${grind_simds[*]:--}"
by_layout flat
by_layout wrap

# shellcheck source=tests/lib/simdtable.sh
. tests/lib/simdtable.sh

# perbyte PROGRAM SMALL LARGE IMPL...: a row of instructions per byte of
# the larger problem beyond the smaller, for each implementation, from the
# counts in $data/PROGRAM-SIZE-IMPL.count and the inputs $data/PROGRAM-SIZE.in.
perbyte() {
	local p=$1 small=$2 large=$3 s size0 size1 n0 n1
	shift 3
	printf '%-12s' "clause$p"
	size0=$(stat -c %s "$data/$p-$small.in")
	size1=$(stat -c %s "$data/$p-$large.in")
	for s; do
		n0=$(cat "$data/$p-$small-$s.count")
		n1=$(cat "$data/$p-$large-$s.count")
		awk -v a="$n0" -v b="$n1" -v x="$size0" -v y="$size1" \
			'BEGIN { printf " %8.2f", (b - a) / (y - x) }'
	done
	printf '\n'
}

# NEON: the guest instructions per input byte of an AArch64 build under
# qemu-aarch64 -singlestep, where the cross compiler and qemu are here, on
# each implementation it holds (those cmake/simd.cmake has for aarch64 and
# any, then none), for the canonical problem of each filter. Each
# instruction is a line of qemu's log, so the inputs are small: the figure
# is what 1 MB takes beyond 200 kB, per byte, which leaves out the program's
# start (a log of 100 MB would run to gigabytes).
neon_guest() {
	local a=build/release-aarch64 p s n table
	local -a sizes=(8500 42500) simds
	table=$(simdtable . aarch64)
	mapfile -t simds <<<"$table"
	if ! command -v aarch64-linux-gnu-g++ >/dev/null || ! command -v qemu-aarch64 >/dev/null; then
		printf '\nNEON guest instructions: no aarch64-linux-gnu-g++ or qemu-aarch64 here\n'
		return
	fi
	cmake -S . -B "$a" --toolchain cmake/aarch64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build "$a" --target clauseflat clausewrap >/dev/null
	printf '\nAArch64 under qemu-aarch64 -singlestep, canonical problem: guest instructions per byte of 1 MB beyond 200 kB\n'
	printf '%-12s' program
	printf ' %8s' "${simds[@]}"
	printf '\n'
	for p in flat wrap; do
		for n in "${sizes[@]}"; do
			gen_problem "$p" $vars "$n" plain 3
			mv "$data/$p.in" "$data/$p-$n.in"
			for s in "${simds[@]}"; do
				CLAUSE_SIMD=$s "$a/run/clause$p" <"$data/$p-$n.in" >"$data/$p.out"
				cmp -s "$data/$p.out" "$data/$p.want" ||
					{ echo "clause$p on $s under qemu: wrong output" >&2; exit 1; }
				# One log line a guest instruction, counted as it comes.
				QEMU_SINGLESTEP=1 QEMU_LOG=nochain,exec CLAUSE_SIMD=$s \
					"$a/run/clause$p" <"$data/$p-$n.in" 2>&1 >/dev/null |
					grep -c '^Trace' >"$data/$p-$n-$s.count" &
			done
		done
		wait
		perbyte "$p" "${sizes[@]}" "${simds[@]}"
		rm -f "$data/$p"-*
	done
}
neon_guest

# AVX-512: instructions per input byte counted by single steps under
# ptrace (bench/stepcount.cpp), since valgrind hides AVX-512 from the
# programs it runs and a virtual machine may have no hardware counters; and
# avx2 beside it, to set against callgrind's figure above. A step takes
# some tens of microseconds, so the inputs are small: the figure is what
# 580 kB of the canonical problem takes beyond 97 kB, per byte, which
# leaves out the program's start. Every output counted is checked.
step_counts() {
	local p s n f i skip=
	local -a sizes=(4000 24000) impls=(avx512 avx2) runs=() pids=() codes=()
	local title='instructions per byte by single steps (ptrace), canonical problem, 580 kB beyond 97 kB'
	if [[ " ${simds[*]} " != *" avx512 "* ]]; then
		printf '\n%s: skipped, this processor has no AVX-512\n' "$title"
		return
	fi
	for p in flat wrap; do
		for n in "${sizes[@]}"; do
			gen_problem "$p" $vars "$n" plain 3
			mv "$data/$p.in" "$data/$p-$n.in"
			mv "$data/$p.want" "$data/$p-$n.want"
			for s in "${impls[@]}"; do
				f=$data/$p-$n-$s
				CLAUSE_SIMD=$s STEPCOUNT_OUT=$f.count "$bin/stepcount" "$b/clause$p" \
					<"$data/$p-$n.in" >"$f.out" 2>"$f.err" &
				pids+=($!)
				runs+=("$f")
			done
		done
	done
	for i in "${!pids[@]}"; do
		codes[i]=0
		wait "${pids[i]}" || codes[i]=$?
	done
	for i in "${!runs[@]}"; do
		f=${runs[i]}
		if [ "${codes[i]}" = 77 ]; then
			# ptrace forbidden here: stepcount's last line says why.
			skip=$(tail -n 1 "$f.err")
		elif [ "${codes[i]}" != 0 ] || ! cmp -s "$f.out" "${f%-*}.want"; then
			echo "${f##*/} under stepcount: wrong output or status ${codes[i]}" >&2
			cat "$f.err" >&2
			exit 1
		fi
	done
	if [ -n "$skip" ]; then
		printf '\n%s: skipped, %s\n' "$title" "$skip"
	else
		printf '\n%s\n' "$title"
		printf '%-12s' program
		printf ' %8s' "${impls[@]}"
		printf '\n'
		for p in flat wrap; do
			perbyte "$p" "${sizes[@]}" "${impls[@]}"
		done
	fi
	rm -f "$data"/flat-* "$data"/wrap-*
}
step_counts

gen_problem flat $vars "$clauses" plain 3
gen_problem wrap $vars "$clauses" plain 3

table() {
	local p=$1 in=$data/$1.in size best ours=
	local -n list=peers_$p
	size=$(stat -c %s "$in")
	printf '\n%s: %s bytes in, best of %s runs, output to /dev/null\n' "$p" "$size" "$reps"
	printf '%-12s %10s %10s %12s\n' program MB/s "x slower" "peak RSS"
	for peer in "${list[@]}"; do
		read -r _ _ status < <(run "$in" "$data/$p.out" "$peer")
		if [ "$status" != 0 ] || ! cmp -s "$data/$p.out" "$data/$p.want"; then
			echo "${peer%%|*}: wrong output or status $status" >&2
			exit 1
		fi
		best='' rss=
		for ((i = 0; i < reps; i++)); do
			read -r secs kib status < <(run "$in" /dev/null "$peer")
			if [ -z "$best" ] || awk "BEGIN { exit !($secs < $best) }"; then best=$secs; fi
			rss=$kib
		done
		[ -n "$ours" ] || ours=$best
		awk -v n="${peer%%|*}" -v s="$size" -v t="$best" -v o="$ours" -v r="$rss" \
			'BEGIN { printf "%-12s %10.0f %10.1f %8d KiB\n", n, s / t / 1e6, t / o, r }'
	done
	rm -f "$data/$p.out"
}

table flat
table wrap

# Peak memory with input arriving through a pipe: the same for 1 MB and for
# 500 MB. The largest of several runs, since the pages the C library and the
# loader touch vary by a hundred KiB or two from run to run.
printf '\npeak RSS, input through a pipe, output to /dev/null, most of %s runs\n' "$reps"
printf '%-12s %12s %12s\n' program "1 MB" "500 MB"
for p in flat wrap; do
	form=dimacs
	[ $p = wrap ] && form=counted
	row=()
	for n in 42000 21000000; do
		most=0
		for ((i = 0; i < reps; i++)); do
			read -r _ kib status < <(gen $form $vars $n 2 | "$bin/measure" - /dev/null "$b/clause$p")
			[ "$status" = 0 ] || { echo "clause$p: status $status" >&2; exit 1; }
			[ "$kib" -gt "$most" ] && most=$kib
		done
		row+=("$most KiB")
	done
	printf '%-12s %12s %12s\n' "clause$p" "${row[@]}"
done
rm -rf "$data"
