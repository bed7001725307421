#!/usr/bin/env bash
# Converts the files of a list with one filter on this machine with GNU
# parallel: a job for each file (../convert.sh), one for each core at once
# unless -j says otherwise, each output into OUTDIR. A file that fails
# stops no other (--halt never).
#
#   run.sh [-j JOBS] [-e SUFFIX] LIST OUTDIR FILTER [ARG...]
#   run.sh [-j JOBS] --resume-failed OUTDIR
#
# The list has one file a line, named from the folder this is run in.
# OUTDIR/parallel/ keeps a copy of it, the command, parallel's --joblog (a
# line for each job that ended, with its exit status) and "status", the
# line that convert.sh printed for each job after the job's number and a
# tab. The second form runs again, with the same list and command, each job
# that failed and each that never ran or did not end (--resume-failed);
# outputs already made are not made again by either. summary.sh says how
# it went. The status is parallel's: 0 when every job succeeded, else the
# number of jobs that failed (101 for more than 100).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
convert=$(cd "$here/.." && pwd)/convert.sh
usage() {
	echo "usage: run.sh [-j JOBS] [-e SUFFIX] LIST OUTDIR FILTER [ARG...]" >&2
	echo "       run.sh [-j JOBS] --resume-failed OUTDIR" >&2
	exit 2
}
procs=() suffix=()
while [ $# -gt 0 ]; do
	case $1 in
	-j) [ $# -ge 2 ] || usage; procs=(-j "$2"); shift 2 ;;
	-e) [ $# -ge 2 ] || usage; suffix=(-e "$2"); shift 2 ;;
	--resume-failed) break ;;
	-*) usage ;;
	*) break ;;
	esac
done

if [ "${1:-}" = --resume-failed ]; then
	[ $# = 2 ] || usage
	state=$(cd -- "$2" && pwd)/parallel
	[ -s "$state/command" ] || { echo "run.sh: no run of run.sh in $2" >&2; exit 2; }
	mapfile -d '' command <"$state/command"
	cd -- "$(<"$state/cwd")"
	resume=(--resume-failed)
else
	[ $# -ge 3 ] || usage
	list=$1 outdir=$2
	shift 2
	mkdir -p -- "$outdir"
	state=$(cd -- "$outdir" && pwd)/parallel
	rm -rf -- "$state"
	mkdir -- "$state"
	sed '/^$/d' -- "$list" >"$state/list"
	outdir=$(cd -- "$outdir" && pwd)
	# Two files with one output would each be taken for the other's.
	if ! same=$("$convert" -c "${suffix[@]}" "$outdir" "$@" <"$state/list"); then
		printf 'run.sh: more than one file of the list would be written to each of:\n%s\n' "$same" >&2
		exit 1
	fi
	command=("$convert" -i {} "${suffix[@]}" "$outdir" "$@")
	printf '%s\0' "${command[@]}" >"$state/command"
	pwd >"$state/cwd"
	resume=()
fi
exec parallel "${resume[@]}" "${procs[@]}" --halt never --joblog "$state/joblog" --tagstring '{#}' \
	-a "$state/list" -q "${command[@]}" >>"$state/status"
