#!/usr/bin/env bash
# The Slurm recipe (examples/slurm) end to end, on a cluster of this machine
# that slurmcluster.sh starts. First a cluster that cannot come up must
# fail, and say so, within its limit. Then, on one whose MaxArraySize is 40,
# the files of manyfiles.sh go through "clauseflat -n" in three rounds:
#
# 1. the whole list, in the default slices, at most 8 tasks at once, with
#    zstd missing from the job's PATH (told to go on without it), one task
#    held and cancelled before it could start, and a second submission into
#    the folder refused while the first waits;
# 2. what the summary resubmits, with new sbatch options: the files that
#    failed and those of the task that never ran;
# 3. the whole list again, after a round folder left half made.
#
# After each round the summary, over every round so far, must name every
# file that failed, with its statuses and message, and every file of the
# task that never ran; the outputs must be exactly those of the files
# converted so far, each equal to the filter's own output, nothing half
# written; and no output may be written twice. Beside them: a submission
# whose check finds zstd missing and stops; the submitter stopped at each
# step of a submission, by SIGKILL and by SIGTERM; a task killed outright
# during its first file, whose temporary output the summary names and
# --clean removes, then another file's output refused and an output
# removed, missing and made again; a task at its time limit, summed up
# while it runs, resubmitted with a longer one; a full output folder and
# one that fills while a task converts, on a file system of the test's
# own. Where
# the machine lacks what the cluster needs, the test is skipped, by its
# status 77, and says why.
#
#   slurm.sh CLAUSEFLAT CORPUS
set -u
here=$(cd "$(dirname "$0")" && pwd)
flat=$(cd "$(dirname "$1")" && pwd)/${1##*/} corpus=$2
examples=$here/../../examples/slurm
# shellcheck source-path=SCRIPTDIR source=../lib/lib.sh
. "$here/../lib/lib.sh"
# shellcheck source-path=SCRIPTDIR source=../lib/manyfiles.sh
. "$here/../lib/manyfiles.sh"
need sbatch slurm-client squeue slurm-client scontrol slurm-client scancel slurm-client \
	slurmctld slurmctld slurmd slurmd munged munge xz xz-utils gzip gzip bzip2 bzip2 zstd zstd \
	pgrep procps timeout coreutils
needdir "$corpus" '*.cnf' 'the SATLIB problems; the CMake cache variable CORPUS_DIR names the folder'
# What the cluster needs of the machine besides its tools: /proc, in which
# slurmcluster.sh finds the ports in use and proctrack/linuxproc the
# processes of a job. Where it is missing, no check can run: the test is
# skipped, by its status 77. No cgroup file system is needed.
if [ ! -r /proc/net/tcp ] || [ ! -r /proc/self/stat ]; then
	skiptest slurm "no /proc here, in which the cluster finds the ports in use and the processes of a job"
fi
scratch

# Outside a cluster: the one that cannot come up (munge's socket is not
# where slurm.conf says, so no node ever registers), then the rest of this
# test on a cluster that does, its counts added to these.
if [ -z "${SLURMCLUSTER_DIR:-}" ]; then
	t0=$SECONDS
	SLURMCLUSTER_WAIT=2 SLURMCLUSTER_CONF=AuthInfo=socket=/nonexistent \
		"$here/../helpers/slurmcluster.sh" true >"$tmp/down" 2>&1
	status=$?
	if [ "$status" = 1 ] && [ $((SECONDS - t0)) -lt 30 ] &&
		grep -q '^slurmcluster: the test cluster did not come up: the node is .* after 2 s' "$tmp/down"; then
		pass
	else
		fail "a cluster that cannot come up: status $status after $((SECONDS - t0)) s, and:"
		sed 's/^/  /' "$tmp/down"
	fi
	# oncluster [COMMAND...]: this test again, under COMMAND if one is
	# given, on a cluster, its counts added to these.
	oncluster() {
		rm -f "$tmp/counts"
		SLURMCLUSTER_CONF=$'MaxArraySize=40\nKillWait=2\nSchedulerParameters=batch_sched_delay=0' \
			COUNTS=$tmp/counts "$@" "$here/../helpers/slurmcluster.sh" bash "$test" "${args[@]}"
		if [ -s "$tmp/counts" ]; then
			read -r p f <"$tmp/counts"
			passed=$((passed + p)) failed=$((failed + f))
		else
			fail "the test on the cluster gave no counts"
		fi
	}
	test=$(cd "$(dirname "$0")" && pwd)/${0##*/} args=("$flat" "$(cd "$corpus" && pwd)")
	oncluster
	# A full output folder: the whole cluster in a mount namespace of the
	# test's own (onfull), since slurmd would not see a file system
	# mounted in another.
	cd "$tmp" || exit 1
	mkdir full
	if why=$(onfull true 2>&1); then
		oncluster onfull env FULLDISK="$tmp/full"
	else
		skipcheck "a full output folder" "no tmpfs in a mount namespace of the test's own here: ${why%%$'\n'*}"
	fi
	summary slurm
	exit
fi
trap 'echo "$passed $failed" >"$COUNTS"; rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

# waitjob JOB: until no task of JOB is queued or running, for 300 s at most.
waitjob() {
	local i
	for ((i = 0; i < 1000; i++)); do
		[ -n "$(squeue -h -j "$1" -o %i 2>/dev/null)" ] || return 0
		sleep 0.3
	done
	fail "job $1 still queued or running after 300 s:"
	squeue -r -j "$1"
	scancel "$1"
	return 1
}

# hold PIPE MARKER: opens the named pipe PIPE for writing, so that the task
# reading it goes on waiting for its end, and makes the file MARKER once
# it is open; holds it open for 300 s at most. In the background, without
# the cluster's lock (descriptor 9), which a holder left behind by a test
# that stopped early would otherwise keep from the next cluster.
hold() {
	# shellcheck disable=SC2016	# the script that bash -c runs
	timeout 300 bash -c 'exec 4>"$1" && : >"$2" && exec sleep 300' holder "$@" 9<&- &
}

# piped NAME: the folder NAME with a named pipe first.cnf, held open
# (hold; the holder's pid in held), and a problem second.cnf, and their
# list, NAME.list; NAME.opened once the pipe is open.
piped() {
	mkdir "$1"
	mkfifo "$1/first.cnf"
	cp "$corpus/uf50-01.cnf" "$1/second.cnf"
	printf '%s\n' "$1/first.cnf" "$1/second.cnf" >"$1.list"
	hold "$1/first.cnf" "$1.opened"
	held=$!
}

# until_there PATTERN: until a file matches PATTERN, for 60 s at most.
until_there() {
	local i
	for ((i = 0; i < 600; i++)); do
		compgen -G "$1" >/dev/null && return 0
		sleep 0.1
	done
	fail "nothing matches $1 after 60 s"
	return 1
}

# A full output folder, on a file system of 64 KiB: the second file's
# output does not fit, and its line says so; the first is converted.
if [ -n "${FULLDISK:-}" ]; then
	mkdir want
	cp "$corpus/uf50-01.cnf" small.cnf
	"$flat" -n <small.cnf >want/small.lines
	awk 'BEGIN { print "p cnf 3 30000"; for (i = 0; i < 30000; i++) print "1 -2 3 0" }' >big.cnf
	printf '%s\n' small.cnf big.cnf >full.list
	"$examples/submit.sh" -s 2 full.list "$FULLDISK/out" "$flat" -n >submit.full 2>&1
	check "a full output folder: submit.sh" [ -s "$FULLDISK/out/slurm/1/job" ] || { cat submit.full; exit 1; }
	waitjob "$(cut -d ' ' -f 1 "$FULLDISK/out/slurm/1/job")"
	"$examples/summary.sh" "$FULLDISK/out" >summary.full 2>&1
	status=$?
	# The room left is the tmpfs's own count: only its form is checked.
	sed -i 's/ has [0-9]* KiB free/ has N KiB free/' summary.full
	printf '1\tfailed\t255\t-\tWrite error; no space left: %s has N KiB free\t%s\n' "$FULLDISK/out" "$tmp/big.cnf" >want.full
	round full "$status" 1 "$FULLDISK/out: 2 files in 1 tasks of 2: 1 ok, 0 skipped, 1 failed, 0 not run; by cause: 1 no space left"
	outs=(small.lines)
	outputs "a full output folder" "$FULLDISK/out" slurm 0
	rm -rf "$FULLDISK/out"
	# The disk filled by another writer while a task converts its second
	# file, held by a pipe: that file and those after it fail for want of
	# room while the log can still be written, then the task stops at the
	# first line it cannot write, and says so in its record; the files with
	# no line could not be logged. One cause for all of them.
	mkdir mid
	cp "$corpus/uf50-01.cnf" mid/a.cnf
	"$flat" -n <mid/a.cnf >want/a.lines
	mkfifo mid/gate.cnf
	for ((i = 10; i < 50; i++)); do cp "$corpus/uf50-01.cnf" "mid/f$i.cnf"; done
	printf '%s\n' mid/a.cnf mid/gate.cnf mid/f*.cnf >mid.list
	"$examples/submit.sh" -s 42 mid.list "$FULLDISK/mid" "$flat" -n >submit.mid 2>&1
	check "a disk that fills: submit.sh" [ -s "$FULLDISK/mid/slurm/1/job" ] || { cat submit.mid; exit 1; }
	job=$(cut -d ' ' -f 1 "$FULLDISK/mid/slurm/1/job")
	midlog "$FULLDISK/mid/slurm/1/task-0.log"
	dd if=/dev/zero of="$FULLDISK/filler" bs=4096 2>/dev/null
	cat "$corpus/uf50-01.cnf" >mid/gate.cnf
	waitjob "$job"
	"$examples/summary.sh" "$FULLDISK/mid" >summary.mid 2>&1
	status=$?
	rm -f "$FULLDISK/filler"
	midwant 1 "$FULLDISK/mid" "$FULLDISK/mid/slurm/1" "task ${job}_0" >want.mid
	sed -i 's/ has [0-9]* KiB free/ has N KiB free/' summary.mid
	round mid "$status" 1 "$FULLDISK/mid: 42 files in 1 tasks of 42: 1 ok, 0 skipped, $midfailed failed, $midnotrun not run; by cause: 41 no space left"
	outs=(a.lines)
	outputs "a disk that fills" "$FULLDISK/mid" slurm 0
	summary "slurm, a full output folder"
	exit
fi

makefiles "$corpus" "$flat" -n
rm in/bad/gone.cnf
n=${#files[@]}
max=$(scontrol show config | awk '$1 == "MaxArraySize" { print $3 }')
cpus=$(sinfo -h -o %C | cut -d / -f 4)

# A task at its time limit, held by a pipe in its first file: started
# first, and looked at last, since Slurm takes up to half a minute past
# the limit to end it. A limit is whole minutes.
piped timed
timeholder=$held
"$examples/submit.sh" -s 2 -x --time=1 timed.list tout "$flat" -n >submit.timed 2>&1
check "time limit: submit.sh" [ -s tout/slurm/1/job ] || cat submit.timed
until_there timed.opened
timedjob=$(cut -d ' ' -f 1 tout/slurm/1/job)
# A summary while the task runs: its files are counted as running.
: >want.live
"$examples/summary.sh" tout >summary.live 2>&1
round live $? 1 "tout: 2 files in 1 tasks of 2: 0 ok, 0 skipped, 0 failed, 0 not run, 2 running"

# A tool missing on the node, found by the check before the array: the
# submission stops, names it, and no task runs. Its slices would pass
# MaxArraySize with one file each.
PATH=$(pathwithout zstd) "$examples/submit.sh" -s 1 list miss "$flat" -n >submit.miss 2>&1
status=$?
least=$(((n + max - 1) / max))
job=$(cut -d ' ' -f 1 miss/slurm/1/job)
check "a missing tool: submission stopped" [ "$status" = 103 ]
check "a missing tool: named" grep -q -x '  zstd: not found on the PATH of the job' submit.miss
check "a missing tool: slices within MaxArraySize" grep -q -x -F \
	"submit.sh: 1 files a task would pass MaxArraySize=$max; $least a task" submit.miss
waitjob "$job"
check "a missing tool: no output" [ -z "$(find miss -maxdepth 1 ! -name slurm ! -name miss)" ]
tasks=$(((n + least - 1) / least))
cause="the check before the job found zstd missing"
for ((i = 0; i < n; i++)); do
	printf '1\tnot run\ttask %s_%d\t-\tnever ran (%s)\t%s\n' "$job" $((i / least)) "$cause" "$(esc "$PWD/${files[i]}")"
done >want.miss
"$examples/summary.sh" miss >summary.miss 2>&1
round miss $? 1 "miss: $n files in $tasks tasks of $least: 0 ok, 0 skipped, 0 failed, $n not run; by cause: $n $cause"

# The default slices: about twice as many tasks as can run at once.
slots=$((cpus < 8 ? cpus : 8))
slice=$(((n + 2 * slots - 1) / (2 * slots)))
[ "$slice" -ge "$least" ] || slice=$least
tasks=$(((n + slice - 1) / slice))
# The task to cancel: one with a file that must fail, not that of the
# decompressor read to its end (whose line is checked below).
tailok=$(printf '%s\n' "${files[@]}" | grep -n -x -F in/odd/tail-ok.cnf.xz | cut -d: -f1)
for ((i = 0; i < n; i++)); do
	[ "${outs[i]}" = - ] && [ $((i / slice)) != $(((tailok - 1) / slice)) ] && break
done
cancelled=$((i / slice))

# Two files of a list that would make one output: nothing is submitted.
printf '%s\n' "${files[0]}" "${files[0]}" >same.list
"$examples/submit.sh" same.list same "$flat" -n >submit.same 2>&1
check "two files with one output: refused" [ $? = 102 ]
check "two files with one output: no job" [ -z "$(squeue -h -o %i -n convert -t PD)" ]
check "two files with one output: no round" [ ! -e same/slurm/1 ]

# The submitter stopped at each step of the submission: once the check
# job is in the queue, once the array is, each before sbatch has said its
# id, and before the release. A stand-in for sbatch holds its answer, one
# for scontrol holds the release, until the whole submission is stopped:
# by SIGKILL, which leaves the jobs held, never run, and the next
# submission into the folder refuses and names them; by SIGTERM, which
# cancels them, keeps the round that names them, and lets the next one in.
mkdir standin
cat >standin/sbatch <<EOF
#!/bin/bash
# The real sbatch; the answer of the one that submits the job STOPAT
# waits until the submission is stopped.
case " \$* " in
*" --job-name=\$STOPAT "*) out=\$($(command -v sbatch) "\$@") || exit; : >"\$STOPMARK"; sleep 300 9<&-; echo "\$out" ;;
*) exec $(command -v sbatch) "\$@" ;;
esac
EOF
cat >standin/scontrol <<EOF
#!/bin/bash
# The real scontrol, but for a release, which waits until the submission
# is stopped when STOPAT is release.
[ "\$STOPAT \$1" != "release release" ] || { : >"\$STOPMARK"; sleep 300 9<&-; }
exec $(command -v scontrol) "\$@"
EOF
chmod +x standin/sbatch standin/scontrol
printf '%s\n' in/sat/uf50-01-plain.cnf in/sat/ais6-plain.cnf >stop.list
stopjobs=()
for step in convert-check convert release; do
	for sig in KILL TERM; do
		o=stop-$step-$sig name="the submitter stopped by SIG$sig at $step"
		STOPAT=$step STOPMARK=$PWD/$o.mark PATH=$PWD/standin:$PATH \
			setsid "$examples/submit.sh" -s 2 stop.list "$o" "$flat" -n >"$o.submit" 2>&1 &
		pid=$!
		until_there "$o.mark"
		kill -"$sig" -- -"$pid"
		wait "$pid" 2>/dev/null
		status=$?
		read -r _ _ token <"$o/slurm/1/submitter"
		squeue -h -o '%F %k %r' | awk -v t="$token" '$2 == t { print $1, $3 }' | sort -n >"$o.jobs"
		"$examples/submit.sh" -s 2 stop.list "$o" "$flat" -n >"$o.again" 2>&1
		again=$?
		if [ "$sig" = KILL ]; then
			want=2
			[ "$step" != convert-check ] || want=1
			held=$(cut -d ' ' -f 1 "$o.jobs" | xargs)
			check "$name: its $want jobs held" [ "$(grep -c ' JobHeldUser$' "$o.jobs")" = "$want" ]
			check "$name: the next submission refused" [ "$again" = 102 ]
			if [ "$step" = release ]; then
				why="round 1 (job $(<"$o/slurm/1/job")) was submitted held, and its submit.sh stopped before it released it"
			else
				why="round 1: its submit.sh stopped after it submitted job $held, held, and before it recorded it"
			fi
			check "$name: the jobs named" grep -q -F "submit.sh: $why" "$o.again" || cat "$o.again"
			check "$name: no second round" [ ! -e "$o/slurm/2" ]
			if [ "$step" != release ]; then
				"$examples/summary.sh" "$o" >"$o.summary" 2>&1
				st=$?
				printf 'summary.sh: %s: it never ran; scancel %s\n' "$why" "$held" >"$o.want"
				compare "$name: the summary names the jobs" "$st" 2 "$o.summary" "$o.want"
			fi
			# shellcheck disable=SC2086	# the ids
			[ -z "$held" ] || scancel $held
		else
			check "$name: status 143" [ "$status" = 143 ]
			check "$name: its jobs cancelled" [ ! -s "$o.jobs" ]
			check "$name: says so" grep -q -F 'was released: cancelled, it never ran (round 1 keeps its ids)' "$o.submit"
			[ "$again" = 0 ] && [ -s "$o/slurm/2/job" ]
			if check "$name: the next submission goes on" [ $? = 0 ]; then
				stopjobs+=("$(cut -d ' ' -f 1 "$o/slurm/2/job")")
			else
				cat "$o.submit" "$o.again"
			fi
		fi
	done
done

# Round 1, submitted while the node takes no job, so that every task
# waits until the node is back.
scontrol update nodename=localhost state=drain reason="tasks wait"
PATH=$(pathwithout zstd) "$examples/submit.sh" -f -k 8 -x --time=30 list out "$flat" -n >submit.1 2>&1
check "round 1: submit.sh" [ -s out/slurm/1/job ] || { cat submit.1; exit 1; }
job=$(cut -d ' ' -f 1 out/slurm/1/job)
check "round 1: $n files in $tasks tasks of $slice" [ "$(<out/slurm/1/slices)" = "$n $slice $tasks" ]
check "round 1: 8 tasks at once" grep -q "ArrayTaskThrottle=8 " <(scontrol show job "$job")
"$examples/submit.sh" -f list out "$flat" -n >submit.twice 2>&1
check "round 1: a second submission into the folder refused" [ $? = 102 ]
check "round 1: why it is refused" grep -q -F "submit.sh: round 1 (job $job) still has tasks queued or running" submit.twice
check "round 1: no second round" [ ! -e out/slurm/2 ]
scontrol hold "${job}_$cancelled"
check "round 1: task $cancelled held" grep -q -x 'PENDING JobHeld\(User\|Admin\)' \
	<(squeue -h -j "${job}_$cancelled" -o '%T %r')
check "round 1: every task waiting" [ "$(squeue -h -r -j "$job" -o %T | sort | uniq -c | xargs)" = "$tasks PENDING" ]
scancel "${job}_$cancelled"
# While the other tasks wait: the cancelled one has not run, and nothing
# may be resubmitted.
for ((i = cancelled * slice; i < (cancelled + 1) * slice && i < n; i++)); do
	printf '1\tnot run\ttask %s_%d\t-\tnever ran\t%s\n' "$job" "$cancelled" "$(esc "$PWD/${files[i]}")"
done >want.0
notrun=$(wc -l <want.0)
"$examples/summary.sh" out >summary.0 2>&1
round 0 $? 1 "out: $n files in $tasks tasks of $slice: 0 ok, 0 skipped, 0 failed, $notrun not run, $((n - notrun)) waiting in tasks still queued; by cause: $notrun never ran"
"$examples/summary.sh" --resubmit out >resubmit.0 2>&1
check "round 1: --resubmit refuses while tasks wait" [ $? = 1 ]
check "round 1: nothing resubmitted while tasks wait" [ ! -e out/slurm/2 ]
check "round 1: why nothing is resubmitted" grep -q "^summary.sh: tasks of these rounds are still queued or running" resubmit.0
scontrol update nodename=localhost state=resume
waitjob "$job"
ok=() notrun=0 bad=0
for ((i = 0; i < n; i++)); do
	f=${files[i]}
	if [ $((i / slice)) = "$cancelled" ]; then
		printf '1\tnot run\ttask %s_%d\t-\tnever ran\t%s\n' "$job" "$cancelled" "$(esc "$PWD/$f")"
		echo "never ran" >&3
		notrun=$((notrun + 1))
	elif [ "${outs[i]}" = - ]; then
		printf '1\t%s\n' "${badline[$f]}"
		echo "${badcause[$f]}" >&3
		bad=$((bad + 1))
	elif [[ $f == *.zst ]]; then
		printf '1\tfailed\t-\tzstd -\tzstd not found\t%s\n' "$(esc "$PWD/$f")"
		echo "missing tool" >&3
		bad=$((bad + 1))
	else
		ok+=("$i")
	fi
done >want.1 3>causes.1
"$examples/summary.sh" out >summary.1 2>&1
round 1 $? 1 "out: $n files in $tasks tasks of $slice: ${#ok[@]} ok, 0 skipped, $bad failed, $notrun not run$(bycause causes.1)"
outputs "round 1" out slurm "${ok[@]}"
check "round 1: xz read to its end after the filter is done" grep -q -x -F \
	"$(printf '%d\tok\t0\txz 0\t\t%s' "$tailok" "$PWD/in/odd/tail-ok.cnf.xz")" \
	out/slurm/1/task-$(((tailok - 1) / slice)).log
inodes out slurm >inodes.1

# Round 2: the files that failed and those that never ran, zstd back, with
# a time limit of their own.
"$examples/summary.sh" --resubmit -x --time=20 out >resubmit 2>&1
check "round 2: resubmitted" [ -s out/slurm/2/job ] || { cat resubmit; exit 1; }
job=$(cut -d ' ' -f 1 out/slurm/2/job)
check "round 2: the new time limit" grep -q "TimeLimit=00:20:00 " <(scontrol show job "$job")
cut -f 6- want.1 >want.list
tr '\0' '\n' <out/slurm/2/list | sed 's/\\/\\\\/g' >list.2
lines "round 2: the list resubmitted" 0 0 list.2 want.list
waitjob "$job"
for ((i = 0; i < n; i++)); do
	[ "${outs[i]}" != - ] || { printf '2\t%s\n' "${badline[${files[i]}]}"; echo "${badcause[${files[i]}]}" >&3; }
done >want.2 3>causes.2
bad=$(wc -l <want.2)
"$examples/summary.sh" out >summary.2 2>&1
round 2 $? 1 "out: $n files in 2 rounds: $((n - bad)) ok, 0 skipped, $bad failed, 0 not run$(bycause causes.2)"
mapfile -t all < <(for ((i = 0; i < n; i++)); do [ "${outs[i]}" = - ] || echo "$i"; done)
outputs "round 2" out slurm "${all[@]}"
inodes out slurm >inodes.2
check "round 2: no output of round 1 written again" [ -z "$(comm -23 inodes.1 inodes.2)" ]

# Round 3: the whole list again, which skips every output there, after a
# round folder that a submit.sh killed before it submitted left half made:
# neither the submission nor the summary stops at it.
mkdir out/slurm/3
cp list out/slurm/3/list
sh -c 'echo "$1 $$"' - "$HOSTNAME" >out/slurm/3/submitter
"$examples/submit.sh" -k 8 list out "$flat" -n >submit.3 2>&1
check "round 3: submit.sh" [ -s out/slurm/4/job ] || { cat submit.3; exit 1; }
job=$(cut -d ' ' -f 1 out/slurm/4/job)
waitjob "$job"
sed 's/^2\t/4\t/' want.2 >want.3
"$examples/summary.sh" out >summary.3 2>&1
round 3 $? 1 "out: $n files in 3 rounds: 0 ok, ${#all[@]} skipped, $bad failed, 0 not run$(bycause causes.2)"
outputs "round 3" out slurm "${all[@]}"
inodes out slurm >inodes.3
check "round 3: no output written again" cmp -s inodes.2 inodes.3

# A task killed outright during its first file, held there by a pipe, as
# when its node is lost: the file did not finish, the rest of its slice
# never ran, its temporary output is named stale and --clean removes it;
# what is resubmitted converts every file.
piped killed
holder=$held
"$examples/submit.sh" -s 2 killed.list kout "$flat" -n >submit.killed 2>&1
job=$(cut -d ' ' -f 1 kout/slurm/1/job)
until_there killed.opened
until_there 'kout/.partial/first.lines~*'
killtask "slice.sh $tmp/kout/slurm/1 2 0 "
waitjob "$job"
kill "$holder"
wait "$holder"
temp=.partial/$(find kout/.partial -name 'first.lines~*' -printf '%f')
# The node's name, as the task wrote it in the temporary name.
node=${temp%~*} node=${node##*~}
cause="killed, no record of its end: SIGKILL, out of memory or a lost node"
{
	printf 'stale\t-\t-\ttemporary output of task %s_0 on %s, which has ended\t%s\n' "$job" "$node" "$tmp/kout/$temp"
	printf '1\tnot run\ttask %s_0\t-\tdid not finish (%s)\t%s\n' "$job" "$cause" "$tmp/killed/first.cnf"
	printf '1\tnot run\ttask %s_0\t-\tnever ran (%s)\t%s\n' "$job" "$cause" "$tmp/killed/second.cnf"
} >want.killed
"$examples/summary.sh" kout >summary.killed 2>&1
round killed $? 1 "kout: 2 files in 1 tasks of 2: 0 ok, 0 skipped, 0 failed, 2 not run; by cause: 2 $cause"
"$examples/summary.sh" --clean kout >clean.killed 2>&1
check "a task killed outright: --clean removes its temporary output" grep -q -x -F \
	"$(printf 'removed\t-\t-\ttemporary output of task %s_0 on %s, which has ended\t%s' "$job" "$node" "$tmp/kout/$temp")" clean.killed
rm killed/first.cnf
cp "$corpus/uf50-01.cnf" killed/first.cnf
"$flat" -n <killed/first.cnf >want/first.lines
cp want/first.lines want/second.lines
"$examples/summary.sh" --resubmit kout >resubmit.killed 2>&1
waitjob "$(cut -d ' ' -f 1 kout/slurm/2/job)"
: >want.resumed
"$examples/summary.sh" kout >summary.resumed 2>&1
round resumed $? 0 "kout: 2 files in 2 rounds: 2 ok, 0 skipped, 0 failed, 0 not run"
outs=(first.lines second.lines)
outputs "a task killed outright, resubmitted" kout slurm 0 1

# Into the same folder: a file of another folder whose output is there is
# refused, and named; an output removed is missing, and what --resubmit
# sends makes it again.
mkdir other
cp killed/second.cnf other/second.cnf
printf '%s\n' other/second.cnf >other.list
"$examples/submit.sh" other.list kout "$flat" -n >submit.other 2>&1
check "another file's output there: refused" [ $? = 102 ]
check "another file's output there: named" grep -q -x -F \
	"$tmp/kout/second.lines: made from $tmp/killed/second.cnf, not $tmp/other/second.cnf" submit.other
check "another file's output there: no round" [ ! -e kout/slurm/3 ]
rm kout/first.lines
printf '2\tmissing\t-\t-\tits output first.lines is not there\t%s\n' "$tmp/killed/first.cnf" >want.gone
"$examples/summary.sh" kout >summary.gone 2>&1
round gone $? 1 "kout: 2 files in 2 rounds: 1 ok, 0 skipped, 0 failed, 0 not run, 1 missing; by cause: 1 output missing"
"$examples/summary.sh" --resubmit kout >resubmit.gone 2>&1
check "an output removed: resubmitted" [ -s kout/slurm/3/job ] || cat resubmit.gone
waitjob "$(cut -d ' ' -f 1 kout/slurm/3/job)"
: >want.regone
"$examples/summary.sh" kout >summary.regone 2>&1
round regone $? 0 "kout: 2 files in 3 rounds: 2 ok, 0 skipped, 0 failed, 0 not run"
outputs "an output removed, made again" kout slurm 0 1

# The task at its time limit: ended by Slurm, which says why in its
# output; resubmitted with a longer limit, it converts both files.
waitjob "$timedjob"
kill "$timeholder"
wait "$timeholder"
cause="time limit"
{
	printf '1\tnot run\ttask %s_0\t-\tdid not finish (%s)\t%s\n' "$timedjob" "$cause" "$tmp/timed/first.cnf"
	printf '1\tnot run\ttask %s_0\t-\tnever ran (%s)\t%s\n' "$timedjob" "$cause" "$tmp/timed/second.cnf"
} >want.timed
"$examples/summary.sh" tout >summary.timed 2>&1
status=$?
# Slurm kills what is left of the task KillWait after its SIGTERM: on a
# busy machine that may come before the conversion has removed its
# temporary output, which is then named stale, and the resubmission below
# removes it. Which comes first is Slurm's timing, not the recipe's.
sed -i '/^stale	/d' summary.timed
round timed "$status" 1 "tout: 2 files in 1 tasks of 2: 0 ok, 0 skipped, 0 failed, 2 not run; by cause: 2 $cause"
rm timed/first.cnf
cp "$corpus/uf50-01.cnf" timed/first.cnf
"$examples/summary.sh" --resubmit -x --time=5 tout >resubmit.timed 2>&1
waitjob "$(cut -d ' ' -f 1 tout/slurm/2/job)"
: >want.retimed
"$examples/summary.sh" tout >summary.retimed 2>&1
round retimed $? 0 "tout: 2 files in 2 rounds: 2 ok, 0 skipped, 0 failed, 0 not run"
outputs "a task at its time limit, resubmitted" tout slurm 0 1
# The submissions let in after a submitter stopped by SIGTERM: each
# converts both files, the round of the stopped one, whose jobs were
# cancelled, counted where it names them (the release).
outs=(uf50-01-plain.lines ais6-plain.lines)
for step in convert-check convert release; do
	o=stop-$step-TERM
	[ -s "$o/slurm/2/job" ] || continue
	waitjob "$(cut -d ' ' -f 1 "$o/slurm/2/job")"
	: >"want.$o"
	in="1 tasks of 2"
	[ "$step" != release ] || in="2 rounds"
	"$examples/summary.sh" "$o" >"summary.$o" 2>&1
	round "$o" $? 0 "$o: 2 files in $in: 2 ok, 0 skipped, 0 failed, 0 not run"
	outputs "the submission after one stopped at $step" "$o" slurm 0 1
done
summary "slurm on the cluster"
