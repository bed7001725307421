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
# says what it found. summary.sh reads the rounds, and resubmits what
# failed, never ran or is missing.
#
# Before a round is made, the list is checked: it names files, no two of
# them make one output, and each output already in OUTDIR was made from
# the same file (by the logs of the rounds before). A round whose job
# still has tasks queued or running, or which is being submitted, keeps
# another submission into OUTDIR out. Both jobs are submitted held
# (sbatch --hold, with the round's token as their comment), their ids
# written into the round (job), and only then released (scontrol
# release): no job runs that the round does not name. A submit.sh stopped
# before the release cancels the jobs it had submitted, which never ran,
# and keeps the round; one killed outright leaves them held, and the next
# submission into OUTDIR names them, found by the token.
#
# The status: 0 when the job was submitted (and the check found what it
# needs, unless -f); 102 for a submission refused, which submitted
# nothing; 103 for a tool missing (Slurm's commands here, or what the
# check found missing on the node, the job then cancelled); 1 when sbatch
# or scontrol failed; 2 for a wrong command line.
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
refuse() { say "$@"; exit 102; }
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
for tool in sbatch squeue scontrol scancel sinfo; do
	command -v "$tool" >/dev/null || { say "$tool not found: run this where Slurm's commands are (a login node)"; exit 103; }
done
scratch=$(mktemp -d)
r=''
trap 'rm -rf -- "$scratch"' EXIT
[ -r "$list" ] || refuse "cannot read the list $list"
outdir=$(realpath -m -s -- "$outdir")
"$convert" -c "${nul[@]}" -w "$scratch/list" "${suffix[@]}" "$outdir" "${filter[@]}" <"$list" || exit 102
mkdir -p -- "$outdir/slurm" || refuse "cannot make $outdir/slurm"

# The round's folder, made by mkdir so that two submissions get two; the
# submitter's name and the round's token in it until the job's id is there
# and released.
round=1
until mkdir -- "$outdir/slurm/$round" 2>/dev/null; do
	[ -d "$outdir/slurm/$round" ] || refuse "cannot make $outdir/slurm/$round"
	round=$((round + 1))
done
r=$outdir/slurm/$round
token=convert-recipe-$HOSTNAME-$$-$(date +%s%N)
released=''

# ids: the ids of the jobs of the round being submitted, from what sbatch
# wrote and from the queue, by the token.
ids() {
	cut -d ';' -f 1 "$r/check.id" "$r/array.id" 2>/dev/null || true
	squeue -h -u "$(id -un)" -o '%F %k' 2>/dev/null | awk -v t="$token" '$2 == t { print $1 }'
}

