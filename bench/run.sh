#!/usr/bin/env bash
# Benchmark: builds in Release, converts a generated ~100 MB random 3-SAT
# problem with each filter and with its peers (the plain stdio version and
# the awk one-liners), and prints throughput, ratios and peak memory.
#
#   bench/run.sh [REPS]        (default 5 runs of each, best time kept)
#
# Environment: CLAUSES (default 4200000) sets the size of the problem.
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-5}
vars=1000000
clauses=${CLAUSES:-4200000}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
b=build/release
bin=$b/bench
data=$b/bench-data
mkdir -p "$data"

gen() { "$bin/gencnf" "$@"; }
gen dimacs $vars "$clauses" 1 >"$data/flat.in"
gen counted $vars "$clauses" 1 >"$data/wrap.in"
gen lines $vars "$clauses" 1 >"$data/flat.want"
printf '%%\n0\n' >>"$data/flat.want"
cp "$data/flat.in" "$data/wrap.want"

awk_flat='!/^[cp]/ { $NF = ""; print } END { print "%"; print 0 }'
awk_wrap='NR == 1 { print "p cnf", $1, $2; next } { s = ""; for (i = 2; i <= NF; i++) s = s $i " "; print s "0" }'

# Peers of each filter: a label and a command line.
peers_flat=("clauseflat|$b/clauseflat" "stdio|$bin/stdioflat")
peers_wrap=("clausewrap|$b/clausewrap" "stdio|$bin/stdiowrap")
for a in mawk gawk; do
	command -v $a >/dev/null || continue
	peers_flat+=("$a|$a|$awk_flat")
	peers_wrap+=("$a|$a|$awk_wrap")
done

# run IN OUT PEER: prints "seconds maxrss status" of one run.
run() {
	local in=$1 out=$2 label cmd prog
	IFS='|' read -r label prog cmd <<<"$3"
	if [ -n "$cmd" ]; then
		"$bin/measure" "$in" "$out" "$prog" "$cmd"
	else
		"$bin/measure" "$in" "$out" "$prog"
	fi
}

table() {
	local p=$1 in=$data/$1.in size best ours=
	local -n peers=peers_$p
	size=$(stat -c %s "$in")
	printf '\n%s: %s bytes in, best of %s runs, output to /dev/null\n' "$p" "$size" "$reps"
	printf '%-12s %10s %10s %12s\n' program MB/s "x slower" "peak RSS"
	for peer in "${peers[@]}"; do
		read -r _ _ status < <(run "$in" "$data/$p.out" "$peer")
		if [ "$status" != 0 ] || ! cmp -s "$data/$p.out" "$data/$p.want"; then
			echo "${peer%%|*}: wrong output or status $status" >&2
			exit 1
		fi
		best= rss=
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
