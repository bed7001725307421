#!/usr/bin/env bash
# Converts the files of a list with one filter on this machine with GNU
# parallel: the list in slices of FILES, one by default, a job for each
# slice (../slice.sh, ../convert.sh), a job per core at once unless -j says
# otherwise, each output into OUTDIR. A file that fails stops no other
# (--halt never).
#
#   run.sh [-0] [-f] [-j JOBS] [-n FILES] [-e SUFFIX] LIST OUTDIR FILTER [ARG...]
#   run.sh [-f] [-j JOBS] --resume-failed OUTDIR
#
# The list has one file a line, or with -0 each ended by a NUL (find
# -print0); a name not from / is taken from the folder this is run in.
# OUTDIR/parallel/ keeps the list, each name made absolute, the command,
# the outputs' suffix, parallel's --joblog (a line for each job that
# ended, with its exit status), the record of which file made each output
# of the runs before (made), and for each job, numbered from 0 there, its
# log task-ID.log and its record task-ID.done (../slice.sh). The second
# form runs again, with the same list and command, each job that failed,
# each that never ran or did not end (--resume-failed), and each with an
# output that is no longer there; outputs already made are not made again
# by either. summary.sh says how it went.
#
# Before anything in OUTDIR changes, a run checks that it can start: no
# other run holds the lock OUTDIR/parallel.lock (one run at a time
# converts into a folder), the list can be read and names files, no two of
# them would make one output, each output already in OUTDIR was made from
# the same file (by the record of the runs before), the filter and each
# decompressor that the list needs are found here (-f goes on without
# them: the files that need them fail), and OUTDIR has room for the run's
# own files. Only then does it replace the record of the run before and
# remove what that run's jobs killed outright left (../stale.sh).
#
# The status: 0 when every job succeeded; else parallel's count of the jobs
# that failed (101 for more than 100), after a line on standard error with
# the counts and the command that names each file; 102 for a run refused,
# which changed nothing; 103 for a tool missing (GNU parallel, flock, or
# unless -f the filter or a decompressor); 2 for a wrong command line.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/.." && pwd)
convert=$examples/convert.sh
usage() {
	echo "usage: run.sh [-0] [-f] [-j JOBS] [-n FILES] [-e SUFFIX] LIST OUTDIR FILTER [ARG...]" >&2
	echo "       run.sh [-f] [-j JOBS] --resume-failed OUTDIR" >&2
	exit 2
}
refuse() { printf 'run.sh: %s\n' "$*" >&2; exit 102; }
lacking() { printf 'run.sh: %s\n' "$*" >&2; exit 103; }
procs=() size=1 suffix=() nul=() force=0
while [ $# -gt 0 ]; do
	case $1 in
	-0) nul=(-0); shift ;;
	-f) force=1; shift ;;
	-j) [ $# -ge 2 ] || usage; procs=(-j "$2"); shift 2 ;;
	-n) { [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]]; } || usage; size=$2; shift 2 ;;
	-e) [ $# -ge 2 ] || usage; suffix=(-e "$2"); shift 2 ;;
	--resume-failed) break ;;
	-*) usage ;;
	*) break ;;
	esac
done
command -v parallel >/dev/null || lacking "GNU parallel not found (apt-get install parallel)"
command -v flock >/dev/null || lacking "flock not found (apt-get install util-linux)"
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

# lock OUTDIR: the lock of the runs into OUTDIR, held until every process
# of this run has ended (they inherit it). Once it is held, no job of
# another run is at work there. A run stopped while it replaced the record
# of the run before leaves that record in .partial/parallel.old: it is put
# back.
lock() {
	exec 9>>"$1/parallel.lock" || refuse "cannot open the lock $1/parallel.lock"
	flock -n 9 || refuse "another run.sh is converting into $1: wait until it has ended"
	[ -e "$1/parallel" ] || [ ! -d "$1/.partial/parallel.old" ] || mv -- "$1/.partial/parallel.old" "$1/parallel"
}

# tools LIST FILTER: unless -f, refuses a run whose filter, or a
# decompressor that a file of LIST (NUL-separated) needs, is not found.
tools() {
	local z tool
	[ "$force" = 0 ] || return 0
	command -v "$2" >/dev/null || lacking "$2 not found: nothing converted (-f converts nothing either: every file needs it)"
	for z in xz:xz gz:gzip bz2:bzip2 zst:zstd; do
		tool=${z#*:}
		if ! command -v "$tool" >/dev/null && grep -q -z "\.${z%%:*}\$" "$1"; then
			lacking "$tool not found, which files of the list need: nothing converted (-f converts the other files)"
		fi
	done
}

# made: the record of which file made each output of the runs into OUTDIR
# so far, "OUTPUT<tab>FILE" a line, into $scratch/made: the last run's
# record and its logs, the later for an output in both.
made() {
	local status=0
	: >"$scratch/made.last"
	if [ -s "$state/slices" ]; then
		"$examples/tally.sh" -o "$outdir" -m "$scratch/made.last" "$outdir" /dev/null "$state" >/dev/null || status=$?
		[ "$status" -le 1 ] || refuse "the record of the run before in $state cannot be read"
	fi
	{ [ ! -f "$state/made" ] || cat -- "$state/made"; cat -- "$scratch/made.last"; } |
		awk -F '\t' '!($1 in m) { order[++n] = $1 } { m[$1] = $0 } END { for (i = 1; i <= n; i++) print m[order[i]] }' >"$scratch/made"
}

# records DIR TASKS: each task's record, made before the task runs, so
# that the task can write over it on a full disk (../slice.sh).
records() {
	awk -v dir="$1" -v tasks="$2" 'BEGIN {
		for (t = 0; t < tasks; t++) {
			f = dir "/task-" t ".done"
			printf "%-255s\n", "task " t ": not started" > f
			if (close(f) != 0) exit 1
		}
	}'
}

