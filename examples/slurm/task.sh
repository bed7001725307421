#!/bin/bash
# One task of the array job that submit.sh sends: converts its slice of the
# round's list with convert.sh, one line for each file into the task's log,
# then records that it finished. A task that never ran, or did not get to
# its end, leaves no record.
#
#   task.sh ROUND SLICE CONVERT [CONVERT_ARG...]
set -u
round=$1 slice=$2 convert=$3
shift 3
id=${SLURM_ARRAY_TASK_ID:?task.sh runs as a task of an array job}
first=$((id * slice + 1))
last=$((first + slice - 1))
sed -n "${first},${last}p;${last}q" "$round/list" | "$convert" "$@" >"$round/task-$id.log"
status=$?
echo "job ${SLURM_ARRAY_JOB_ID}_$id on $HOSTNAME: status $status" >"$round/task-$id.done"
exit $status
