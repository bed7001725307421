# shellcheck shell=bash
# What the tests of the many-files recipes (slurm.sh, parallel.sh) share:
# the files they convert, what each must give, and the checks of a round.
# Sourced after lib.sh; each runs in the test's scratch folder, the
# current one.
#
#   . "$(dirname "$0")/manyfiles.sh"

# makefiles CORPUS FILTER [ARG...]: makes in/ and its list (list): the
# SATLIB problems of the folder CORPUS, plain and through each
# compressor; generated problems, some compressed; names with spaces,
# quotes, a tab and other characters that a shell treats apart; a problem
# whose compressed stream goes on for 16 MiB after its last clause; and
# files that must fail: malformed, truncated, mislabelled, a folder, one
# that is gone before the job runs (in/bad/gone.cnf: the test removes it
# once it has the list). Sets files (the list), outs (each file's output
# name, - for a file that must fail), badline (for each such file, the
# line that the recipe must print for it) and badcause (its cause in the
# counts); want/NAME is the filter's own
# output, run directly on the file's plain contents, for each output NAME.
makefiles() {
	local corpus=$1 f i name z kinds=('' xz gz bz2 zst)
	shift
	files=() outs=()
	declare -gA badline=() badcause=()
	mkdir -p in/sat in/gen in/odd in/bad want
	for f in "$corpus"/*.cnf; do
		name=${f##*/}
		for z in "${kinds[@]}"; do
			good "$f" "sat/${name%.cnf}-${z:-plain}" "$z" "$@"
		done
	done
	awk -v dir=in/gen 'BEGIN {
		srand(20)
		for (i = 0; i < 250; i++) {
			f = sprintf("%s/g%03d", dir, i)
			v = 1 + int(rand() * 60)
			c = int(rand() * 150)
			if (i % 4 == 0) print "c generated problem " i "\nc" > f
			print "p cnf " v " " c > f
			for (j = 0; j < c; j++) {
				line = ""
				for (k = int(rand() * 5); k >= 0; k--)
					line = line (rand() < 0.5 ? "-" : "") (1 + int(rand() * v)) " "
				print line "0" > f
			}
			close(f)
		}
	}'
	for ((i = 0; i < 250; i++)); do
		name=$(printf 'g%03d' "$i")
		good "in/gen/$name" "gen/$name" "${kinds[i % 10 / 2 * (i % 2)]}" "$@"
	done
	rm -f in/gen/g[0-9][0-9][0-9]
	# A larger one, about 3 MB, through zstd.
	awk 'BEGIN {
		srand(5)
		print "p cnf 100 150000"
		for (j = 0; j < 150000; j++)
			print 1 + int(rand() * 100), -1 - int(rand() * 100), 1 + int(rand() * 100), 0
	}' >in/large
	good in/large large zst "$@"
	cp "$corpus/uf50-01.cnf" in/quoted
	good in/quoted "odd/it's a \"quoted\" name" '' "$@"
	cp "$corpus/ais6.cnf" in/shell
	good in/shell $'odd/-a $HOME `x` *?[ab] \\ tab\tend' gz "$@"
	cp "$corpus/flat50-1.cnf" in/accent
	good in/accent "odd/été" bz2 "$@"
	cp "$corpus/uuf50-01.cnf" in/latin1
	good in/latin1 $'odd/caf\xe9 latin-1' '' "$@"
	{ cat "$corpus/uf75-01.cnf"; head -c 16777216 /dev/zero | tr '\0' x; } >in/tail
	good in/tail odd/tail-ok xz "$@"
	rm -f in/quoted in/shell in/accent in/latin1 in/tail in/large

	bad in/bad/literal.cnf 255 - "Bad input" "bad input" <<<$'p cnf 3 1\n1 x 0'
	bad in/bad/short.cnf 255 - "Bad input" "bad input" <<<$'p cnf 3 5\n1 2 0'
	bad in/bad/empty.cnf 255 - "Bad input" "bad input" </dev/null
	printf '1 2 0\n' | bzip2 -c | bad in/bad/noheader.cnf.bz2 255 "bzip2 0" "Bad input" "bad input"
	{ printf 'p cnf 2 1\n1 y 0\n'; head -c 16777216 /dev/zero | tr '\0' x; } | xz -c |
		bad in/bad/tail.cnf.xz 255 "xz 141" "Bad input" "bad input"
	gzip -c "$corpus/medium.cnf" | head -c 2000 |
		bad in/bad/cut.cnf.gz 255 "gzip 1" "Bad input; gzip: stdin: unexpected end of file" "bad input"
	# Every clause there, the end of the gzip stream cut off.
	printf 'p cnf 3 2\n1 -2 0\n3 0\n' | gzip -c | head -c -8 |
		bad in/bad/trailer.cnf.gz 0 "gzip 1" "gzip: stdin: unexpected end of file" "damaged compressed file"
	# The same after 4 MiB of junk, ten times: the filter is done long
	# before gzip reaches the damage, which must fail the file every time.
	{ cat "$corpus/uuf50-01.cnf"; head -c 4194304 /dev/zero | tr '\0' x; } | gzip -c | head -c -8 >in/junk
	for i in 0 1 2 3 4 5 6 7 8 9; do
		bad in/bad/junk$i.cnf.gz 0 "gzip 1" "gzip: stdin: unexpected end of file" "damaged compressed file" <in/junk
	done
	rm in/junk
	bad in/bad/notxz.cnf.xz 255 "xz 1" "Bad input; xz: (stdin): File format not recognized" "bad input" <<<'p cnf 1 1'
	mkdir in/bad/folder.cnf
	bad in/bad/folder.cnf - - "cannot read: Is a directory" "cannot read" </dev/null
	bad in/bad/gone.cnf - - "cannot read: No such file or directory" "cannot read" </dev/null
	shuffle
	printf '%s\n' "${files[@]}" >list
}

