#!/usr/bin/env bash
# Submits a Slurm array job that converts the files of a list with one
# filter, each task converting a slice of the list one file after another
# (../slice.sh, ../convert.sh), each output into OUTDIR.
#
#   submit.sh [-0] [-f] [-s FILES] [-k TASKS] [-e SUFFIX] [-x SBATCH_OPTION]... LIST OUTDIR FILTER [ARG...]
#
#   -0         the list's files each end with a NUL (find -print0), not a
#              newline
#   -f         go on when the check before the array finds a tool missing:
#              the files that need it fail
#   -s FILES   files for each task; by default, enough to make about twice
#              as many tasks as can run at once (the smaller of -k and the
#              CPUs of the partition), and at least the fewest that keep the
#              array within the cluster's MaxArraySize
#   -k TASKS   tasks that may run at once (the array's %K), 100 by default
#   -e SUFFIX  the outputs' suffix, as for convert.sh
#   -x OPTION  an option for sbatch, such as -x --partition=short or
#              -x --time=1:00:00; as many as needed
#
# The list has one file a line unless -0; a name not from / is taken from
# the folder this is run in, and made absolute in the round's list. The
# filter is found on the nodes' PATH unless its path is given.
#
# Each submission is a round, numbered from 1: OUTDIR/slurm/ROUND/ holds
# its list, the job's id, the check's output (check.out), each task's log
# (task-ID.log), its record (task-ID.done) and Slurm's output
# (slurm-ID.out). Before the array, a short job (check.sh) runs the filter
# and each decompressor that the list needs on a node, with the same
# options; the array waits for it, and is cancelled if it finds one
# missing. Unless -f, submit.sh waits for that check (60 s at most) and
# says what it found. A round whose job still has tasks queued or running
# keeps another submission into OUTDIR out: submit.sh refuses, with status
# 1. summary.sh reads the rounds, and resubmits what failed or never ran.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/.." && pwd)
convert=$examples/convert.sh
usage() {
	echo "usage: submit.sh [-0] [-f] [-s FILES] [-k TASKS] [-e SUFFIX] [-x SBATCH_OPTION]... LIST OUTDIR FILTER [ARG...]" >&2
	exit 2
}
say() { printf 'submit.sh: %s\n' "$*" >&2; }
slice='' throttle=100 suffix=() sbatchopts=() options=() nul=() force=()
while getopts 0fs:k:e:x: opt; do
	case $opt in
	0) nul=(-0); continue ;;
	f) force=(-f); options+=(-f); continue ;;
	s) slice=$OPTARG ;;
	k) throttle=$OPTARG ;;
	e) suffix=(-e "$OPTARG") ;;
	x) sbatchopts+=("$OPTARG") ;;
	*) usage ;;
	esac
	options+=("-$opt" "$OPTARG")
