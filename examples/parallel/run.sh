#!/usr/bin/env bash
# Converts the files of a list with one filter on this machine with GNU
# parallel: the list in slices of FILES, one by default, a job for each
# slice (../slice.sh, ../convert.sh), a job per core at once unless -j says
# otherwise, each output into OUTDIR. A file that fails stops no other
# (--halt never).
#
#   run.sh [-0] [-j JOBS] [-n FILES] [-e SUFFIX] LIST OUTDIR FILTER [ARG...]
#   run.sh [-j JOBS] --resume-failed OUTDIR
#
# The list has one file a line, or with -0 each ended by a NUL (find
# -print0); a name not from / is taken from the folder this is run in.
# OUTDIR/parallel/ keeps the list, each name made absolute, the command,
# parallel's --joblog (a line for each job that ended, with its exit
# status), and for each job, numbered from 0 there, its log task-ID.log
# and its record task-ID.done (../slice.sh). The second form runs again,
# with the same list and command, each job that failed and each that never
# ran or did not end (--resume-failed); outputs already made are not made
# again by either. summary.sh says how it went.
#
# One run at a time converts into OUTDIR: each holds a lock on
# OUTDIR/parallel.lock, and another run into the same folder refuses,
# with status 1. A run removes what an earlier one's jobs killed outright
# left (../stale.sh). Otherwise the status is parallel's: 0 when every job
# succeeded, else the number of jobs that failed (101 for more than 100).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/.." && pwd)
convert=$examples/convert.sh
usage() {
	echo "usage: run.sh [-0] [-j JOBS] [-n FILES] [-e SUFFIX] LIST OUTDIR FILTER [ARG...]" >&2
	echo "       run.sh [-j JOBS] --resume-failed OUTDIR" >&2
	exit 2
}
procs=() size=1 suffix=() nul=()
while [ $# -gt 0 ]; do
	case $1 in
	-0) nul=(-0); shift ;;
	-j) [ $# -ge 2 ] || usage; procs=(-j "$2"); shift 2 ;;
	-n) { [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]]; } || usage; size=$2; shift 2 ;;
	-e) [ $# -ge 2 ] || usage; suffix=(-e "$2"); shift 2 ;;
	--resume-failed) break ;;
	-*) usage ;;
	*) break ;;
	esac
done

# lock OUTDIR: the lock of the runs into OUTDIR, held until every process
# of this run has ended (they inherit it). Once it is held, no job of
# another run is at work there: the temporary outputs that jobs killed
# outright left behind are removed, and named on standard error.
lock() {
	exec 9>>"$1/parallel.lock"
	flock -n 9 || { echo "run.sh: another run.sh is converting into $1: wait until it has ended" >&2; exit 1; }
	"$examples/stale.sh" --clean "$1" 'slurm*' >&2
}

if [ "${1:-}" = --resume-failed ]; then
	[ $# = 2 ] || usage
	outdir=$(cd -- "$2" && pwd)
	state=$outdir/parallel
	[ -s "$state/command" ] || { echo "run.sh: no run of run.sh in $2" >&2; exit 2; }
	lock "$outdir"
	mapfile -d '' command <"$state/command"
	cd -- "$(<"$state/cwd")"
	resume=(--resume-failed)
else
	[ $# -ge 3 ] || usage
	list=$1 outdir=$2
	shift 2
	mkdir -p -- "$outdir"
	outdir=$(cd -- "$outdir" && pwd)
	state=$outdir/parallel
	lock "$outdir"
	rm -rf -- "$state"
	mkdir -- "$state"
	"$convert" -c "${nul[@]}" -w "$state/list" "${suffix[@]}" "$outdir" "$@" <"$list"
	files=$(tr -cd '\0' <"$state/list" | wc -c)
	tasks=$(((files + size - 1) / size))
	echo "$files $size $tasks" >"$state/slices"
	seq 0 $((tasks - 1)) >"$state/tasks"
	command=("$examples/slice.sh" "$state" "$size" {} "$convert" "${suffix[@]}" "$outdir" "$@")
	printf '%s\0' "${command[@]}" >"$state/command"
	pwd >"$state/cwd"
	resume=()
fi
# A job stopped with parallel (SIGTERM, a closing terminal) has 3 s to
# remove its temporary output and record how it ended before SIGKILL.
exec parallel "${resume[@]}" "${procs[@]}" --halt never --termseq TERM,3000,KILL,25 \
	--joblog "$state/joblog" -a "$state/tasks" -q "${command[@]}"