# staged: the record of the new run, made in .partial/parallel.new, where
# it replaces nothing yet; each write checked.
staged() {
	local new=$outdir/.partial/parallel.new files tasks
	rm -rf -- "$new"
	files=$(tr -cd '\0' <"$scratch/list" | wc -c)
	tasks=$(((files + size - 1) / size))
	command=("$examples/slice.sh" "$state" "$size" {} "$convert" "${suffix[@]}" "$outdir" "$@")
	if ! { mkdir -p -- "$new" && cp -- "$scratch/list" "$new/list" && cp -- "$scratch/made" "$new/made" &&
		echo "$files $size $tasks" >"$new/slices" && seq 0 $((tasks - 1)) >"$new/tasks" &&
		printf '%s\0' "${command[@]}" >"$new/command" && pwd >"$new/cwd" &&
		printf '%s\n' "$outsuffix" >"$new/suffix" && records "$new" "$tasks"; } 2>"$scratch/err"; then
		rm -rf -- "$new"
		refuse "cannot write the run's record in $outdir ($(tail -n 1 "$scratch/err")$(room)): nothing changed"
	fi
}

# room: the room left in OUTDIR, after a write that failed.
room() {
	local avail size
	read -r avail size < <(stat -f -c '%a %S' -- "$outdir" 2>/dev/null) || return 0
	avail=$((avail * size / 1024))
	if [ "$avail" -lt 1024 ]; then
		printf '; no space left: %s KiB free' "$avail"
	else
		printf '; %s KiB free' "$avail"
	fi
}

# replace: the new run's record in the place of the last one's, by renames.
replace() {
	local old=$outdir/.partial/parallel.old
	rm -rf -- "$old"
	[ ! -e "$state" ] || mv -- "$state" "$old"
	mv -- "$outdir/.partial/parallel.new" "$state"
	rm -rf -- "$old"
}

# redo: takes out of the joblog the jobs of the files whose output is no
# longer there (their jobs succeeded), so that --resume-failed runs them again (it runs again
# those that failed, and those not in the joblog).
redo() {
	local status=0
	[ -s "$state/joblog" ] || return 0
	"$examples/tally.sh" -o "$outdir" -t "$scratch/redo" "$outdir" /dev/null "$state" >/dev/null || status=$?
	[ "$status" -le 1 ] || refuse "the record of the run in $state cannot be read"
	[ -s "$scratch/redo" ] || return 0
	if ! { awk 'NR == FNR { redo[$1 + 1] = 1; next } FNR == 1 || !($1 in redo)' "$scratch/redo" "$state/joblog" >"$scratch/joblog" &&
		cat -- "$scratch/joblog" >"$state/joblog"; }; then
		refuse "cannot write $state/joblog"
	fi
}

if [ "${1:-}" = --resume-failed ]; then
	[ $# = 2 ] || usage
	outdir=$(cd -- "$2" 2>/dev/null && pwd) || refuse "no folder $2"
	state=$outdir/parallel
	lock "$outdir"
	[ -s "$state/command" ] || refuse "no run of run.sh in $2"
	mapfile -d '' command <"$state/command"
	# slice.sh STATE SIZE {} CONVERT [-e SUFFIX] OUTDIR FILTER [ARG...]
	if [ "${command[5]}" = -e ]; then tools "$state/list" "${command[8]}"; else tools "$state/list" "${command[6]}"; fi
	redo
	"$examples/stale.sh" --clean "$outdir" 'slurm*' >&2
	cd -- "$(<"$state/cwd")"
	resume=(--resume-failed)
else
	[ $# -ge 3 ] || usage
	list=$1 outdir=$2
	shift 2
	label=$outdir
	outsuffix=${suffix[1]:-}
	case ${outsuffix:-${1##*/}} in
	clauseflat) outsuffix=lines ;;
	clausewrap) outsuffix=cnf ;;
	esac
	[ -r "$list" ] || refuse "cannot read the list $list"
	outdir=$(realpath -m -s -- "$outdir")
	"$convert" -c "${nul[@]}" -w "$scratch/list" "${suffix[@]}" "$outdir" "$@" <"$list" || exit 102
	tools "$scratch/list" "$1"
	mkdir -p -- "$outdir" || refuse "cannot make $outdir"
	state=$outdir/parallel
	lock "$outdir"
	made
	"$convert" -c -0 -m "$scratch/made" "${suffix[@]}" "$outdir" "$@" <"$scratch/list" || exit 102
	staged "$@"
	"$examples/stale.sh" --clean "$outdir" 'slurm*' >&2
	replace
	resume=()
fi
label=${label:-$2}

# A job stopped with parallel (SIGTERM, a closing terminal) has 3 s to
# remove its temporary output and record how it ended before SIGKILL.
# parallel runs in the background, so that a signal to run.sh is passed
# on to it at once.
parallel "${resume[@]}" "${procs[@]}" --halt never --termseq TERM,3000,KILL,25 \
	--joblog "$state/joblog" -a "$state/tasks" -q "${command[@]}" &
pid=$!
for sig in HUP INT TERM; do
	# shellcheck disable=SC2064	# the signal, now
	trap "kill -$sig $pid 2>/dev/null" "$sig"
done
status=0
while :; do
	wait "$pid" && break
	status=$?
	kill -0 "$pid" 2>/dev/null || break
done
[ "$status" = 0 ] && exit 0
counts=$("$examples/tally.sh" -o "$outdir" "$label" /dev/null "$state" 2>/dev/null | tail -n 1) || true
echo "run.sh: ${counts:-parallel ended with status $status}; $(dirname "$0")/summary.sh $label names each file" >&2
exit "$status"
