#!/usr/bin/env bash
# Converts files with one filter, each into its own output in a folder, and
# prints one line for each file that says how it went. The Slurm and GNU
# parallel recipes beside it run it on their share of a list; it runs alone
# as well.
#
#   convert.sh [-0] [-e SUFFIX] [-n FIRST] [-i FILE]... OUTDIR FILTER [ARG...]
#   convert.sh -c [-0] [-e SUFFIX] [-w LIST] [-i FILE]... OUTDIR FILTER [ARG...]
#
# The files are those named with -i, else those of standard input: one a
# line (any characters but a newline; empty lines are passed over), or
# with -0 each ended by a NUL, as find -print0 writes them. A file that
# ends in .xz, .gz, .bz2 or .zst is read through xz, gzip, bzip2 or zstd.
# The output of DIR/NAME.EXT or DIR/NAME.EXT.xz is OUTDIR/NAME.SUFFIX,
# SUFFIX being "lines" for clauseflat and "cnf" for clausewrap unless -e
# names another.
#
# An output is written under a hidden temporary name in OUTDIR,
# .NAME.SUFFIX.tmp~TAG~HOST~PID, TAG naming the Slurm task or GNU parallel
# job that writes it (slurmJOB_TASK, parallelSEQ; else pidPID). It takes
# its own name only when the filter and the decompressor both succeeded,
# once its data are on the disk (sync -d), by a hard link that never
# replaces a file (ln), so that no output stands under its name that a
# crash could have cut short. An output that is there already is not made
# again. When the filter exited 0, the rest of the decompressor's output
# is read and discarded, so that damage after the last clause fails the
# file every time; a status 2 of gzip or xz is a warning (trailing garbage
# ignored): logged, not a failure.
#
# With -c, nothing is converted: the status is 1, with a message, when
# there is no file, or when two of them would be written to one output
# (each would be taken for the other's); the message names both. With
# -w, the files are also written into the file LIST, each ended by a NUL,
# those not named from / made absolute: the list of a recipe's round.
#
# Each line printed has five fields, separated by tabs: ok, skipped or
# failed; the filter's exit status; the decompressor and its exit status;
# a message (the filter's, the decompressor's, or the cause); the file,
# with each backslash written \\ and each newline \n. With -n, the files
# are numbered from FIRST, the number goes before each line as a field of
# its own, a line "started" comes before each file's conversion, and the
# output folder is flushed to the disk (sync) at the end: the task logs of
# the recipes. The status is 0 when no file failed, else 1.
set -u
export LC_ALL=C
usage() {
	echo "usage: convert.sh [-c] [-0] [-e SUFFIX] [-n FIRST] [-w LIST] [-i FILE]... OUTDIR FILTER [ARG...]" >&2
	exit 2
}
suffix='' check=0 nul=0 number='' write='' files=()
while getopts c0e:n:w:i: opt; do
	case $opt in
	c) check=1 ;;
	0) nul=1 ;;
	e) suffix=$OPTARG ;;
	n) [[ $OPTARG =~ ^[0-9]+$ ]] || usage; number=$OPTARG ;;
	w) write=$OPTARG ;;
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
# after its number with -n; a message of several lines is put on one.
report() {
	local msg=${4//$'\t'/ }
	escaped "$5"
	printf '%s%s\t%s\t%s\t%s\t%s\n' "${number:+$index$'\t'}" "$1" "$2" "$3" "${msg//$'\n'/; }" "$REPLY"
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

# room: how much room the output folder has left, for a write that failed.
room() {
	local avail size
	read -r avail size < <(stat -f -c '%a %S' -- "$out" 2>/dev/null) || return 0
	avail=$((avail * size / 1024))
	if [ "$avail" -lt 1024 ]; then
		printf '; no space left: %s has %s KiB free' "$out" "$avail"
	else
		printf '; %s has %s KiB free (a quota may be full)' "$out" "$avail"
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

# keep: gives $tmp the output's name, its data on the disk first. The
# status is 0 when it did, 2 when another run made the output meanwhile
# (the line printed), 1 when it failed (the line printed).
keep() {
	if ! sync -d -- "$tmp" 2>|"$scratch/err"; then
		report failed "$frc" "$dstatus" "cannot flush the output to the disk: $(cause)$(room)" "$f"
		return 1
	elif ln -- "$tmp" "$target" 2>|"$scratch/err"; then
		rm -f -- "$tmp"
		tmp=
		return 0
	elif [ -e "$target" ] || [ -L "$target" ]; then
		rm -f -- "$tmp"
		tmp=
		report skipped - - "output exists: made by another run meanwhile" "$f"
		return 2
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
	tmp=$out/.$name.$suffix.tmp~$tag~$HOSTNAME~$$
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
		keep
		case $? in 1) return 1 ;; 2) return 0 ;; esac
		[ "$drc" != 2 ] || msg=${msg:+$msg; }$dmsg
		report ok "$frc" "$dstatus" "$msg" "$f"
		return 0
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
	[ -z "$write" ] || for f in "${files[@]}"; do
		[[ $f == /* ]] || f=$PWD/$f
		printf '%s\0' "$f"
	done >"$write" || exit 1
	exit 0
fi
mkdir -p -- "$out" || exit 1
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
tmp=''
trap 'rm -rf -- "$scratch" ${tmp:+"$tmp"}' EXIT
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
if [ -n "$number" ] && ! sync -- "$out"; then
	echo "convert.sh: $out could not be flushed to the disk" >&2
	status=1
fi
exit $status
