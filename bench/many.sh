#!/usr/bin/env bash
# Many files: makes a folder of small problems (20,000 by default, each 50
# variables and 200 clauses, about 2 KB) and converts every one of them
# with clauseflat, the output of each next to it, through xargs -P: on one
# core and on all of them. cat through the same pipeline is the floor.
#
#   bench/many.sh [FILES]
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-20000}
cores=$(nproc)

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
b=build/release
dir=$b/many
rm -rf "$dir"
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT

# One stream of clauses cut into files of 200.
"$b/bench/gencnf" lines 50 $((200 * n)) 1 |
	awk -v dir="$dir" 'NR % 200 == 1 { if (f) close(f); f = sprintf("%s/p%05d.cnf", dir, (NR - 1) / 200); print "c generated\np cnf 50 200" >f }
	                   { sub(/ $/, ""); print $0 " 0" >f }'

# convert PROCS CMD: converts every file with CMD, PROCS at a time, and
# prints the files per second; a file that fails is named on stderr.
convert() {
	local t0 t1
	t0=$(date +%s.%N)
	# shellcheck disable=SC2016	# the script that sh -c runs
	find "$dir" -name '*.cnf' -print0 |
		xargs -0 -P "$1" -n 64 sh -c 'for f; do "$0" <"$f" >"${f%.cnf}.lines" || echo "failed: $f" >&2; done' "$2"
	t1=$(date +%s.%N)
	awk -v n="$n" -v a="$t0" -v b="$t1" 'BEGIN { printf "%10.0f", n / (b - a) }'
}

printf '%d files of %d bytes or so, files per second through xargs -P\n' "$n" \
	"$(($(du -sb "$dir" | cut -f1) / n))"
printf '%-12s %10s %10s\n' program "1 core" "$cores cores"
for prog in "$PWD/$b/clauseflat" cat; do
	one=$(convert 1 "$prog")
	all=$(convert "$cores" "$prog")
	printf '%-12s %s %s\n' "${prog##*/}" "$one" "$all"
done
# The last run was cat's: convert once more and check every output, which
# with the trailers taken out is the generator's stream again.
convert "$cores" "$PWD/$b/clauseflat" >/dev/null
if cat "$dir"/*.lines | grep -vx -e '%' -e 0 | cmp -s - <("$b/bench/gencnf" lines 50 $((200 * n)) 1); then
	echo "outputs checked: all $n are exact"
else
	echo "outputs differ from the generator" >&2
	exit 1
fi
