#!/usr/bin/env bash
# Says how the rounds that submit.sh sent into OUTDIR went (../tally.sh):
# the line of each file that failed, of each that a task did not convert,
# with why, and of each whose output, made or skipped, is no longer there
# (missing), after the number of the round it comes from; then the counts,
# by cause too, the files of tasks still in the queue counted as running
# or waiting. A file in more than one round counts once, by its state in
# the last. Before them, a line "stale" for each temporary output that a
# task killed outright left behind (../stale.sh).
#
#   summary.sh [--clean] [--resubmit [-x SBATCH_OPTION]...] OUTDIR
#
# --clean removes the stale temporary outputs; so does --resubmit, which
# submits the files of the lines again, as a new round, with the options and the
# filter of the last; -x options given after it take the place of that
# round's -x options (-x --time=4:00:00 for files that ran out of time).
# A round folder that submit.sh left half made is passed over; one whose
# jobs are held in the queue, unrecorded, is named. The status
# is 0 when every file was converted or skipped, else 1; while tasks are
# still queued or running, they are counted as waiting, the status is 1,
# and --resubmit refuses.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
usage() {
	echo "usage: summary.sh [--clean] [--resubmit [-x SBATCH_OPTION]...] OUTDIR" >&2
	exit 2
}
clean=() resubmit=0 newopts=()
while [ $# -gt 1 ]; do
	case $1 in
	--clean) clean=(--clean); shift ;;
	--resubmit) resubmit=1; shift ;;
	-x) { [ "$resubmit" = 1 ] && [ $# -gt 2 ]; } || usage; newopts+=(-x "$2"); shift 2 ;;
	*) usage ;;
	esac
done
[ $# = 1 ] || usage
label=$1
outdir=$(cd -- "$1" && pwd)

# Every round that has a job, in order. A round without one whose jobs are
# in the queue, found by its token, had its submit.sh stopped outright
# after it submitted them held, before it recorded them: they never ran,
# and are named.
rounds=() strays=0
queue=$(squeue -h -u "$(id -un)" -o '%F %k') || { echo "summary.sh: squeue failed" >&2; exit 1; }
while IFS= read -r n; do
	d=$outdir/slurm/$n
	if [ -s "$d/job" ]; then
		rounds+=("$d")
	elif [ -s "$d/submitter" ] && read -r _ _ token <"$d/submitter" &&
		jobs=$(awk -v t="$token" '$2 == t { print $1 }' <<<"$queue" | sort -n | xargs) && [ -n "$jobs" ]; then
		echo "summary.sh: round $n: its submit.sh stopped after it submitted job $jobs, held, and before it recorded it: it never ran; scancel $jobs" >&2
		strays=1
	fi
done < <(find "$outdir/slurm" -mindepth 1 -maxdepth 1 -type d -name '[1-9]*' -printf '%f\n' 2>/dev/null |
	grep -x '[0-9]*' | sort -n)
[ ${#rounds[@]} -gt 0 ] || { [ "$strays" = 1 ] || echo "summary.sh: no job was submitted into $1" >&2; exit 2; }
last=${rounds[${#rounds[@]} - 1]}

# The tasks that Slurm still has queued or running, as "JOB TASK", and
# the temporary outputs they may be writing.
queue=$(squeue -h -r -u "$(id -un)" -o '%F %K %t') || { echo "summary.sh: squeue failed" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
awk '$2 != "N/A" { print }' <<<"$queue" >"$scratch/waiting"
mapfile -t live < <(awk '{ print "slurm" $1 "_" $2 }' "$scratch/waiting")
# What is resubmitted replaces the outputs that ended tasks left half made.
[ "$resubmit" = 0 ] || clean=(--clean)
"$here/../stale.sh" "${clean[@]}" "$outdir" "${live[@]}"
status=0
"$here/../tally.sh" -r -w "$scratch/waiting" -o "$outdir" "$label" "$scratch/todo" "${rounds[@]}" || status=$?
[ "$status" -le 1 ] || exit "$status"
[ "$resubmit" = 1 ] || exit "$status"

for r in "${rounds[@]}"; do
	cut -d ' ' -f 1 "$r/job"
done >"$scratch/jobs"
if cut -d ' ' -f 1 "$scratch/waiting" | grep -q -x -F -f "$scratch/jobs"; then
	echo "summary.sh: tasks of these rounds are still queued or running: resubmit once they have ended" >&2
	exit 1
elif [ ! -s "$scratch/todo" ]; then
	echo "summary.sh: nothing to resubmit"
	exit "$status"
fi
mapfile -d '' options <"$last/options"
if [ ${#newopts[@]} -gt 0 ]; then
	kept=()
	for ((i = 0; i < ${#options[@]}; i++)); do
		case ${options[i]} in
		-x) i=$((i + 1)) ;;
		-f) kept+=(-f) ;;
		*) kept+=("${options[i]}" "${options[i + 1]}"); i=$((i + 1)) ;;
		esac
	done
	options=("${kept[@]}" "${newopts[@]}")
fi
mapfile -d '' filter <"$last/filter"
(cd -- "$(<"$last/cwd")" && "$here/submit.sh" -0 "${options[@]}" "$scratch/todo" "$outdir" "${filter[@]}")
