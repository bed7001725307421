#!/usr/bin/env bash
# The GNU parallel recipe (examples/parallel) end to end: the files of
# manyfiles.sh go through clauseflat in three rounds:
#
# 1. the whole list in slices of 4 files, one job at a time, with zstd
#    missing from the PATH; a named pipe in the list holds its job while a
#    second run into the same folder is refused, until parallel is stopped
#    (SIGTERM, as by kill or a closing terminal), so that its job, with the
#    files before it there converted, does not get to its end, and no
#    later job runs;
# 2. run.sh --resume-failed: the jobs that failed and those that never
#    ended, the pipe now a problem, zstd back;
# 3. the whole list again, a job a file, the list NUL-separated.
#
# After each round the summary must name every file that failed, with its
# statuses and message, and every file that a job never got to, with why;
# the outputs must be exactly those of the files converted so far, each
# equal to the filter's own output, nothing half written; and no output
# may be written twice. Then: a full disk, and a disk that fills while a
# job converts, where this machine lets the test mount a file system of
# its own (else that round is skipped, by name); a job killed outright
# during its first file, whose temporary output the summary must name and
# --clean remove; a NUL-separated list with a newline in a name; an
# output named as a temporary is, kept; a refused run after a good one,
# which changes nothing; another file's output there, refused; an output
# removed, missing and made again; a summary during a run; and a few
# counted clause lists through clausewrap.
#
#   parallel.sh CLAUSEFLAT CLAUSEWRAP CORPUS
set -u
here=$(cd "$(dirname "$0")" && pwd)
flat=$(cd "$(dirname "$1")" && pwd)/${1##*/}
wrap=$(cd "$(dirname "$2")" && pwd)/${2##*/}
corpus=$3
examples=$here/../../examples/parallel
# shellcheck source-path=SCRIPTDIR source=../lib/lib.sh
. "$here/../lib/lib.sh"
# shellcheck source-path=SCRIPTDIR source=../lib/manyfiles.sh
. "$here/../lib/manyfiles.sh"
# The recipes read through bash's <(...), which takes /dev/fd, and so /proc.
[ -e /dev/fd/1 ] || skiptest parallel "no /dev/fd here (no /proc), which the recipes' scripts read through"
need parallel parallel xz xz-utils gzip gzip bzip2 bzip2 zstd zstd timeout coreutils \
	unshare util-linux mountpoint util-linux mount mount flock util-linux pgrep procps \
	mawk mawk gawk gawk
needdir "$corpus" '*.cnf' 'the SATLIB problems; the CMake cache variable CORPUS_DIR names the folder'
scratch
cd "$tmp" || exit 1

makefiles "$corpus" "$flat"
rm in/bad/gone.cnf
# The pipe, two thirds of the way down the list, the third file of a slice.
gate=$((${#files[@]} * 2 / 3 / 4 * 4 + 2))
files=("${files[@]:0:gate}" in/gate.cnf "${files[@]:gate}")
outs=("${outs[@]:0:gate}" gate.lines "${outs[@]:gate}")
printf '%s\n' "${files[@]}" >list
mkfifo in/gate.cnf
"$flat" <"$corpus/uf50-01.cnf" >want/gate.lines
n=${#files[@]}

# hold PIPE MARKER COMMAND...: opens the named pipe PIPE for writing, so
# that the job reading it goes on waiting for its end; makes the file
# MARKER once it is open; then runs COMMAND, and holds the pipe open for
# 120 s at most. In the background.
hold() {
	# shellcheck disable=SC2016	# the script that bash -c runs
	timeout 120 bash -c 'exec 4>"$1" && : >"$2" && "${@:3}"; exec sleep 120' holder "$@" &
}

# started NAME OUTDIR SECOND RUN_OPTION...: the folder NAME with a named
# pipe first.cnf, held open (hold; the holder's pid in holder), and a copy
# of the file SECOND, second.cnf, in the list NAME.list; run.sh on it into
# OUTDIR in the background (its pid in job, its output in run.NAME), until
# the first file's temporary output is there (20 s at most).
started() {
	local name=$1 out=$2 i
	mkdir "$name"
	mkfifo "$name/first.cnf"
	cp "$3" "$name/second.cnf"
	shift 3
	printf '%s\n' "$name/first.cnf" "$name/second.cnf" >"$name.list"
	hold "$name/first.cnf" "$name.opened" true
	holder=$!
	"$examples/run.sh" "$@" "$name.list" "$out" "$flat" >"run.$name" 2>&1 &
	job=$!
	for ((i = 0; i < 200; i++)); do
		[ -e "$name.opened" ] && [ -n "$(find "$out/.partial" -name 'first.lines~*' 2>/dev/null)" ] && break
		sleep 0.1
	done
}

# Round 1. Once the pipe's job has opened it, a second run into the same
# folder is tried, then parallel is stopped; the pipe is held open until
# then, so that its job has no end of input.
PATH=$(pathwithout zstd) "$examples/run.sh" -f -j 1 -n 4 list out "$flat" >run.1 2>&1 &
job=$!
# shellcheck disable=SC2016	# the script that sh -c runs
hold in/gate.cnf opened sh -c '"$1" -n 4 list out "$2" >run.twice 2>&1; echo $? >status.twice; kill -TERM "$3"' - \
	"$examples/run.sh" "$flat" "$job"
holder=$!
wait "$job"
check "round 1: the pipe's job started" [ -e opened ]
kill "$holder"
wait "$holder"
printf 'run.sh: another run.sh is converting into %s: wait until it has ended\n' "$tmp/out" >want.twice
compare "round 1: a second run into the folder is refused" "$(cat status.twice)" 102 run.twice want.twice
ok=() notrun=0 bad=0 rerun=()
for ((i = 0; i < n; i++)); do
	f=${files[i]}
	if [ "$i" -ge "$gate" ]; then
		why="never ran"
		[ "$i" != "$gate" ] || why="did not finish"
		[ $((i / 4)) != $((gate / 4)) ] || why+=" (stopped by SIGTERM)"
		printf 'not run\ttask %d\t-\t%s\t%s\n' $((i / 4)) "$why" "$(esc "$PWD/$f")"
		echo "${why#* (}" | tr -d ')' >&3
		notrun=$((notrun + 1))
	elif [ "${outs[i]}" = - ]; then
		printf '%s\n' "${badline[$f]}"
		echo "${badcause[$f]}" >&3
		bad=$((bad + 1)) rerun[i / 4]=yes
	elif [[ $f == *.zst ]]; then
		printf 'failed\t-\tzstd -\tzstd not found\t%s\n' "$(esc "$PWD/$f")"
		echo "missing tool" >&3
		bad=$((bad + 1)) rerun[i / 4]=yes
	else
		ok+=("$i")
	fi
done >want.1 3>causes.1
for ((i = gate / 4; i < (n + 3) / 4; i++)); do
	rerun[i]=yes
done
"$examples/summary.sh" out >summary.1 2>&1
round 1 $? 1 "out: $n files in $(((n + 3) / 4)) tasks of 4: ${#ok[@]} ok, 0 skipped, $bad failed, $notrun not run$(bycause causes.1)"
outputs "round 1" out parallel "${ok[@]}"
# The summary the same by mawk and by gawk, in any locale.
for a in mawk gawk; do
	mkdir "$a"
	ln -s "$(command -v "$a")" "$a/awk"
	LC_ALL=C.UTF-8 PATH=$PWD/$a:$PATH "$examples/summary.sh" out >"summary.$a" 2>&1
	compare "round 1: the summary by $a" $? 1 "summary.$a" summary.1
done
# tailok ROUND: xz, read to its end once the filter is done, ended well,
# as logged in the round that converted the file.
tailok=$(printf '%s\n' "${files[@]}" | grep -n -x -F in/odd/tail-ok.cnf.xz | cut -d: -f1)
tailok() {
	check "$1: xz read to its end after the filter is done" grep -q -x -F \
		"$(printf '%d\tok\t0\txz 0\t\t%s' "$tailok" "$PWD/in/odd/tail-ok.cnf.xz")" \
		"out/parallel/task-$(((tailok - 1) / 4)).log"
}
[ "$tailok" -gt "$gate" ] || tailok "round 1"
inodes out parallel >inodes.1
ended=$(wc -l <out/parallel/joblog)

# Round 2: the jobs that failed or never ended.
rm in/gate.cnf
cp "$corpus/uf50-01.cnf" in/gate.cnf
"$examples/run.sh" --resume-failed out >run.2 2>&1
for ((i = 0; i < n; i++)); do
	[ "${outs[i]}" != - ] || { printf '%s\n' "${badline[${files[i]}]}"; echo "${badcause[${files[i]}]}" >&3; }
done >want.2 3>causes.2
bad=$(wc -l <want.2)
# The files that a task run again had converted before are skipped.
kept=0
for i in "${ok[@]}"; do
	[ "${rerun[i / 4]:-}" != yes ] || kept=$((kept + 1))
done
"$examples/summary.sh" out >summary.2 2>&1
round 2 $? 1 "out: $n files in $(((n + 3) / 4)) tasks of 4: $((n - bad - kept)) ok, $kept skipped, $bad failed, 0 not run$(bycause causes.2)"
# The jobs run again, numbered from 1: those of the tasks with a file in
# the first summary.
tail -n +$((ended + 1)) out/parallel/joblog | cut -f 1 >jobs.got
for i in "${!rerun[@]}"; do
	echo $((i + 1))
done >jobs.want
lines "round 2: the jobs run again" 0 0 jobs.got jobs.want
mapfile -t all < <(for ((i = 0; i < n; i++)); do [ "${outs[i]}" = - ] || echo "$i"; done)
outputs "round 2" out parallel "${all[@]}"
[ "$tailok" -le "$gate" ] || tailok "round 2"
inodes out parallel >inodes.2
check "round 2: no output of round 1 written again" [ -z "$(comm -23 inodes.1 inodes.2)" ]

# Round 3: the whole list again, NUL-separated, which skips every output
# there.
printf '%s\0' "${files[@]}" >list0
"$examples/run.sh" -0 list0 out "$flat" >run.3 2>&1
cp want.2 want.3
"$examples/summary.sh" out >summary.3 2>&1
round 3 $? 1 "out: $n files in $n tasks of 1: 0 ok, ${#all[@]} skipped, $bad failed, 0 not run$(bycause causes.2)"
outputs "round 3" out parallel "${all[@]}"
inodes out parallel >inodes.3
check "round 3: no output written again" cmp -s inodes.2 inodes.3

# A full disk: the outputs on a file system of 64 KiB (onfull), where the
# output of the second file does not fit. What was there is copied out
# before the namespace ends.
mkdir -p in/full full
# The namespace and its mounts are tried first: where this machine does
# not allow them, the round is skipped; once they work, it must pass.
if why=$(onfull true 2>&1); then
	cp "$corpus/uf50-01.cnf" in/full/small.cnf
	"$flat" <in/full/small.cnf >want/small.lines
	awk 'BEGIN { print "p cnf 3 30000"; for (i = 0; i < 30000; i++) print "1 -2 3 0" }' >in/full/big.cnf
	printf '%s\n' in/full/small.cnf in/full/big.cnf >full.list
	# shellcheck disable=SC2016	# the script that sh -c runs
	onfull sh -c '"$1" -j 1 full.list full "$2" >run.full 2>&1
		"$3" full >summary.full 2>&1; echo $? >status.full; cp -R full full.copy' - \
		"$examples/run.sh" "$flat" "$examples/summary.sh"
	# The room left is the tmpfs's own count: only its form is checked.
	sed -i 's/ has [0-9]* KiB free/ has N KiB free/' summary.full
	printf 'failed\t255\t-\tWrite error; no space left: %s has N KiB free\t%s\n' "$tmp/full" "$tmp/in/full/big.cnf" >want.full
	round full "$(cat status.full)" 1 "full: 2 files in 2 tasks of 1: 1 ok, 0 skipped, 1 failed, 0 not run; by cause: 1 no space left"
	outs=(small.lines)
	outputs "full disk" full.copy parallel 0
	# The disk filled by another writer while a job converts its second
	# file, held by a pipe: that file and those after it fail for want of
	# room while the log can still be written, then the job stops at the
	# first line it cannot write, and says so in its record; the files with
	# no line could not be logged. One cause for all of them, and the run
	# says so in one line.
	mkdir mid
	cp "$corpus/uf50-01.cnf" mid/a.cnf
	"$flat" <mid/a.cnf >want/a.lines
	mkfifo mid/gate.cnf
	for ((i = 10; i < 50; i++)); do cp "$corpus/uf50-01.cnf" "mid/f$i.cnf"; done
	printf '%s\n' mid/a.cnf mid/gate.cnf mid/f*.cnf >mid.list
	# shellcheck disable=SC2016	# the script that bash -c runs
	onfull bash -c "$(declare -f midlog fail); "'
		"$1" -j 1 -n 42 mid.list full "$2" >run.mid 2>&1 &
		midlog full/parallel/task-0.log >midlog.failed 2>&1
		dd if=/dev/zero of=full/filler bs=4096 2>/dev/null
		cat "$4" >mid/gate.cnf
		wait $!; echo $? >status.runmid
		"$3" full >summary.mid 2>&1; echo $? >status.mid
		rm full/filler; cp -R full mid.copy' - "$examples/run.sh" "$flat" "$examples/summary.sh" "$corpus/uf50-01.cnf"
	check "a disk that fills: the job started its second file" [ ! -s midlog.failed ]
	midwant '' "$tmp/full" mid.copy/parallel "task 0" >want.mid
	sed -i 's/ has [0-9]* KiB free/ has N KiB free/' summary.mid
	counts="full: 42 files in 1 tasks of 42: 1 ok, 0 skipped, $midfailed failed, $midnotrun not run; by cause: 41 no space left"
	round mid "$(cat status.mid)" 1 "$counts"
	{
		echo "convert.sh: a line could not be written to standard output: the rest is not converted"
		printf 'run.sh: %s; %s/summary.sh full names each file\n' "$counts" "$examples"
	} >want.runmid
	compare "a disk that fills: the run says so" "$(cat status.runmid)" 1 run.mid want.runmid
	outs=(a.lines)
	outputs "a disk that fills" mid.copy parallel 0
else
	skipcheck "a full disk" "no tmpfs in a mount namespace of the test's own here: ${why%%$'\n'*}"
fi

# Two files of a list that would make one output: nothing is converted.
printf '%s\n' in/sat/ais6-plain.cnf in/gen/ais6-plain.cnf.gz >same.list
"$examples/run.sh" same.list same "$flat" >run.same 2>&1
check "two files with one output: refused" [ $? = 102 ]
check "two files with one output: nothing converted" [ ! -e same/ais6-plain.lines ]
check "two files with one output: both named" grep -q -x -F \
	"$tmp/same/ais6-plain.lines: in/gen/ais6-plain.cnf.gz, in/sat/ais6-plain.cnf" run.same

# A job killed outright during its first file, held there by a pipe, as
# when its node is lost: the file did not finish, the rest of the slice
# never ran, the temporary output is named stale, and the run again
# removes it and converts every file.
started killed kout "$corpus/uf50-01.cnf" -n 2
killtask "slice.sh $tmp/kout/parallel 2 0 "
wait "$job"
kill "$holder" 2>/dev/null
wait "$holder"
temp=.partial/$(find kout/.partial -name 'first.lines~*' -printf '%f')
cause="killed, no record of its end: SIGKILL, out of memory or a lost node"
{
	printf 'stale\t-\t-\ttemporary output of parallel job 1 on %s, which has ended\t%s\n' "$HOSTNAME" "$tmp/kout/$temp"
	printf 'not run\ttask 0\t-\tdid not finish (%s)\t%s\n' "$cause" "$tmp/killed/first.cnf"
	printf 'not run\ttask 0\t-\tnever ran (%s)\t%s\n' "$cause" "$tmp/killed/second.cnf"
} >want.killed
"$examples/summary.sh" kout >summary.killed 2>&1
round killed $? 1 "kout: 2 files in 1 tasks of 2: 0 ok, 0 skipped, 0 failed, 2 not run; by cause: 2 $cause"
rm killed/first.cnf
cp "$corpus/uf50-01.cnf" killed/first.cnf
"$flat" <killed/first.cnf >want/first.lines
cp want/first.lines want/second.lines
"$examples/run.sh" --resume-failed kout >resume.killed 2>&1
check "a job killed outright: the run again removes its temporary output" grep -q -x -F \
	"$(printf 'removed\t-\t-\ttemporary output of parallel job 1 on %s, which has ended\t%s' "$HOSTNAME" "$tmp/kout/$temp")" resume.killed
: >want.resumed
"$examples/summary.sh" kout >summary.resumed 2>&1
round resumed $? 0 "kout: 2 files in 1 tasks of 2: 2 ok, 0 skipped, 0 failed, 0 not run"
outs=(first.lines second.lines)
outputs "a job killed outright, run again" kout parallel 0 1

# A NUL-separated list, with a newline in two names: each is one file, a
# name made of its second line is not looked for, and the summary writes
# the newline as \n.
mkdir nl
cp "$corpus/uf50-01.cnf" $'nl/x\ny.cnf'
cp "$corpus/ais6.cnf" y.cnf
printf 'p cnf 1 1\n1 x 0\n' >$'nl/bad\nname.cnf'
printf '%s\0' $'nl/x\ny.cnf' $'nl/bad\nname.cnf' >nl.list
"$examples/run.sh" -0 nl.list nlout "$flat" >run.nl 2>&1
printf 'failed\t255\t-\tBad input\t%s\n' "$tmp/nl/bad\\nname.cnf" >want.nl
"$examples/summary.sh" nlout >summary.nl 2>&1
round nl $? 1 "nlout: 2 files in 2 tasks of 1: 1 ok, 0 skipped, 1 failed, 0 not run; by cause: 1 bad input"
"$flat" <"$corpus/uf50-01.cnf" >$'want/x\ny.lines'
outs=($'x\ny.lines')
outputs "a newline in a name" nlout parallel 0

# An input whose output is named as a temporary was in the folder before:
# neither --clean nor a run takes it for one. Then, into the same folder:
# a run refused (two files with one output) changes nothing; a file of
# another folder whose output is there already is refused and named; an
# output removed is missing, and --resume-failed makes it again.
mkdir rec rec/other
cp "$corpus/uf50-01.cnf" 'rec/.x.tmp~a~b~c.cnf'
cp "$corpus/ais6.cnf" rec/a.cnf
gzip -c "$corpus/ais6.cnf" >rec/other/a.cnf.gz
printf '%s\0' 'rec/.x.tmp~a~b~c.cnf' rec/a.cnf >rec.list
"$examples/run.sh" -0 rec.list rout "$flat" >run.rec 2>&1
"$examples/summary.sh" --clean rout >summary.rec 2>&1
: >want.rec
round rec $? 0 "rout: 2 files in 2 tasks of 1: 2 ok, 0 skipped, 0 failed, 0 not run"
"$flat" <"$corpus/uf50-01.cnf" >'want/.x.tmp~a~b~c.lines'
"$flat" <"$corpus/ais6.cnf" >want/a.lines
outs=('.x.tmp~a~b~c.lines' a.lines)
outputs "a name like a temporary's, after --clean" rout parallel 0 1
find rout/parallel -type f -printf '%P %s %T@\n' | sort >rec.before
printf '%s\n' rec/a.cnf rec/a.cnf >rec.twice
"$examples/run.sh" rec.twice rout "$flat" >run.twice 2>&1
check "a refused run after a good one: status 102" [ $? = 102 ]
find rout/parallel -type f -printf '%P %s %T@\n' | sort >rec.after
check "a refused run after a good one: the last run's record unchanged" cmp -s rec.before rec.after
printf '%s\n' rec/other/a.cnf.gz >rec.other
"$examples/run.sh" rec.other rout "$flat" >run.other 2>&1
check "another file's output there: refused" [ $? = 102 ]
check "another file's output there: named" grep -q -x -F \
	"$tmp/rout/a.lines: made from $tmp/rec/a.cnf, not $tmp/rec/other/a.cnf.gz" run.other
: >want.rec2
"$examples/summary.sh" rout >summary.rec2 2>&1
round rec2 $? 0 "rout: 2 files in 2 tasks of 1: 2 ok, 0 skipped, 0 failed, 0 not run"
rm rout/a.lines
printf 'missing\t-\t-\tits output a.lines is not there\t%s\n' "$tmp/rec/a.cnf" >want.gone
"$examples/summary.sh" rout >summary.gone 2>&1
round gone $? 1 "rout: 2 files in 2 tasks of 1: 1 ok, 0 skipped, 0 failed, 0 not run, 1 missing; by cause: 1 output missing"
"$examples/run.sh" --resume-failed rout >run.gone 2>&1
: >want.regone
"$examples/summary.sh" rout >summary.regone 2>&1
round regone $? 0 "rout: 2 files in 2 tasks of 1: 2 ok, 0 skipped, 0 failed, 0 not run"
outputs "an output removed, made again" rout parallel 0 1

# A summary while a run holds the lock: the job held in its file by a
# pipe is running, the one after it waits; the run, when one of its files
# fails, says so in one line.
printf 'p cnf 1 1\n1 x 0\n' >live.second
started live lvout live.second -j 1
: >want.live
"$examples/summary.sh" lvout >summary.live 2>&1
round live $? 1 "lvout: 2 files in 2 tasks of 1: 0 ok, 0 skipped, 0 failed, 0 not run, 1 running, 1 waiting in tasks still queued"
kill "$holder"
wait "$holder"
wait "$job"
status=$?
printf 'run.sh: lvout: 2 files in 2 tasks of 1: 0 ok, 0 skipped, 2 failed, 0 not run; by cause: 2 bad input; %s/summary.sh lvout names each file\n' "$examples" >want.runlive
compare "a run with files that failed: one line that says so" "$status" 2 run.live want.runlive

# clausewrap, its outputs named .cnf.
mkdir counted
printf '3 2\n2 1 -3\n1 2\n' >counted/a.txt
printf '0 0\n' | gzip -c >counted/empty.txt.gz
printf '2 3\n1 1\n0\n2 -1 -2\n' | xz -c >counted/b.txt.xz
printf '2 1\n1 0\n' >counted/zero.txt
printf '%s\n' counted/a.txt counted/empty.txt.gz counted/b.txt.xz counted/zero.txt >counted.list
"$examples/run.sh" counted.list wrapped "$wrap" >run.wrap 2>&1
printf 'failed\t255\t-\tBad input\t%s\n' "$tmp/counted/zero.txt" >want.wrap
"$examples/summary.sh" wrapped >summary.wrap 2>&1
round wrap $? 1 "wrapped: 4 files in 4 tasks of 1: 3 ok, 0 skipped, 1 failed, 0 not run; by cause: 1 bad input"
"$wrap" <counted/a.txt >want/a.cnf
printf '0 0\n' | "$wrap" >want/empty.cnf
printf '2 3\n1 1\n0\n2 -1 -2\n' | "$wrap" >want/b.cnf
outs=(a.cnf empty.cnf b.cnf)
outputs "clausewrap" wrapped parallel 0 1 2
summary parallel
