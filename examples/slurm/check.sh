#!/usr/bin/env bash
# The short job that submit.sh sends before the array, with the array's
# options and environment: whether the filter and each decompressor that
# the list needs are on the node and run. The array waits for it
# (--dependency=afterok), so that a tool missing on the nodes stops the
# submission instead of failing every file of the job.
#
#   check.sh [-f] FILTER [DECOMPRESSOR...]
#
# Prints "found TOOL PATH" or "missing TOOL WHY" for each, tab-separated,
# then "go on" or "stop" on a line of its own. The status is 1 when a tool
# is missing, unless -f says to go on without it (the files that need it
# then fail, each with its cause).
set -u
force=0
[ "${1:-}" != -f ] || { force=1; shift; }
echo "on ${HOSTNAME:-$(uname -n)}"
missing=0
for tool; do
	why=''
	if ! path=$(command -v "$tool"); then
		why="not found on the PATH of the job"
	else
		case ${tool##*/} in
		clauseflat) got=$(printf 'p cnf 1 1\n1 0\n' | "$tool" -n 2>&1) && [ "$got" = '1 ' ] ;;
		clausewrap) got=$(printf '1 1\n1 1\n' | "$tool" 2>&1) && [ "$got" = $'p cnf 1 1\n1 0' ] ;;
		xz | gzip | bzip2 | zstd) got=$(printf 'x' | "$tool" -c 2>&1 | "$tool" -dc 2>&1) && [ "$got" = x ] ;;
		*) true ;;
		esac || why="does not run here: ${got//$'\n'/; }"
	fi
	if [ -n "$why" ]; then
		printf 'missing\t%s\t%s\n' "$tool" "$why"
		missing=1
	else
		printf 'found\t%s\t%s\n' "$tool" "$path"
	fi
done
if [ "$missing" = 1 ] && [ "$force" = 0 ]; then
	echo stop
	exit 1
fi
echo "go on"
