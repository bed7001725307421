#!/usr/bin/env bash
# Converts files with one filter, each into its own output in a folder, and
# prints one line for each file that says how it went. The Slurm and GNU
# parallel recipes beside it run it on their share of a list; it runs alone
# as well.
#
#   convert.sh [-0] [-e SUFFIX] [-n FIRST] [-i FILE]... OUTDIR FILTER [ARG...]
#   convert.sh -c [-0] [-e SUFFIX] [-w LIST] [-m MADE] [-i FILE]... OUTDIR FILTER [ARG...]
#
# The files are those named with -i, else those of standard input: one a
# line (any characters but a newline; empty lines are passed over), or
# with -0 each ended by a NUL, as find -print0 writes them. A file that
# ends in .xz, .gz, .bz2 or .zst is read through xz, gzip, bzip2 or zstd.
# The output of DIR/NAME.EXT or DIR/NAME.EXT.xz is OUTDIR/NAME.SUFFIX,
# SUFFIX being "lines" for clauseflat and "cnf" for clausewrap unless -e
# names another.
#
# An output is written under a temporary name in the folder
# OUTDIR/.partial, which no output can be named: NAME.SUFFIX~TAG~HOST~PID,
# TAG naming the Slurm task or GNU parallel job that writes it
# (slurmJOB_TASK, parallelSEQ; else pidPID). It takes its own name only
# when the filter and the decompressor both succeeded, once its data are on
# the disk (sync -d), by a hard link that never replaces a file (ln), so
# that no output stands under its name that a crash could have cut short.
# An output that is there already is not made again. When the filter
# exited 0, the rest of the decompressor's output is read and discarded,
# so that damage after the last clause fails the file every time; a status
# 2 of gzip or xz is a warning (trailing garbage ignored): logged, not a
# failure.
#
# With -c, nothing is converted: the status is 1, with a message, when
# there is no file, when two of them would be written to one output (each
# would be taken for the other's; the message names both), or, with -m,
# when the output of one is in OUTDIR already and the file MADE (a line
# "OUTPUT<tab>FILE" for each output whose maker is known, both written as
# FILE is in the lines below, a tab in OUTPUT as \t) does not name that
# file as its maker. With -w, the
# files are also written into the file LIST, each ended by a NUL, those
# not named from / made absolute: the list of a recipe's round.
#
# Each line printed has five fields, separated by tabs: ok, skipped or
# failed; the filter's exit status; the decompressor and its exit status;
# a message (the filter's, the decompressor's, or the cause); the file,
# with each backslash written \\ and each newline \n. With -n, the
# files are numbered from FIRST, the number goes before each line as a
# field of its own, a line "started" comes before each file's conversion,
# and standard output is the task log of a recipe, a file: the line "ok"
# of an output is on the disk before the output takes its name (both are
# flushed together), and a later line for the same file (failed, skipped)
# takes its place; the output folder and the log are flushed at the end.
# The status is 0 when no file failed, 1 when one did, 3 when a line could
# not be written (convert.sh stops there, and says why on standard error).
set -u
export LC_ALL=C
usage() {
	echo "usage: convert.sh [-c] [-0] [-e SUFFIX] [-n FIRST] [-w LIST] [-m MADE] [-i FILE]... OUTDIR FILTER [ARG...]" >&2
	exit 2
}
suffix='' check=0 nul=0 number='' write='' made='' files=()
while getopts c0e:n:w:m:i: opt; do
	case $opt in
	c) check=1 ;;
	0) nul=1 ;;
	e) suffix=$OPTARG ;;
	n) [[ $OPTARG =~ ^[0-9]+$ ]] || usage; number=$OPTARG ;;
	w) write=$OPTARG ;;
	m) made=$OPTARG ;;
	i) files+=("$OPTARG") ;;
	*) usage ;;
	esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || usage
out=$1
shift
filter=("$@")
if [ -z "$suffix" ]; then
	case ${filter[0]##*/} in
	clauseflat) suffix=lines ;;
	clausewrap) suffix=cnf ;;
	*) echo "convert.sh: no output suffix known for ${filter[0]}: name one with -e" >&2; exit 2 ;;
	esac
fi

