#!/usr/bin/env bash
# Says how the last round that submit.sh sent into OUTDIR went: a line for
# each file that failed, as convert.sh printed it (ok, skipped or failed;
# the filter's status; the decompressor's; the message; the file), a line
# for each file of a task that never ran or did not get to its end
# ("not run", the task, the cause, the file), then the counts. With
# --resubmit, those files are submitted again as a new round, with the
# options and the filter of the last.
#
#   summary.sh [--resubmit] OUTDIR
#
# Every task and every file is counted from the round's own list, so a task
# that was cancelled before it started is named too, though Slurm keeps no
# trace of it. The status is 0 when every file of the round was converted
# or skipped, else 1; while tasks of the job are still queued or running,
# they are counted as waiting, the status is 1, and --resubmit refuses.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
resubmit=0
[ "${1:-}" != --resubmit ] || { resubmit=1; shift; }
[ $# = 1 ] || { echo "usage: summary.sh [--resubmit] OUTDIR" >&2; exit 2; }
outdir=$(cd -- "$1" && pwd)
round=0
while [ -s "$outdir/slurm/$((round + 1))/job" ]; do
	round=$((round + 1))
done
[ "$round" -gt 0 ] || { echo "summary.sh: no job was submitted into $outdir" >&2; exit 2; }
r=$outdir/slurm/$round
job=$(<"$r/job")
read -r files slice tasks <"$r/slices"

# The tasks of the job that Slurm still has queued or running.
queue=$(squeue -h -r -u "$(id -un)" -o '%F %K') || { echo "summary.sh: squeue failed" >&2; exit 1; }
waiting=$(awk -v job="$job" '$1 == job { printf "%s ", $2 }' <<<"$queue")

todo=$(mktemp)
trap 'rm -f "$todo"' EXIT
status=0
awk -v r="$r" -v round="$round" -v job="$job" -v files="$files" -v slice="$slice" -v tasks="$tasks" \
	-v waiting="$waiting" -v todo="$todo" '
	# The file that a log line is about: what follows its fourth tab.
	function file(line, i) {
		for (i = 0; i < 4; i++) line = substr(line, index(line, "\t") + 1)
		return line
	}
	BEGIN { n = split(waiting, w, " "); for (i = 1; i <= n; i++) queued[w[i]] = 1 }
	{ list[NR] = $0 }
	END {
		if (NR != files) { print "summary.sh: the round list of " r " has " NR " files, not " files > "/dev/stderr"; exit 2 }
		for (t = 0; t < tasks; t++) {
			first = t * slice + 1
			last = first + slice - 1 < NR ? first + slice - 1 : NR
			if (t in queued) { count["waiting"] += last - first + 1; continue }
			logf = r "/task-" t ".log"
			k = 0
			while ((getline line < logf) > 0) logged[first + k++] = line
			close(logf)
			record = r "/task-" t ".done"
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
					printf "not run\ttask %d\t-\t%s (job %s_%d)\t%s\n", t, why, job, t, list[i]
				}
				print list[i] > todo
			}
			delete logged
		}
		printf "round %d (job %s): %d files in %d tasks of %d: %d ok, %d skipped, %d failed, %d not run", round, job, NR, tasks, slice, count["ok"], count["skipped"], count["failed"], count["not run"]
		if (count["waiting"]) printf ", %d waiting in tasks still queued or running", count["waiting"]
		printf "\n"
		exit (NR != count["ok"] + count["skipped"])
	}' "$r/list" || status=$?
[ "$status" -le 1 ] || exit "$status"

if [ "$resubmit" = 1 ]; then
	if [ -n "$waiting" ]; then
		echo "summary.sh: job $job still has tasks queued or running: resubmit once they have ended" >&2
		exit 1
	elif [ ! -s "$todo" ]; then
		echo "summary.sh: nothing to resubmit"
	else
		mapfile -d '' options <"$r/options"
		mapfile -d '' filter <"$r/filter"
		(cd -- "$(<"$r/cwd")" && "$here/submit.sh" "${options[@]}" "$todo" "$outdir" "${filter[@]}")
	fi
fi
exit "$status"