# shuffle: files and outs in another order, the same each time, so that
# each kind of file comes throughout the list.
shuffle() {
	local i n=${#files[@]} nf=() no=()
	for ((i = 0; i < n; i++)); do
		nf+=("${files[i * 7919 % n]}")
		no+=("${outs[i * 7919 % n]}")
	done
	files=("${nf[@]}") outs=("${no[@]}")
}

# good PLAIN STEM KIND FILTER [ARG...]: in/STEM.cnf from the file PLAIN,
# through the compressor KIND if there is one, and its output
# want/NAME.lines from the filter run on PLAIN.
good() {
	local plain=$1 stem=$2 kind=$3 f=in/$2.cnf
	shift 3
	"$@" <"$plain" >"want/${stem##*/}.lines"
	case $kind in
	'') cp "$plain" "$f" ;;
	xz) f=$f.xz; xz -c "$plain" >"$f" ;;
	gz) f=$f.gz; gzip -c "$plain" >"$f" ;;
	bz2) f=$f.bz2; bzip2 -c "$plain" >"$f" ;;
	zst) f=$f.zst; zstd -q -c "$plain" >"$f" ;;
	esac
	files+=("$f")
	outs+=("${stem##*/}.lines")
}

# bad FILE FILTER_STATUS DECOMPRESSOR MESSAGE CAUSE: FILE from standard
# input (unless it is a folder already), a file that must fail with that
# line, named by its absolute path, and counted under CAUSE.
bad() {
	[ -d "$1" ] || cat >"$1"
	files+=("$1")
	outs+=(-)
	# shellcheck disable=SC2034	# the tests read it
	badline[$1]=$(printf 'failed\t%s\t%s\t%s\t%s' "$2" "$3" "$4" "$(esc "$PWD/$1")")
	# shellcheck disable=SC2034	# the tests read it
	badcause[$1]=$5
}