# escaped NAME: sets REPLY to NAME with each backslash as \\ and each
# newline as \n, so that a name is one line of a log.
escaped() {
	REPLY=${1//\\/\\\\}
	REPLY=${REPLY//$'\n'/\\n}
}

# report STATE FILTER_STATUS DECOMPRESSOR MESSAGE FILE: the file's line,
# after its number with -n; a message of several lines is put on one. A
# line that cannot be written ends the run, with the status 3: what is not
# in the log did not happen, as far as the recipes can tell.
report() {
	local msg=${4//$'\t'/ }
	escaped "$5"
	printf '%s%s\t%s\t%s\t%s\t%s\n' "${number:+$index$'\t'}" "$1" "$2" "$3" "${msg//$'\n'/; }" "$REPLY" 2>/dev/null && return
	echo "convert.sh: a line could not be written to standard output: the rest is not converted" >&2
	exit 3
}

# text FILE: sets REPLY to the lines of FILE that are not empty, on one
# line (without a subshell: this runs for every file).
text() {
	local line
	REPLY=''
	while IFS= read -r line || [ -n "$line" ]; do
		[ -z "$line" ] || REPLY=${REPLY:+$REPLY; }$line
	done <"$1"
}

# cause: the end of the shell's message in $scratch/err, such as
# "No such file or directory".
cause() {
	text "$scratch/err"
	printf '%s' "${REPLY##*: }"
}

# ended STATUS NAME: why a process that exited with STATUS and said nothing
# ended.
ended() {
	if [ "$1" -gt 128 ]; then
		printf '%s ended by SIG%s' "$2" "$(kill -l "$1")"
	else
		printf '%s exited with status %s' "$2" "$1"
	fi
}

# warning DECOMPRESSOR STATUS: whether STATUS is the decompressor's warning
# that the file is whole but for what follows it.
warning() {
	[ "$2" = 2 ] && { [ "$1" = xz ] || [ "$1" = gzip ]; }
}

# room [FOLDER]: how much room the folder (the output folder) has left,
# for a write that failed.
room() {
	local avail size dir=${1:-$out}
	read -r avail size < <(stat -f -c '%a %S' -- "$dir" 2>/dev/null) || return 0
	avail=$((avail * size / 1024))
	if [ "$avail" -lt 1024 ]; then
		printf '; no space left: %s has %s KiB free' "$dir" "$avail"
	else
		printf '; %s has %s KiB free (a quota may be full)' "$dir" "$avail"
	fi
}

# output FILE: sets name, the output's name without its suffix; target,
# its path; and dec, the decompressor's command, if any.
output() {
	name=${1##*/}
	case $name in
	*.xz) dec=(xz -dc) ;;
	*.gz) dec=(gzip -dc) ;;
	*.bz2) dec=(bzip2 -dc) ;;
	*.zst) dec=(zstd -dc) ;;
	*) dec=() ;;
	esac
	[ ${#dec[@]} = 0 ] || name=${name%.*}
	[ -z "${name%.*}" ] || name=${name%.*}
	target=$out/$name.$suffix
}

# filtered: runs the filter from descriptor 3 (through the decompressor,
# if any) into $tmp, and sets frc and drc to their statuses.
filtered() {
	local st
	drc=-
	if [ ${#dec[@]} = 0 ]; then
		"${filter[@]}" <&3 >|"$tmp" 2>|"$scratch/filter"
		frc=$?
		return
	fi
	# Once the filter has its last clause, the rest is read to its end, so
	# that the decompressor's status is the file's, never a SIGPIPE.
	"${dec[@]}" <&3 2>|"$scratch/dec" | {
		"${filter[@]}" >|"$tmp" 2>|"$scratch/filter"
		st=$?
		[ "$st" != 0 ] || cat >/dev/null
		exit "$st"
	}
	st=("${PIPESTATUS[@]}")
	drc=${st[0]} frc=${st[1]}
}

# untemp: removes the temporary names of the outputs linked to their own,
# many at a time (the rest on the way out): one rm a file would cost as
# much as the rest of the conversion of a small one.
untemp() {
	[ ${#linked[@]} = 0 ] || rm -f -- "${linked[@]}"
	linked=()
}

# keep MESSAGE: gives $tmp the output's name, its data on the disk first,
# and prints the line "ok" with MESSAGE: with -n before the link, flushed
# with the output, so that the log names the file that made each output
# before the output has its name. The status is 0 when it did, 1 when it
# failed (the line printed, after the line "ok" with -n).
keep() {
	local flush=("$tmp")
	if [ -n "$number" ]; then
		report ok "$frc" "$dstatus" "$1" "$f"
		flush+=(/dev/stdout)
	fi
	if ! sync -d -- "${flush[@]}" 2>|"$scratch/err"; then
		report failed "$frc" "$dstatus" "cannot flush the output to the disk: $(cause)$(room)" "$f"
		return 1
	elif ln -- "$tmp" "$target" 2>|"$scratch/err"; then
		linked+=("$tmp")
		tmp=
		[ ${#linked[@]} -lt 64 ] || untemp
		[ -n "$number" ] || report ok "$frc" "$dstatus" "$1" "$f"
		return 0
	elif [ -e "$target" ] || [ -L "$target" ]; then
		rm -f -- "$tmp"
		tmp=
		report skipped - - "output exists: made by another run meanwhile" "$f"
		return 0
	fi
	report failed "$frc" "$dstatus" "cannot link the output to its name: $(cause)" "$f"
	return 1
}

# convert FILE: converts one file and prints its line; fails when it failed.
convert() {
	local f=$1 name dec target frc drc dstatus=- msg dmsg
	output "$f"
	[ ${#dec[@]} = 0 ] || dstatus="${dec[0]} -"
	if [ -z "$name" ]; then
		report failed - - "no file name" "$f"
		return 1
	elif [ -e "$target" ] || [ -L "$target" ]; then
		report skipped - - "output exists" "$f"
		return 0
	elif [ -z "$filterpath" ]; then
		report failed - "$dstatus" "${filter[0]} not found" "$f"
		return 1
	elif [ ${#dec[@]} != 0 ] && ! command -v "${dec[0]}" >/dev/null; then
		report failed - "$dstatus" "${dec[0]} not found" "$f"
		return 1
	elif ! { exec 3<"$f"; } 2>|"$scratch/err"; then
		report failed - "$dstatus" "cannot read: $(cause)" "$f"
		return 1
	elif [ -d "$f" ]; then
		exec 3<&-
		report failed - "$dstatus" "cannot read: Is a directory" "$f"
		return 1
	fi
	tmp=$out/.partial/$name.$suffix~$tag~$HOSTNAME~$$
	if ! { : >"$tmp"; } 2>|"$scratch/err"; then
		tmp=
		exec 3<&-
		report failed - "$dstatus" "cannot write in $out: $(cause)$(room)" "$f"
		return 1
	fi
	filtered
	exec 3<&-
	[ "$drc" = - ] || dstatus="${dec[0]} $drc"
	text "$scratch/filter"
	msg=$REPLY
	[ -n "$msg" ] || [ "$frc" = 0 ] || msg=$(ended "$frc" "${filter[0]##*/}")
	[ "$msg" != "Write error" ] || msg+=$(room)
	dmsg=''
	[ "$drc" = - ] || { text "$scratch/dec"; dmsg=$REPLY; }
	if [ "$frc" = 0 ] && { [ "$drc" = - ] || [ "$drc" = 0 ] || warning "${dec[0]}" "$drc"; }; then
		[ "$drc" != 2 ] || msg=${msg:+$msg; }$dmsg
		keep "$msg"
		return
	fi
	rm -f -- "$tmp"
	tmp=
	# A decompressor stopped by SIGPIPE when the filter failed first says
	# nothing more of the file.
	if [ "$drc" != - ] && [ "$drc" != 0 ] && ! { [ "$frc" != 0 ] && [ "$drc" = 141 ]; }; then
		[ -n "$dmsg" ] || dmsg=$(ended "$drc" "${dec[0]}")
		msg=${msg:+$msg; }$dmsg
	fi
	report failed "$frc" "$dstatus" "$msg" "$f"
	return 1
}

if [ ${#files[@]} = 0 ] && [ "$nul" = 1 ]; then
	while IFS= read -r -d '' f; do
		[ -z "$f" ] || files+=("$f")
	done
elif [ ${#files[@]} = 0 ]; then
	while IFS= read -r f || [ -n "$f" ]; do
		[ -z "$f" ] || files+=("$f")
	done
fi

# made MADE: whether the output of each file of absolute that is in $out
# already was made from that file, by the record MADE; names the others.
made() {
	local line name f there=()
	declare -A maker=()
	while IFS= read -r line; do
		maker[${line%%$'\t'*}]=${line#*$'\t'}
	done <"$1" || return 1
	for f in "${absolute[@]}"; do
		output "$f"
		[ -e "$target" ] || [ -L "$target" ] || continue
		escaped "${target##*/}"
		name=${REPLY//$'\t'/\\t}
		escaped "$f"
		if [ -z "${maker[$name]+set}" ]; then
			there+=("$target: there already, and no record says which file made it, not $REPLY")
		elif [ "${maker[$name]}" != "$REPLY" ]; then
			there+=("$target: made from ${maker[$name]}, not $REPLY")
		fi
	done
	[ ${#there[@]} = 0 ] && return
	echo "convert.sh: outputs of other files, or of files unknown, are in $out already (remove them, or convert into another folder):" >&2
	printf '%s\n' "${there[@]:0:20}" >&2
	[ ${#there[@]} -le 20 ] || echo "and $((${#there[@]} - 20)) more" >&2
	return 1
}

if [ "$check" = 1 ]; then
	[ ${#files[@]} -gt 0 ] || { echo "convert.sh: no file to convert" >&2; exit 1; }
	# Each output with the files that would make it, for the outputs that
	# more than one would.
	same=$(for f in "${files[@]}"; do
		output "$f"
		escaped "$f"
		printf '%s\t%s\n' "$target" "$REPLY"
	done | sort | awk -F '\t' '
		$1 == last { names = names ", " $2; n++; next }
		{ if (n > 1) print last ": " names; last = $1; names = $2; n = 1 }
		END { if (n > 1) print last ": " names }')
	[ -z "$same" ] || { printf 'convert.sh: more than one file would be written to each of:\n%s\n' "$same" >&2; exit 1; }
	absolute=()
	for f in "${files[@]}"; do
		[[ $f == /* ]] || f=$PWD/$f
		absolute+=("$f")
	done
	[ -z "$made" ] || made "$made" || exit 1
	# One write, and one message if it fails (a full disk), not one a file.
	if [ -n "$write" ] && ! printf '%s\0' "${absolute[@]}" 2>/dev/null >"$write"; then
		echo "convert.sh: cannot write the list $write$(room "$(dirname -- "$write")")" >&2
		exit 1
	fi
	exit 0
fi
mkdir -p -- "$out/.partial" || exit 1
if [ -n "${SLURM_ARRAY_JOB_ID:-}" ]; then
	tag=slurm${SLURM_ARRAY_JOB_ID}_${SLURM_ARRAY_TASK_ID:-}
elif [ -n "${SLURM_JOB_ID:-}" ]; then
	tag=slurm$SLURM_JOB_ID
elif [ -n "${PARALLEL_SEQ:-}" ]; then
	tag=parallel$PARALLEL_SEQ
else
	tag=pid$$
fi
HOSTNAME=${HOSTNAME:-$(uname -n)}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/convert.$tag.XXXXXX") || exit 1
tmp='' linked=()
# On the way out, whichever way: the scratch folder and the temporary
# names. A job stopped gets a signal from parallel or Slurm and another
# from its slice.sh: the second must not cut this short.
# shellcheck disable=SC2317	# called by the trap
cleanup() {
	trap '' HUP INT TERM
	rm -rf -- "$scratch" ${tmp:+"$tmp"} "${linked[@]}"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
filterpath=$(command -v "${filter[0]}")
# Temporary outputs are made with O_EXCL, so that no two runs share one.
set -C
status=0 index=${number:-0}
for f in "${files[@]}"; do
	[ -z "$number" ] || report started - - "on $HOSTNAME" "$f"
	convert "$f" || status=1
	index=$((index + 1))
done
if [ -n "$number" ] && ! sync -- "$out" /dev/stdout; then
	echo "convert.sh: $out or the log could not be flushed to the disk" >&2
	status=1
fi
exit $status
