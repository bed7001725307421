#!/usr/bin/env bash
# Converts files with one filter, each into its own output in a folder, and
# prints one line for each file that says how it went. The Slurm and GNU
# parallel recipes beside it run it on their share of a list; it runs alone
# as well.
#
#   convert.sh [-e SUFFIX] [-i FILE]... OUTDIR FILTER [ARG...]
#   convert.sh -c [-e SUFFIX] [-i FILE]... OUTDIR FILTER [ARG...]
#
# The files are those named with -i, else those on the lines of standard
# input (any characters but a newline; empty lines are passed over). A file
# that ends in .xz, .gz, .bz2 or .zst is read through xz, gzip, bzip2 or
# zstd. The output of DIR/NAME.EXT or DIR/NAME.EXT.xz is OUTDIR/NAME.SUFFIX,
# SUFFIX being "lines" for clauseflat and "cnf" for clausewrap unless -e
# names another. It is written under a hidden temporary name in OUTDIR and
# takes its own name only when the filter and the decompressor both
# succeeded; an output that is there already is not made again. With -c,
# nothing is converted: the status is 1, with a message, when there is no
# file, or when two of them would be written to one output (and each would
# be taken for the other's).
#
# Each line printed has five fields, separated by tabs: ok, skipped or
# failed; the filter's exit status; the decompressor and its exit status;
# a message (the filter's, the decompressor's, or the cause); the file.
# A decompressor that ends by SIGPIPE (status 141) once the filter has
# read the last clause and exited 0 has done its part: the file is ok, and
# its line says so. The status is 0 when no file failed, else 1.
set -u
usage() {
	echo "usage: convert.sh [-c] [-e SUFFIX] [-i FILE]... OUTDIR FILTER [ARG...]" >&2
	exit 2
}
suffix='' check=0 files=()
while getopts ce:i: opt; do
	case $opt in
	c) check=1 ;;
	e) suffix=$OPTARG ;;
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
# report STATE FILTER_STATUS DECOMPRESSOR MESSAGE FILE: the file's line; a
# message of several lines is put on one.
report() {
	local msg=${4//$'\t'/ }
	printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${msg//$'\n'/; }" "$5"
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

# decoded STATUS: whether a decompressor's STATUS lets the file be ok.
decoded() {
	case $1 in -|0|141) return 0 ;; esac
	return 1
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

# convert FILE: converts one file and prints its line; fails when it failed.
convert() {
	local f=$1 name dec target frc drc=- dstatus=- msg dmsg st
	output "$f"
	[ ${#dec[@]} = 0 ] || dstatus="${dec[0]} -"
	if [ -z "$name" ]; then
		report failed - - "no file name" "$f"
		return 1
	elif [ -e "$target" ] || [ -L "$target" ]; then
		report skipped - - "output exists" "$f"
		return 0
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
	tmp=$out/.$name.$suffix.$HOSTNAME.$$.$RANDOM
	if ! { : >"$tmp"; } 2>|"$scratch/err"; then
		tmp=
		exec 3<&-
		report failed - "$dstatus" "cannot write in $out: $(cause)" "$f"
		return 1
	fi
	if [ ${#dec[@]} = 0 ]; then
		"${filter[@]}" <&3 >|"$tmp" 2>|"$scratch/filter"
		frc=$?
	else
		"${dec[@]}" <&3 2>|"$scratch/dec" | "${filter[@]}" >|"$tmp" 2>|"$scratch/filter"
		st=("${PIPESTATUS[@]}")
		drc=${st[0]} frc=${st[1]}
		dstatus="${dec[0]} $drc"
	fi
	exec 3<&-
	text "$scratch/filter"
	msg=$REPLY
	[ -n "$msg" ] || [ "$frc" = 0 ] || msg=$(ended "$frc" "${filter[0]##*/}")
	if [ "$frc" = 0 ] && decoded "$drc"; then
		if ! mv -f -T -- "$tmp" "$target" 2>|"$scratch/err"; then
			report failed "$frc" "$dstatus" "cannot rename the output: $(cause)" "$f"
			return 1
		fi
		tmp=
		[ "$drc" != 141 ] || msg="${dec[0]} ended by SIGPIPE after the filter had read the last clause"
		report ok "$frc" "$dstatus" "$msg" "$f"
		return 0
	fi
	rm -f -- "$tmp"
	tmp=
	if ! decoded "$drc"; then
		text "$scratch/dec"
		dmsg=$REPLY
		[ -n "$dmsg" ] || dmsg=$(ended "$drc" "${dec[0]}")
		msg=${msg:+$msg; }$dmsg
	fi
	report failed "$frc" "$dstatus" "$msg" "$f"
	return 1
}

[ ${#files[@]} -gt 0 ] || while IFS= read -r f || [ -n "$f" ]; do
	[ -z "$f" ] || files+=("$f")
done

if [ "$check" = 1 ]; then
	[ ${#files[@]} -gt 0 ] || { echo "convert.sh: no file to convert" >&2; exit 1; }
	same=$(for f in "${files[@]}"; do
		output "$f"
		printf '%s\n' "$target"
	done | sort | uniq -d)
	[ -z "$same" ] || { printf 'convert.sh: more than one file would be written to each of:\n%s\n' "$same" >&2; exit 1; }
	exit 0
fi
mkdir -p -- "$out" || exit 1
scratch=$(mktemp -d) || exit 1
tmp=''
trap 'rm -rf -- "$scratch" ${tmp:+"$tmp"}' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Temporary outputs are made with O_EXCL, so that no two runs share one.
set -C
status=0
for f in "${files[@]}"; do
	convert "$f" || status=1
done
exit $status
