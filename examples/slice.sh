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
# DIR/task-ID.done is the task's record, one line padded with blanks to a
# fixed length: the recipes make it before the task runs ("not started"),
# so that the task writes over it in place, which needs no room on a full
# disk. The task writes "started" first, then how it ended: "status S"
# when it got to its end, "stopped by SIGNAL" when it was stopped and
# could say so, and after either "its log not written" with the room left
# then, when a line of its log could not be written (convert.sh stops
# there). A task whose record says "started" and no end was killed
# outright (SIGKILL, its node lost); tally.sh reads the records.
set -u
dir=$1 size=$2 id=$3 convert=$4
shift 4
first=$((id * size + 1))
log=$dir/task-$id.log record=$dir/task-$id.done

# recorded TEXT: the record "task ID on HOST: TEXT", in place.
recorded() {
	printf '%-255s\n' "task $id on $HOSTNAME: $1" 2>/dev/null 1<>"$record"
}

# room: why a write into DIR failed, by the room left there now.
room() {
	local avail size
	read -r avail size < <(stat -f -c '%a %S' -- "$dir" 2>/dev/null) || { echo "its log not written"; return; }
	avail=$((avail * size / 1024))
	if [ "$avail" -lt 1024 ]; then
		echo "its log not written: no space left ($avail KiB free)"
	else
		echo "its log not written: $avail KiB free (a quota may be full)"
	fi
}

if ! recorded started; then
	echo "slice.sh: task $id on $HOSTNAME: cannot write its record $record" >&2
	exit 1
fi
if ! exec 3>"$log"; then
	echo "slice.sh: task $id on $HOSTNAME: cannot write its log $log" >&2
	recorded "status 1; $(room)"
	exit 1
fi

# stopped SIGNAL STATUS: the record of a task stopped by SIGNAL. The
# conversion is stopped first, by SIGTERM: a command started in the
# background, as it is, ignores SIGINT.
pid=''
# shellcheck disable=SC2317	# called by the traps
stopped() {
	trap '' HUP INT TERM
	[ -z "$pid" ] || { kill -TERM "$pid" 2>/dev/null; wait "$pid"; }
	recorded "stopped by SIG$1"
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
# Status 3: a line of the log could not be written; the room is looked at
# now, as the task stops there.
if [ "$status" = 3 ]; then
	recorded "status 3; $(room)"
else
	recorded "status $status"
fi
exit $status
