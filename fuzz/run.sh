#!/usr/bin/env bash
# Builds the libFuzzer targets and fuzzes each filter on RUNS inputs
# (default 100,000: a minute or so of one core each), seeded from the test
# tables and the real problems in the corpus. A number of inputs, not of
# seconds, so that a busy or small machine fuzzes as deep as a large one,
# only for longer. Each input goes through every SIMD implementation that
# this processor runs and through the model (the first lines of each log
# say which are run and which skipped). A report, a crash or a difference
# stops the run with a non-zero status and leaves the input in
# build/fuzz/crash-*.
#
#   fuzz/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-100000}
case $runs in
'' | *[!0-9]*)
	echo "usage: fuzz/run.sh [RUNS], a number of inputs" >&2
	exit 2
	;;
esac
corpus_dir=${CORPUS_DIR:-tests/corpus}

# fuzzbuild DIR: seeds the build in DIR and fuzzes both programs in it.
fuzzbuild() {
	local b=$1 p n f status
	# Seeds: the standard input of every case in the tables, and the corpus.
	for p in clauseflat clausewrap; do
		rm -rf "$b/seeds-$p"
		mkdir -p "$b/seeds-$p" "$b/corpus-$p"
		n=0
		seed() { n=$((n + 1)); printf '%b' "$3" >"$b/seeds-$p/case$n"; }
		ok() { seed "$@"; }
		bad() { seed "$@"; }
		t() { seed "$@"; }
		# shellcheck source=/dev/null
		. "tests/cases/$p.cases"
	done
	cp "$corpus_dir"/*.cnf "$b/seeds-clauseflat/"
	for f in "$corpus_dir"/*.cnf; do
		# The same clauses in the counted format.
		awk '/^[cp%]/ { next } { for (i = 1; i <= NF; i++) if ($i == 0) { print k, s; k = 0; s = "" } else { k++; s = s " " $i } }' \
			"$f" | awk '{ l[NR] = $0 } END { print 100, NR; for (i = 1; i <= NR; i++) print l[i] }' \
			>"$b/seeds-clausewrap/${f##*/}.counted"
	done

	for p in clauseflat clausewrap; do
		echo "fuzzing $p on $runs inputs"
		status=0
		(cd "$b" && ./fuzz/fuzz_$p -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
			-max_len=65536 -print_final_stats=1 "corpus-$p" "seeds-$p") >"$b/fuzz-$p.log" 2>&1 ||
			status=$?
		grep -E '^(INFO: seed corpus|#[0-9]+ +DONE|stat::number_of_executed_units|stat::new_units_added|harness:|SUMMARY|==[0-9]+==ERROR)' \
			"$b/fuzz-$p.log" || true
		if [ "$status" != 0 ]; then
			tail -n 40 "$b/fuzz-$p.log"
			echo "fuzz: $p failed (status $status); the input is in $b/crash-*"
			return 1
		fi
	done
	# What libFuzzer says it ran, which is RUNS, and the seeds besides.
	echo "fuzz: inputs run: $(sed -n 's/^stat::number_of_executed_units: *//p' "$b/fuzz-clauseflat.log") through clauseflat," \
		"$(sed -n 's/^stat::number_of_executed_units: *//p' "$b/fuzz-clausewrap.log") through clausewrap ($SECONDS s)"
	echo "fuzz: 2 passed, 0 failed"
}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
fuzzbuild build/fuzz