# leave: on the way out before the release, the jobs submitted, all held,
# are cancelled (they never ran) and the round kept for its ids; a round
# with no job is removed.
leave() {
	local jobs
	rm -rf -- "$scratch"
	[ -n "$r" ] && [ -z "$released" ] || return 0
	mapfile -t jobs < <(ids | sort -u)
	if [ ${#jobs[@]} = 0 ]; then
		rm -rf -- "$r"
	elif scancel "${jobs[@]}"; then
		say "stopped before job ${jobs[*]} was released: cancelled, it never ran (round $round keeps its ids)"
	else
		say "stopped before job ${jobs[*]} was released, and it could not be cancelled: scancel ${jobs[*]}"
	fi
}
trap leave EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
echo "$HOSTNAME $$ $token" >"$r/submitter" || refuse "cannot write in $r"

# submitting DIR: whether the round DIR, which has no job yet, is on its
# way in: its submitter still runs (on this machine; from another, for an
# hour), or it was made a moment ago and has no submitter's name yet.
submitting() {
	local host pid
	if [ ! -s "$1/submitter" ]; then
		[ -n "$(find "$1" -maxdepth 0 -mmin -1)" ]
	elif read -r host pid _ <"$1/submitter" && [ "$host" = "$HOSTNAME" ]; then
		kill -0 "$pid" 2>/dev/null
	else
		[ -n "$(find "$1" -maxdepth 0 -mmin -60)" ]
	fi
}

# queued [-h] JOB...: the JOBs still in the queue, in their order, on one
# line; with -h, those of them held. Fails when there is none.
queued() {
	local held=.
	[ "$1" != -h ] || { held='^JobHeld'; shift; }
	awk -v jobs="$*" -v held="$held" '$3 ~ held { there[$1] = 1 }
		END { k = split(jobs, j, " "); for (i = 1; i <= k; i++) if ((j[i] in there) && !seen[j[i]]++) printf "%s%s", n++ ? " " : "", j[i]; exit !n }' <<<"$queue"
}

# No two runs into one folder: every earlier round's job must have left
# the queue, none may be on its way in, and none may have left a job held
# that it did not get to release or to record. Of two submissions at
# once, the earlier round goes on.
queue=$(squeue -h -u "$(id -un)" -o '%F %k %r') || { say "squeue failed"; exit 1; }
for ((i = 1; i < round; i++)); do
	d=$outdir/slurm/$i
	mine=()
	if [ -s "$d/submitter" ]; then
		read -r _ _ other <"$d/submitter" || true
		mapfile -t mine < <({ awk -v t="${other:-none}" '$2 == t { print $1 }' <<<"$queue"
			cut -d ';' -f 1 "$d/check.id" "$d/array.id" 2>/dev/null || true; } | sort -n -u)
	fi
	if [ -s "$d/job" ]; then
		read -r job check <"$d/job" || true
		# shellcheck disable=SC2086	# two ids
		if [ -s "$d/submitter" ] && ! submitting "$d" && j=$(queued -h $job $check); then
			refuse "round $i (job $j) was submitted held, and its submit.sh stopped before it released it: scontrol release ${j// /,} to run it, or scancel $j"
		elif j=$(queued $job $check); then
			j=${j%% *}
			refuse "round $i (job $j) still has tasks queued or running: submit once it has left the queue (squeue -j $j), or scancel $j"
		fi
	elif submitting "$d"; then
		refuse "round $i is being submitted into $outdir: wait until it has been"
	elif [ ${#mine[@]} -gt 0 ] && j=$(queued "${mine[@]}"); then
		refuse "round $i: its submit.sh stopped after it submitted job $j, held, and before it recorded it: it never ran; scancel $j"
	fi
done

# Which file made each output of the rounds before, from their logs: an
# output of another file is not taken for one of this list.
mapfile -t before < <(for ((i = 1; i < round; i++)); do [ ! -s "$outdir/slurm/$i/job" ] || echo "$outdir/slurm/$i"; done)
: >"$scratch/made"
if [ ${#before[@]} -gt 0 ]; then
	status=0
	"$examples/tally.sh" -o "$outdir" -m "$scratch/made" "$outdir" /dev/null "${before[@]}" >/dev/null || status=$?
	[ "$status" -le 1 ] || refuse "the logs of the rounds before in $outdir/slurm cannot be read"
fi
"$convert" -c -0 -m "$scratch/made" "${suffix[@]}" "$outdir" "${filter[@]}" <"$scratch/list" || exit 102
cp -- "$scratch/list" "$r/list" || refuse "cannot write in $r"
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

outsuffix=${suffix[1]:-}
case ${outsuffix:-${filter[0]##*/}} in
clauseflat) outsuffix=lines ;;
clausewrap) outsuffix=cnf ;;
esac
# Each task's record before it runs, so that the task can write over it on
# a full disk (../slice.sh); every write checked: a full disk refuses here.
if ! { { [ ${#options[@]} = 0 ] || printf '%s\0' "${options[@]}" >"$r/options"; } && : >>"$r/options" &&
	printf '%s\0' "${filter[@]}" >"$r/filter" && pwd >"$r/cwd" && echo "$files $slice $tasks" >"$r/slices" &&
	printf '%s\n' "$outsuffix" >"$r/suffix" &&
	awk -v dir="$r" -v tasks="$tasks" 'BEGIN {
		for (t = 0; t < tasks; t++) {
			f = dir "/task-" t ".done"
			printf "%-255s\n", "task " t ": not started" > f
			if (close(f) != 0) exit 1
		}
	}'; } 2>"$scratch/err"; then
	rm -rf -- "$r"
	r=''
	refuse "cannot write the round's record in $outdir/slurm ($(tail -n 1 "$scratch/err")): nothing submitted"
fi
# Both held, each id written by sbatch straight into the round.
sbatch --parsable --hold --comment="$token" --job-name=convert-check --output="$r/check.out" "${sbatchopts[@]}" \
	"$here/check.sh" "${force[@]}" "${tools[@]}" >"$r/check.id" || { say "sbatch failed"; exit 1; }
check=$(cut -d ';' -f 1 "$r/check.id")
sbatch --parsable --hold --comment="$token" --job-name=convert --array="0-$((tasks - 1))%$throttle" \
	--dependency="afterok:$check" --kill-on-invalid-dep=yes \
	--output="$r/slurm-%a.out" "${sbatchopts[@]}" \
	"$here/task.sh" "$examples/slice.sh" "$r" "$slice" "$convert" "${suffix[@]}" "$outdir" "${filter[@]}" \
	>"$r/array.id" || { say "sbatch failed"; exit 1; }
job=$(cut -d ';' -f 1 "$r/array.id")
echo "$job $check" >"$r/job" || { say "cannot write $r/job"; exit 1; }
# A signal during the release is taken once it is over, so that the jobs
# are left either held, then cancelled, or released, never between.
stop=''
trap 'stop=129' HUP
trap 'stop=130' INT
trap 'stop=143' TERM
scontrol release "$check,$job" || { say "scontrol release $check,$job failed: job $job is held"; exit "${stop:-1}"; }
released=yes
rm -f -- "$r/submitter"
echo "job $job: $files files in $tasks tasks of $slice, at most $throttle at once, after the check job $check; round $round in $r"
[ -z "$stop" ] || exit "$stop"
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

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
	say "install it on the nodes, or name it by its path; -f converts the other files; $here/summary.sh $outdir names each file"
	exit 103
fi