# esc NAME: NAME as the logs and summaries write it, each backslash as \\
# and each newline as \n.
esc() {
	local e=${1//\\/\\\\}
	printf '%s' "${e//$'\n'/\\n}"
}

# bycause FILE: the end of a summary's counts, from the causes in FILE,
# one a line.
bycause() {
	[ -s "$1" ] || return 0
	LC_ALL=C sort "$1" | uniq -c | awk '{ n = $1; sub(/^ *[0-9]+ /, ""); printf "%s %d %s", NR == 1 ? "; by cause:" : ",", n, $0 }'
}

# killtask PATTERN: kills, by SIGKILL, the process whose command line
# matches PATTERN (pgrep -f) and every process it started, as a lost node
# would: nothing of them gets to say how it ended. A Slurm batch script and
# a GNU parallel job each lead a process group of their own, which one
# kill ends at once; else the tree is walked, each process stopped first,
# so that none starts another meanwhile.
killtask() {
	local pid group pids=() all=() p
	pid=$(pgrep -f -- "$1" | head -n 1)
	[ -n "$pid" ] || return 1
	group=$(ps -o pgid= -p "$pid" | tr -d ' ')
	if [ "$group" = "$pid" ]; then
		kill -KILL -- "-$group"
		return
	fi
	pids=("$pid")
	while [ ${#pids[@]} -gt 0 ]; do
		all+=("${pids[@]}")
		kill -STOP "${pids[@]}" 2>/dev/null
		mapfile -t pids < <(for p in "${pids[@]}"; do pgrep -P "$p"; done)
	done
	kill -KILL "${all[@]}" 2>/dev/null
}

# pathwithout TOOL: prints a PATH in which TOOL is not found: a folder of
# links to every command of this PATH but TOOL, made the first time.
pathwithout() {
	local d dirs bin=$PWD/without-$1
	if [ ! -d "$bin" ]; then
		mkdir "$bin"
		IFS=: read -ra dirs <<<"$PATH"
		for d in "${dirs[@]}"; do
			[ -d "$d" ] && ln -s "$d"/* "$bin"/ 2>/dev/null
		done
		rm -f "$bin/$1"
	fi
	printf '%s' "$bin"
}

# lines NAME STATUS WANT_STATUS OUTPUT WANT: passes when the status is
# WANT_STATUS and the file OUTPUT holds the lines of the file WANT, in any
# order.
lines() {
	sort "$4" >"$4.sorted"
	sort "$5" >"$5.sorted"
	compare "$1" "$2" "$3" "$4.sorted" "$5.sorted"
}

# round N STATUS WANT_STATUS COUNTS: checks the summary of round N in the
# file summary.N, which ended with STATUS: its lines but the last are those
# of the file want.N, in any order, and its last line says COUNTS.
round() {
	head -n -1 "summary.$1" >"summary.$1.files"
	lines "round $1: the summary's lines" "$2" "$3" "summary.$1.files" "want.$1"
	tail -n 1 "summary.$1" >"summary.$1.counts"
	printf '%s\n' "$4" >"want.$1.counts"
	compare "round $1: the summary's counts" 0 0 "summary.$1.counts" "want.$1.counts"
}

# outputs NAME OUTDIR STATE INDEX...: passes when OUTDIR holds, besides the
# folder STATE and the folder of temporaries, .partial, which must be
# empty, exactly the outputs of the files at INDEX in the list (nothing
# half written, no temporary file), each equal to the filter's own output.
outputs() {
	local name=$1 out=$2 state=$3 i differ=()
	shift 3
	for i in "$@"; do
		cmp -s -- "$out/${outs[i]}" "want/${outs[i]}" || differ+=("${outs[i]}")
	done
	for i in "$@"; do
		printf '%s\n' "${outs[i]}"
	done | sort >outputs.want
	{
		find "$out" -mindepth 1 -maxdepth 1 ! -name "$state" ! -name parallel.lock ! -name .partial -printf '%f\n'
		find "$out/.partial" -mindepth 1 -printf '.partial/%P\n' 2>/dev/null
	} | sort >outputs.got
	if [ ${#differ[@]} -gt 0 ]; then
		fail "$name: outputs that differ from the filter's own: ${differ[*]}"
	else
		compare "$name: the outputs there" 0 0 outputs.got outputs.want
	fi
}

# inodes OUTDIR STATE: each output's name and inode, so that a later look
# tells whether any was written again.
inodes() {
	find "$1" -mindepth 1 -maxdepth 1 ! -name "$2" ! -name parallel.lock ! -name .partial -printf '%f %i\n' | sort
}

# onfull COMMAND [ARG...]: runs COMMAND in a mount namespace of the test's
# own, in which the folder full, here, is a file system of 64 KiB. The
# namespace keeps the propagation of each mount as it was (unshare's
# default makes every mount private from /, which fails where / is no
# mount point: a chroot, some containers), so the tmpfs goes on a bind
# mount of full onto itself, made private first, so that it shows nowhere
# else. Where this machine allows no such namespace, it fails with
# unshare's or mount's message.
onfull() {
	local status=0 ns=(unshare -m --propagation unchanged)
	[ "$(id -u)" = 0 ] || ns=(unshare -r -m --propagation unchanged)
	# shellcheck disable=SC2016	# the script that sh -c runs
	"${ns[@]}" sh -c 'mount --bind full full && mount --make-private full &&
		mount -t tmpfs -o size=64k full full && exec "$@"' - "$@" || status=$?
	# As root the namespace's mounts stay peers of these: where the mount
	# that holds full is shared (as systemd makes /), the bind mount shows
	# here too, and is taken off.
	if [ "$(id -u)" = 0 ] && mountpoint -q full; then
		umount full
	fi
	return "$status"
}

# midlog LOG: until LOG says that its second file started, for 60 s at
# most (the disk that fills mid-run).
midlog() {
	local i
	for ((i = 0; i < 600; i++)); do
		grep -q "^2	started	" "$1" 2>/dev/null && return 0
		sleep 0.1
	done
	fail "the second file of $1 not started after 60 s"
	return 1
}

# midwant PREFIX OUTDIR STATE TASK: the summary's lines for the disk that
# filled mid-run, by the task's log in STATE (the room left as N KiB):
# each file with its line there failed for want of room, each without one
# could not be logged; PREFIX, if any, goes before each. Sets midfailed
# and midnotrun, and checks that there are both, and the task's record.
midwant() {
	local i=0 f line
	midfailed=0 midnotrun=0
	sed 's/ has [0-9]* KiB free/ has N KiB free/' "$3/task-0.log" >mid.log
	while IFS= read -r f; do
		i=$((i + 1))
		[ "$i" -gt 1 ] || continue
		line=$(printf 'failed\t255\t-\tWrite error; no space left: %s has N KiB free\t%s' "$2" "$PWD/$f")
		if grep -q -x -F "$i	$line" mid.log; then
			printf '%s%s\n' "${1:+$1	}" "$line"
			midfailed=$((midfailed + 1))
		else
			printf '%snot run\t%s\t-\tcould not write its log (no space left)\t%s\n' "${1:+$1	}" "$4" "$PWD/$f"
			midnotrun=$((midnotrun + 1))
		fi
	done <mid.list
	[ "$midfailed" -gt 0 ] && [ "$midnotrun" -gt 0 ]
	check "a disk that fills: files failed, then files not logged" [ $? = 0 ]
	check "a disk that fills: the task's record says why it stopped" \
		grep -q ': status 3; its log not written: no space left (0 KiB free) *$' "$3/task-0.done"
}
