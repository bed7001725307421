#!/usr/bin/env bash
# Says how the conversion that run.sh made into OUTDIR went, by the last
# entry of each job in parallel's joblog: a line for each file that failed,
# as convert.sh printed it (ok, skipped or failed; the filter's status; the
# decompressor's; the message; the file), a line for each file whose job
# never ran or did not end ("not run", the job, the cause, the file), then
# the counts. run.sh --resume-failed OUTDIR runs those jobs again.
#
#   summary.sh OUTDIR
#
# Every job is counted from the list, so a job that never started is named
# too. The status is 0 when every file was converted or skipped, else 1.
set -euo pipefail
[ $# = 1 ] || { echo "usage: summary.sh OUTDIR" >&2; exit 2; }
state=$1/parallel
[ -s "$state/command" ] || { echo "summary.sh: no run of run.sh in $1" >&2; exit 2; }
awk -v joblog="$state/joblog" -v status="$state/status" '
	# The file that a status line is about: what follows its fourth tab.
	function file(line, i) {
		for (i = 0; i < 4; i++) line = substr(line, index(line, "\t") + 1)
		return line
	}
	BEGIN {
		FS = "\t"
		while ((getline < joblog) > 0)
			if ($1 ~ /^[0-9]+$/) ended[$1] = $7 " " $8
		while ((getline line < status) > 0) {
			seq = substr(line, 1, index(line, "\t") - 1)
			said[seq] = substr(line, length(seq) + 2)
		}
	}
	{ list[NR] = $0 }
	END {
		for (i = 1; i <= NR; i++) {
			if (!(i in ended)) {
				count["not run"]++
				printf "not run\tjob %d\t-\tnever ran or did not end\t%s\n", i, list[i]
				continue
			}
			line = (i in said) && file(said[i]) == list[i] ? said[i] : ""
			state = substr(line, 1, index(line, "\t") - 1)
			if (ended[i] == "0 0" && (state == "ok" || state == "skipped")) {
				count[state]++
				continue
			}
			count["failed"]++
			split(ended[i], e, " ")
			if (state != "failed")
				line = sprintf("failed\t-\t-\tjob %d ended with status %d, signal %d, and no line for it\t%s", i, e[1], e[2], list[i])
			print line
		}
		printf "%d files: %d ok, %d skipped, %d failed, %d not run\n", NR, count["ok"], count["skipped"], count["failed"], count["not run"]
		exit (NR != count["ok"] + count["skipped"])
	}' "$state/list"
