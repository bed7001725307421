#!/usr/bin/env bash
# Says how the conversion that run.sh made into OUTDIR went (../tally.sh):
# the line of each file that failed, a line "not run" for each file that
# a job did not convert, with why, then the counts, by cause too. Before
# them, a line "stale" for each temporary output that a job killed
# outright left behind (../stale.sh); with --clean, they are removed.
# run.sh --resume-failed OUTDIR runs the jobs of those files again.
#
#   summary.sh [--clean] OUTDIR
#
# The status is 0 when every file was converted or skipped, else 1.
set -euo pipefail
export LC_ALL=C
examples=$(cd "$(dirname "$0")/.." && pwd)
clean=()
[ "${1:-}" != --clean ] || { clean=(--clean); shift; }
[ $# = 1 ] || { echo "usage: summary.sh [--clean] OUTDIR" >&2; exit 2; }
[ -s "$1/parallel/slices" ] || { echo "summary.sh: no run of run.sh in $1" >&2; exit 2; }
outdir=$(cd -- "$1" && pwd)
# While a run holds the lock, its jobs' temporary outputs are in use.
live=()
if [ -e "$outdir/parallel.lock" ] && ! flock -n "$outdir/parallel.lock" true; then
	live=('parallel*')
fi
"$examples/stale.sh" "${clean[@]}" "$outdir" "${live[@]}"
exec "$examples/tally.sh" "$1" /dev/null "$1/parallel"
