#!/usr/bin/env bash
# Says how the tasks of slice.sh went, for the summary of each recipe,
# from the rounds' folders DIR (each with its list, its slices, and its
# tasks' logs and records): a line for each file that failed or was not
# converted, then the counts. Every task and every file is counted from
# the lists, so a task that left no trace is named too. A file in more
# than one round counts once, by its state in the last.
#
#   tally.sh [-r] [-w WAITING] [-o OUTDIR] [-m MADE] [-t TASKS] LABEL TODO DIR...
#
# A file's line is the one its task logged, for a file that failed (failed;
# the filter's status; the decompressor's; the message; the file), or
# "not run", the task, "-", why, and the file, for a file that its task
# did not convert: "did not finish" (it was started), "never ran" (the task
# never got to it, or never started), "could not write its log" (the task
# ran, and stopped when a line of its log could not be written) or
# "finished without a line for it", with the cause where one is known: a
# time limit, a cancel, a lost node (from Slurm's words in
# DIR/slurm-ID.out), a signal, a full disk when the log was written, a
# task killed outright, a tool that the check before the job found
# missing. With -o, each file logged ok or skipped whose output is not in
# OUTDIR (by DIR/suffix, the outputs' suffix) has a line "missing", "-",
# "-", its output's name, the file. With -r, the round's number (the name
# of its folder) goes before each line.
#
# WAITING lists the tasks still queued or running, "JOB TASK STATE" a line
# (DIR/job holds a Slurm round's job, - where there is none; STATE R for a
# task that runs); their
# files are only counted, as running or waiting. The files of the lines go
# into the file TODO, each ended by a NUL, and with -t the numbers of the
# tasks of those missing into TASKS, one a line. With -m, MADE gets a line
# "OUTPUT<tab>FILE" for each file whose output is there (convert.sh -c -m
# reads it; a tab in OUTPUT written \t). The
# status is 0 when every file was converted or skipped, else 1.
set -euo pipefail
export LC_ALL=C
rounds=0 waiting=/dev/null outdir='' made=/dev/null tasks=/dev/null
while [ $# -gt 0 ]; do
	case $1 in
	-r) rounds=1; shift ;;
	-w) waiting=$2; shift 2 ;;
	-o) outdir=$2; shift 2 ;;
	-m) made=$2; shift 2 ;;
	-t) tasks=$2; shift 2 ;;
	*) break ;;
	esac
