#!/bin/bash
# The batch script of the array job that submit.sh sends: each task
# converts its slice of the round's list (../slice.sh).
#
#   task.sh SLICE DIR SIZE CONVERT [CONVERT_ARG...]
set -u
exec "$1" "$2" "$3" "${SLURM_ARRAY_TASK_ID:?task.sh runs as a task of an array job}" "${@:4}"
