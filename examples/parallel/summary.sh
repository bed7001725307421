#!/usr/bin/env bash
# Says how the conversion that run.sh made into OUTDIR went (../tally.sh):
# the line of each file that failed, a line "not run" for each file that
# a job did not convert, with why, a line "missing" for each file whose
# output, made or skipped, is no longer there, then the counts, by cause
# too. Before them, a line "stale" for each temporary output that a job
# killed outright left behind (../stale.sh); with --clean, they are
# removed. While a run holds the lock, the files of its jobs that have not
# ended are counted as running (their job has started) or waiting.
# run.sh --resume-failed OUTDIR runs the jobs of the files of the lines
# again.
#
#   summary.sh [--clean] OUTDIR
#
# The status is 0 when every file was converted or skipped, else 1; 2 when
# OUTDIR holds no run.
set -euo pipefail
export LC_ALL=C
examples=$(cd "$(dirname "$0")/.." && pwd)
clean=()
[ "${1:-}" != --clean ] || { clean=(--clean); shift; }
[ $# = 1 ] || { echo "usage: summary.sh [--clean] OUTDIR" >&2; exit 2; }
[ -s "$1/parallel/slices" ] || { echo "summary.sh: no run of run.sh in $1" >&2; exit 2; }
outdir=$(cd -- "$1" && pwd)
state=$outdir/parallel
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

# While a run holds the lock, its jobs' temporary outputs are in use, and
# each job not in the joblog yet runs (its record says it started and not
# how it ended) or waits.
live=()
: >"$scratch/waiting"
if [ -e "$outdir/parallel.lock" ] && ! flock -n "$outdir/parallel.lock" true; then
	live=('parallel*')
	read -r _ _ tasks <"$state/slices"
	declare -A ended=()
	while read -r seq _; do
		[[ $seq =~ ^[0-9]+$ ]] && ended[$((seq - 1))]=1
	done < <(cat -- "$state/joblog" 2>/dev/null)
	for ((t = 0; t < tasks; t++)); do
		[ -z "${ended[$t]:-}" ] || continue
		record=''
		{ read -r record <"$state/task-$t.done"; } 2>/dev/null || true
		case $record in
		*": started"*) echo "- $t R" ;;
		*": status "* | *"stopped by "*) ;;
		*) echo "- $t PD" ;;
		esac
	done >"$scratch/waiting"
fi
"$examples/stale.sh" "${clean[@]}" "$outdir" "${live[@]}"
status=0
"$examples/tally.sh" -w "$scratch/waiting" -o "$outdir" "$1" /dev/null "$state" || status=$?
exit "$status"