done
[ $# -ge 3 ] || { echo "usage: tally.sh [-r] [-w WAITING] [-o OUTDIR] [-m MADE] [-t TASKS] LABEL TODO DIR..." >&2; exit 2; }
label=$1 todo=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

# escape: NUL-ended names in, one a line out, escaped as the logs write
# names (\\ and \n).
escape() {
	sed -z 's/\\/\\\\/g; s/\n/\\n/g' | tr '\0' '\n'
}

# suffixof DIR: the suffix of the outputs of the round or run DIR: its
# file suffix, or for one made before there was such a file, from its -e
# option or its filter (empty where none is known).
suffixof() {
	local words=() i filter=''
	if [ -s "$1/suffix" ]; then
		cat -- "$1/suffix"
		return
	elif [ -s "$1/command" ]; then
		# slice.sh STATE SIZE {} CONVERT [-e SUFFIX] OUTDIR FILTER [ARG...]
		mapfile -d '' words <"$1/command"
		filter=${words[6]:-}
		[ "${words[5]:-}" != -e ] || { printf '%s\n' "${words[6]}"; return; }
	elif [ -s "$1/filter" ]; then
		[ ! -s "$1/options" ] || mapfile -d '' words <"$1/options"
		for ((i = 0; i < ${#words[@]}; i++)); do
			[ "${words[i]}" != -e ] || { printf '%s\n' "${words[i + 1]}"; return; }
		done
		mapfile -d '' words <"$1/filter"
		filter=${words[0]}
	fi
	case ${filter##*/} in
	clauseflat) echo lines ;;
	clausewrap) echo cnf ;;
	*) echo ;;
	esac
}

# Each round's list as awk reads it, one entry a line, and the suffix of
# its outputs; the outputs there, as awk reads them.
k=0
for d in "$@"; do
	escape <"$d/list" >"$scratch/list.$k"
	printf '%s\t%s\n' "$(suffixof "$d")" "$d" >>"$scratch/dirs"
	k=$((k + 1))
done
: >"$scratch/there"
if [ -n "$outdir" ]; then
	find "$outdir" -mindepth 1 -maxdepth 1 -printf '%f\0' | escape >"$scratch/there"
fi

status=0
awk -v rounds="$rounds" -v label="$label" -v scratch="$scratch" -v waiting="$waiting" \
	-v checkouts="${outdir:+yes}" -v made="$made" -v tasksto="$tasks" '
	# field(line, n): the nth field of a line of tabs; the last takes the
	# rest of the line, tabs and all.
	function field(line, n, i) {
		for (i = 1; i < n; i++) line = substr(line, index(line, "\t") + 1)
		return n < lastfield ? substr(line, 1, index(line, "\t") - 1) : line
	}
	function slurp(path, line, text) {
		text = ""
		while ((getline line < path) > 0) text = text line "\n"
		close(path)
		return text
	}
	# cause(t, record): what is known of why task t stopped, from its
	# record, its Slurm output and the check before the job; sets logfail
	# when the task stopped as its log could not be written. A record
	# "started" with no end is a task killed outright; a task with no
	# record at all (a run made before the recipes made the records
	# first) was killed outright when it logged anything.
	function cause(t, record, out) {
		logfail = 0
		out = slurp(dir "/slurm-" t ".out")
		if (out ~ /DUE TO TIME LIMIT/) return "time limit"
		if (out ~ /DUE TO NODE FAIL/) return "node failure"
		if (out ~ /DUE TO PREEMPTION/) return "preempted"
		if (out ~ /CANCELLED/) return "cancelled"
		if (record ~ /its log not written/) logfail = 1
		if (record ~ /its log not written: no space left/) return "no space left"
		if (logfail || out ~ /cannot write its log/) return "log not written"
		if (record ~ /stopped by SIG/) { sub(/.*stopped by /, "", record); sub(/\n$/, "", record); return "stopped by " record }
		if (record ~ /: started\n/ || (record == "" && anylog)) return "killed, no record of its end: SIGKILL, out of memory or a lost node"
		if (record ~ /: status /) return ""
		if (missing != "") return "the check before the job found " missing " missing"
		return ""
	}
	# output(entry, suffix): the name of the output of a file, as convert.sh
	# names it.
	function output(entry, suffix, name, stem) {
		name = entry; sub(/.*\//, "", name)
		if (name ~ /\.(xz|gz|bz2|zst)$/) sub(/\.[^.]*$/, "", name)
		if (match(name, /\.[^.]*$/)) { stem = substr(name, 1, RSTART - 1); if (stem != "") name = stem }
		return name "." suffix
	}
	# kind(line): the cause of a failed file, for the counts.
	function kind(line, msg, dec) {
		msg = field(line, 4)
		dec = field(line, 3)
		if (msg ~ /no space left/) return "no space left"
		if (msg ~ /Write error/) return "write error"
		if (msg ~ / not found$/) return "missing tool"
		if (msg ~ /^cannot read/) return "cannot read"
		if (msg ~ /Bad input/) return "bad input"
		if (msg ~ / ended by SIG/) return "signal"
		if (dec !~ /( -| 0)$/ && dec != "-") return "damaged compressed file"
		return "other"
	}
	# note(entry, state, line, why): the state of a file in round k, by
	# task t; an output logged made or skipped that is gone is missing.
	function note(entry, state, line, why, name) {
		if (!(entry in final)) order[++nentries] = entry
		outof[entry] = ""
		if ((state == "ok" || state == "skipped") && suffix != "") {
			name = output(entry, suffix)
			outof[entry] = name
			if (checkouts && !(name in there)) {
				state = "missing"
				line = "missing\t-\t-\tits output " name " is not there\t" entry
				why = "output missing"
			}
		}
		final[entry] = state
		shown[entry] = line
		causeof[entry] = why
		from[entry] = k
		taskof[entry] = t
	}
	BEGIN {
		lastfield = 5
		while ((getline line < waiting) > 0) { split(line, w, " "); queued[w[1] " " w[2]] = w[3] }
		while ((getline line < (scratch "/there")) > 0) there[line] = 1
		for (ndirs = 0; (getline line < (scratch "/dirs")) > 0; ndirs++) {
			suffixes[ndirs] = substr(line, 1, index(line, "\t") - 1)
			dirs[ndirs] = substr(line, index(line, "\t") + 1)
		}
		for (k = 0; k < ndirs; k++) {
			dir = dirs[k]; suffix = suffixes[k]
			name = dir; sub(/.*\//, "", name)
			roundname[k] = name
			if ((getline line < (dir "/slices")) <= 0) { print "tally.sh: " dir "/slices: none" > "/dev/stderr"; exit 2 }
			split(line, sl, " "); files = sl[1]; size = sl[2]; tasks[k] = sl[3]; sizes[k] = size
			close(dir "/slices")
			job = ""
			if ((getline job < (dir "/job")) > 0) { sub(/ .*/, "", job); prefix = job "_" } else prefix = ""
			close(dir "/job")
			jobkey = job != "" ? job : "-"
			missing = ""
			check = slurp(dir "/check.out")
			if (check ~ /(^|\n)stop\n/) {
				while (match(check, /missing\t[^\t\n]*/)) {
					missing = missing (missing ? ", " : "") substr(check, RSTART + 8, RLENGTH - 8)
					check = substr(check, RSTART + RLENGTH)
				}
			}
			n = 0
			listf = scratch "/list." k
			while ((getline line < listf) > 0) list[++n] = line
			close(listf)
			if (n != files) { print "tally.sh: " dir "/list has " n " files, not " files > "/dev/stderr"; exit 2 }
			for (t = 0; t < tasks[k]; t++) {
				first = t * size + 1
				last = first + size - 1 < n ? first + size - 1 : n
				if ((jobkey " " t) in queued) {
					state = queued[jobkey " " t] == "R" ? "running" : "waiting"
					for (i = first; i <= last; i++) note(list[i], state, "", "")
					continue
				}
				logf = dir "/task-" t ".log"
				anylog = 0
				while ((getline line < logf) > 0) {
					i = substr(line, 1, index(line, "\t") - 1) + 0
					line = substr(line, index(line, "\t") + 1)
					if (i < first || i > last || field(line, 5) != list[i]) continue
					anylog = 1
					if (field(line, 1) == "started") begun[i] = 1
					else logged[i] = line
				}
				close(logf)
				record = slurp(dir "/task-" t ".done")
				gsub(/ +\n/, "\n", record)
				why = cause(t, record)
				for (i = first; i <= last; i++) {
					if (i in logged) {
						state = field(logged[i], 1)
						note(list[i], state, logged[i], state == "failed" ? kind(logged[i]) : "")
						todo[list[i]] = k " " i
						continue
					}
					what = logfail ? "could not write its log" : (i in begun) ? "did not finish" : record ~ /: status / ? "finished without a line for it" : "never ran"
					note(list[i], "not run", sprintf("not run\ttask %s%d\t-\t%s%s\t%s", prefix, t, what, why != "" ? " (" why ")" : "", list[i]), why != "" ? why : what)
					todo[list[i]] = k " " i
				}
				delete logged
				delete begun
			}
			delete list
		}
		for (e = 1; e <= nentries; e++) {
			entry = order[e]
			state = final[entry]
			count[state]++
			if ((state == "ok" || state == "skipped") && outof[entry] != "") { name = outof[entry]; gsub(/\t/, "\\t", name); print name "\t" entry > made }
			if (state == "ok" || state == "skipped" || state == "waiting" || state == "running") continue
			bycause[causeof[entry]]++
			print (rounds ? roundname[from[entry]] "\t" : "") shown[entry]
			print todo[entry] > (scratch "/todo")
			if (state == "missing" && !((from[entry] " " taskof[entry]) in listed)) print taskof[entry] > tasksto
			listed[from[entry] " " taskof[entry]] = 1
		}
		printf "%s: %d files in ", label, nentries
		if (ndirs == 1) printf "%d tasks of %d", tasks[0], sizes[0]
		else printf "%d rounds", ndirs
		printf ": %d ok, %d skipped, %d failed, %d not run", count["ok"], count["skipped"], count["failed"], count["not run"]
		if (count["missing"]) printf ", %d missing", count["missing"]
		if (count["running"]) printf ", %d running", count["running"]
		if (count["waiting"]) printf ", %d waiting in tasks still queued", count["waiting"]
		n = 0
		for (c in bycause) names[++n] = c
		# In a fixed order, whatever the awk.
		for (i = 2; i <= n; i++)
			for (j = i; j > 1 && names[j - 1] > names[j]; j--) { c = names[j]; names[j] = names[j - 1]; names[j - 1] = c }
		for (i = 1; i <= n; i++) printf "%s %d %s", i == 1 ? "; by cause:" : ",", bycause[names[i]], names[i]
		printf "\n"
		exit (nentries != count["ok"] + count["skipped"])
	}' </dev/null || status=$?
[ "$status" -le 1 ] || exit "$status"

# The files of the lines, from the rounds' own lists.
: >"$todo"
if [ -s "$scratch/todo" ]; then
	declare -A lists=()
	while read -r k i; do
		if [ -z "${lists[$k]:-}" ]; then
			mapfile -d '' -t "entries$k" <"${*:k+1:1}/list"
			lists[$k]=yes
		fi
		ref="entries${k}[$((i - 1))]"
		printf '%s\0' "${!ref}"
	done <"$scratch/todo" >"$todo"
fi
exit "$status"
