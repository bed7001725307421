#!/bin/bash
# Converts one slice of a list with convert.sh: the task that each recipe
# runs, as an array task of Slurm or as a job of GNU parallel. Slice ID,
# from 0, is the files ID * SIZE + 1 to (ID + 1) * SIZE of DIR/list. The
# line of each file goes into DIR/task-ID.log, and DIR/task-ID.done records
# that the task got to its end, so that a task that never ran, or was
# stopped, is told by the record it lacks (tally.sh).
#
#   slice.sh DIR SIZE ID CONVERT [CONVERT_ARG...]
set -u
dir=$1 size=$2 id=$3 convert=$4
shift 4
first=$((id * size + 1))
last=$((first + size - 1))
rm -f "$dir/task-$id.done"
sed -n "${first},${last}p;${last}q" "$dir/list" | "$convert" "$@" >"$dir/task-$id.log"
status=$?
echo "task $id on $HOSTNAME: status $status" >"$dir/task-$id.done"
exit $status