done
shift $((OPTIND - 1))
[ $# -ge 3 ] || usage
[[ $slice =~ ^[0-9]*$ && $throttle =~ ^[1-9][0-9]*$ ]] || usage
list=$1 outdir=$2
shift 2
filter=("$@")
mkdir -p -- "$outdir/slurm"
outdir=$(cd -- "$outdir" && pwd)

# The round's folder, made by mkdir so that two submissions get two; the
# submitter's name in it until the job's id is there.
round=1
until mkdir -- "$outdir/slurm/$round" 2>/dev/null; do
	[ -d "$outdir/slurm/$round" ] || { say "cannot make $outdir/slurm/$round"; exit 1; }
	round=$((round + 1))
done
r=$outdir/slurm/$round
trap '[ -s "$r/job" ] || rm -rf -- "$r"' EXIT
echo "$HOSTNAME $$" >"$r/submitter"

# submitting DIR: whether the round DIR, which has no job yet, is on its
# way in: its submitter still runs (on this machine; from another, for an
# hour), or it was made a moment ago and has no submitter's name yet.
submitting() {
	local host pid
	if [ ! -s "$1/submitter" ]; then
		[ -n "$(find "$1" -maxdepth 0 -mmin -1)" ]
	elif read -r host pid <"$1/submitter" && [ "$host" = "$HOSTNAME" ]; then
		kill -0 "$pid" 2>/dev/null
	else
		[ -n "$(find "$1" -maxdepth 0 -mmin -60)" ]
	fi
}

# No two runs into one folder: every earlier round's job must have left
# the queue, and none may be on its way in. Of two submissions at once,
# the earlier round goes on.
queue=$(squeue -h -u "$(id -un)" -o %F) || { say "squeue failed"; exit 1; }
for ((i = 1; i < round; i++)); do
	d=$outdir/slurm/$i
	if [ -s "$d/job" ]; then
		read -r job check <"$d/job" || true
		for j in $job $check; do
			if grep -q -x -F "$j" <<<"$queue"; then
				say "round $i (job $j) still has tasks queued or running: submit once it has left the queue (squeue -j $j), or scancel $j"
				exit 1
			fi
		done
	elif submitting "$d"; then
		say "round $i is being submitted into $outdir: wait until it has been"
		exit 1
	fi
done

"$convert" -c "${nul[@]}" -w "$r/list" "${suffix[@]}" "$outdir" "${filter[@]}" <"$list"
files=$(tr -cd '\0' <"$r/list" | wc -c)

# The decompressors that the list needs.
tools=("${filter[0]}")
for z in xz:xz gz:gzip bz2:bzip2 zst:zstd; do
	if grep -q -z "\.${z%%:*}\$" "$r/list"; then
		tools+=("${z#*:}")
	fi
done

# The slicing: by default about twice as many tasks as can run at once,
# so that a slow slice does not keep the rest waiting and few tasks are
# scheduled; at least the fewest files a task that MaxArraySize allows.
max=$(scontrol show config | awk '$1 == "MaxArraySize" { print $3 }')
[[ $max =~ ^[1-9][0-9]*$ ]] || { say "the cluster's MaxArraySize is unknown (scontrol show config)"; exit 1; }
least=$(((files + max - 1) / max))
if [ -z "$slice" ]; then
	partition=${SBATCH_PARTITION:-}
	for o in "${sbatchopts[@]}"; do
		case $o in
		--partition=*) partition=${o#*=} ;;
		-p?*) partition=${o#-p} ;;
		esac
	done
	# sinfo's %C is allocated/idle/other/total; the default partition is
	# marked with a *.
	cpus=$(sinfo -h -o '%P %C' | awk -v p="$partition" '
		(p == "" && $1 ~ /\*$/) || $1 == p { split($2, c, "/"); n += c[4] } END { print n + 0 }')
	slots=$throttle
	[ "$cpus" -lt 1 ] || [ "$cpus" -ge "$slots" ] || slots=$cpus
	slice=$(((files + 2 * slots - 1) / (2 * slots)))
fi
if [ "$slice" -lt "$least" ]; then
	[ "$slice" = 0 ] || say "$slice files a task would pass MaxArraySize=$max; $least a task"
	slice=$least
fi
tasks=$(((files + slice - 1) / slice))

[ ${#options[@]} = 0 ] || printf '%s\0' "${options[@]}" >"$r/options"
: >>"$r/options"
printf '%s\0' "${filter[@]}" >"$r/filter"
pwd >"$r/cwd"
echo "$files $slice $tasks" >"$r/slices"
check=$(sbatch --parsable --job-name=convert-check --output="$r/check.out" "${sbatchopts[@]}" \
	"$here/check.sh" "${force[@]}" "${tools[@]}")
check=${check%%;*}
if ! job=$(sbatch --parsable --job-name=convert --array="0-$((tasks - 1))%$throttle" \
	--dependency="afterok:$check" --kill-on-invalid-dep=yes \
	--output="$r/slurm-%a.out" "${sbatchopts[@]}" \
	"$here/task.sh" "$examples/slice.sh" "$r" "$slice" "$convert" "${suffix[@]}" "$outdir" "${filter[@]}"); then
	scancel "$check"
	exit 1
fi
job=${job%%;*}
echo "$job $check" >"$r/job"
rm -f -- "$r/submitter"
echo "job $job: $files files in $tasks tasks of $slice, at most $throttle at once, after the check job $check; round $round in $r"

# The check's verdict, unless it does not matter (-f): a tool missing
# stops the submission here rather than fail every file.
[ ${#force[@]} = 0 ] || exit 0
for ((i = 0; i < 300; i++)); do
	[ -n "$(squeue -h -j "$check" -o %i 2>/dev/null)" ] || break
	sleep 0.2
done
if [ "$i" = 300 ]; then
	echo "the check job $check has not run yet: the array waits for it (summary.sh says what it found)"
elif grep -q -x stop "$r/check.out" 2>/dev/null; then
	scancel "$job" 2>/dev/null || true
	say "the check job $check found what the array needs missing, so job $job is cancelled:"
	sed -n 's/^missing\t\([^\t]*\)\t/  \1: /p; s/^on /  on /p' "$r/check.out" >&2
	say "install it on the nodes, or name it by its path; -f converts the other files"
	exit 1
fi
