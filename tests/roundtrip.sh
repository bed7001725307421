#!/usr/bin/env bash
# Takes every problem in a folder through clauseflat, turns the clause lines
# into a counted clause list, takes that through clausewrap, and asks picosat
# whether the result is satisfiable exactly when the original is.
#
#   roundtrip.sh CLAUSEFLAT CLAUSEWRAP DIR
set -u
flat=$1 wrap=$2 dir=$3
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"
need picosat picosat awk mawk
needdir "$dir" '*.cnf' 'the round-trip problems; the CMake cache variable CORPUS_DIR names the folder'
scratch

# Counted format: the largest variable, the number of lines, then each line
# as its field count and its fields.
tocounted() {
	awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > max) max = v }
	       line[NR] = NF (NF ? " " $0 : "") }
	     END { print max + 0, NR; for (i = 1; i <= NR; i++) print line[i] }'
}

solve() {
	picosat "$1" >/dev/null 2>&1
	echo $?
}

for f in "$dir"/*.cnf; do
	name=${f##*/}
	want=$(solve "$f")
	if "$flat" -n <"$f" >"$tmp/lines" &&
		tocounted <"$tmp/lines" >"$tmp/counted" &&
		"$wrap" <"$tmp/counted" >"$tmp/back.cnf"; then
		got=$(solve "$tmp/back.cnf")
	else
		got="conversion failed"
	fi
	clauses=$(grep -m1 '^p' "$f" | awk '{ print $4 }')
	header=$(head -n1 "$tmp/back.cnf" | awk '{ print $4 }')
	if [ "$want" != 10 ] && [ "$want" != 20 ]; then
		fail "$name: picosat gave status $want on the original"
	elif [ "$got" != "$want" ] || [ "$header" != "$clauses" ]; then
		fail "$name: picosat status $want before, $got after; $clauses clauses before, $header after"
	else
		pass
	fi
done
summary roundtrip
