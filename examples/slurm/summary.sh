#!/usr/bin/env bash
# Says how the last round that submit.sh sent into OUTDIR went (../tally.sh):
# the line of each file that failed, a line "not run" for each file of a
# task that never ran or did not get to its end, then the counts. With
# --resubmit, those files are submitted again as a new round, with the
# options and the filter of the last.
#
#   summary.sh [--resubmit] OUTDIR
#
# A task cancelled before it started is named too, though Slurm keeps no
# trace of it. The status is 0 when every file of the round was converted
# or skipped, else 1; while tasks of the job are still queued or running,
# they are counted as waiting, the status is 1, and --resubmit refuses.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
resubmit=0
[ "${1:-}" != --resubmit ] || { resubmit=1; shift; }
[ $# = 1 ] || { echo "usage: summary.sh [--resubmit] OUTDIR" >&2; exit 2; }
outdir=$(cd -- "$1" && pwd)
round=0
while [ -s "$outdir/slurm/$((round + 1))/job" ]; do
	round=$((round + 1))
done
[ "$round" -gt 0 ] || { echo "summary.sh: no job was submitted into $outdir" >&2; exit 2; }
r=$outdir/slurm/$round
job=$(<"$r/job")

# The tasks of the job that Slurm still has queued or running.
queue=$(squeue -h -r -u "$(id -un)" -o '%F %K') || { echo "summary.sh: squeue failed" >&2; exit 1; }
mapfile -t waiting < <(awk -v job="$job" '$1 == job { print $2 }' <<<"$queue")

todo=$(mktemp)
trap 'rm -f "$todo"' EXIT
status=0
"$here/../tally.sh" -p "${job}_" "$r" "round $round (job $job)" "$todo" "${waiting[@]}" || status=$?
[ "$status" -le 1 ] || exit "$status"

if [ "$resubmit" = 1 ]; then
	if [ ${#waiting[@]} -gt 0 ]; then
		echo "summary.sh: job $job still has tasks queued or running: resubmit once they have ended" >&2
		exit 1
	elif [ ! -s "$todo" ]; then
		echo "summary.sh: nothing to resubmit"
	else
		mapfile -d '' options <"$r/options"
		mapfile -d '' filter <"$r/filter"
		(cd -- "$(<"$r/cwd")" && "$here/submit.sh" "${options[@]}" "$todo" "$outdir" "${filter[@]}")
	fi
fi
exit "$status"
