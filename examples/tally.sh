#!/usr/bin/env bash
# Says how the tasks of slice.sh in DIR went, from DIR/list and the tasks'
# logs and records, for the summary of each recipe: the line of each file
# that failed, as convert.sh printed it (failed; the filter's status; the
# decompressor's; the message; the file), a line for each file of a task
# that never ran or did not get to its end ("not run", the task, the cause,
# the file), then the counts after LABEL. The files of those lines go into
# the file TODO, one a line. The tasks WAITING, still queued or running,
# are only counted.
#
#   tally.sh [-p PREFIX] DIR LABEL TODO [WAITING...]
#
# DIR/slices holds the number of files, the files a task and the number of
# tasks; PREFIX goes before each task's number in a line (a Slurm job's
# "JOBID_"). Every task and every file is counted from the list, so a task
# that left no trace is named too. The status is 0 when every file was
# converted or skipped, else 1.
set -euo pipefail
prefix=''
[ "${1:-}" != -p ] || { prefix=$2; shift 2; }
[ $# -ge 3 ] || { echo "usage: tally.sh [-p PREFIX] DIR LABEL TODO [WAITING...]" >&2; exit 2; }
dir=$1 label=$2 todo=$3
shift 3
read -r files size tasks <"$dir/slices"
: >"$todo"
awk -v dir="$dir" -v label="$label" -v todo="$todo" -v prefix="$prefix" -v files="$files" \
	-v size="$size" -v tasks="$tasks" -v waiting="$*" '
	# The file that a log line is about: what follows its fourth tab.
	function file(line, i) {
		for (i = 0; i < 4; i++) line = substr(line, index(line, "\t") + 1)
		return line
	}
	BEGIN { n = split(waiting, w, " "); for (i = 1; i <= n; i++) queued[w[i]] = 1 }
	{ list[NR] = $0 }
	END {
		if (NR != files) { print "tally.sh: " dir "/list has " NR " files, not " files > "/dev/stderr"; exit 2 }
		for (t = 0; t < tasks; t++) {
			first = t * size + 1
			last = first + size - 1 < NR ? first + size - 1 : NR
			if (t in queued) { count["waiting"] += last - first + 1; continue }
			logf = dir "/task-" t ".log"
			k = 0
			while ((getline line < logf) > 0) logged[first + k++] = line
			close(logf)
			record = dir "/task-" t ".done"
			finished = (getline line < record) > 0
			close(record)
			why = finished ? "finished without a line for it" : k ? "did not finish" : "never ran"
			for (i = first; i <= last; i++) {
				if ((i in logged) && file(logged[i]) == list[i]) {
					state = substr(logged[i], 1, index(logged[i], "\t") - 1)
					count[state]++
					if (state == "ok" || state == "skipped") continue
					print logged[i]
				} else {
					count["not run"]++
					printf "not run\ttask %s%d\t-\t%s\t%s\n", prefix, t, why, list[i]
				}
				print list[i] > todo
			}
			delete logged
		}
		printf "%s: %d files in %d tasks of %d: %d ok, %d skipped, %d failed, %d not run", label, NR, tasks, size, count["ok"], count["skipped"], count["failed"], count["not run"]
		if (count["waiting"]) printf ", %d waiting in tasks still queued or running", count["waiting"]
		printf "\n"
		exit (NR != count["ok"] + count["skipped"])
	}' "$dir/list"
