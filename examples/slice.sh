#!/usr/bin/env bash
# Converts one slice of a list with convert.sh: the task that each recipe
# runs, as an array task of Slurm or as a job of GNU parallel. DIR/list
# holds the files, each ended by a NUL; slice ID, from 0, is its entries
# ID * SIZE + 1 to (ID + 1) * SIZE, numbered from 1.
#
#   slice.sh DIR SIZE ID CONVERT [CONVERT_ARG...]
#
# DIR/task-ID.log gets convert.sh's lines, each after its entry's number
# in the list: a line "started" before each file, then the file's own.
# DIR/task-ID.done records how the task ended: "status S" when it got to
# its end, "stopped by SIGNAL" when it was stopped and could say so. A task
# with no record was killed outright (SIGKILL, its node lost) or never ran;
# tally.sh tells which from its log. A task that cannot write its log
# says so on standard error (for Slurm, its slurm-ID.out) and ends.
set -u
dir=$1 size=$2 id=$3 convert=$4
shift 4
first=$((id * size + 1))
log=$dir/task-$id.log record=$dir/task-$id.done
rm -f -- "$record"
if ! exec 3>"$log"; then
	echo "slice.sh: task $id on $HOSTNAME: cannot write its log $log" >&2
	exit 1
fi

# stopped SIGNAL STATUS: the record of a task stopped by SIGNAL. The
# conversion is stopped first, by SIGTERM: a command started in the
# background, as it is, ignores SIGINT.
pid=''
# shellcheck disable=SC2317	# called by the traps
stopped() {
	[ -z "$pid" ] || { kill -TERM "$pid" 2>/dev/null; wait "$pid"; }
	echo "task $id on $HOSTNAME: stopped by SIG$1" >"$record"
	exit "$2"
}
trap 'stopped HUP 129' HUP
trap 'stopped INT 130' INT
trap 'stopped TERM 143' TERM

mapfile -d '' -s $((first - 1)) -n "$size" entries <"$dir/list"
# In the background, so that a signal is taken at once, not once the
# conversion is over.
printf '%s\0' "${entries[@]}" | "$convert" -0 -n "$first" "$@" >&3 &
pid=$!
wait "$pid"
status=$?
pid=''
echo "task $id on $HOSTNAME: status $status" >"$record"
exit $status
