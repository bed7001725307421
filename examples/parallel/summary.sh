#!/usr/bin/env bash
# Says how the conversion that run.sh made into OUTDIR went (../tally.sh):
# the line of each file that failed, a line "not run" for each file of a
# job that never ran or did not get to its end, then the counts. run.sh
# --resume-failed OUTDIR runs those jobs again.
#
#   summary.sh OUTDIR
#
# The status is 0 when every file was converted or skipped, else 1.
set -euo pipefail
[ $# = 1 ] || { echo "usage: summary.sh OUTDIR" >&2; exit 2; }
[ -s "$1/parallel/slices" ] || { echo "summary.sh: no run of run.sh in $1" >&2; exit 2; }
exec "$(dirname "$0")/../tally.sh" "$1/parallel" "$1" /dev/null
