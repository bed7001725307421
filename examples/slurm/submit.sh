#!/usr/bin/env bash
# Submits a Slurm array job that converts the files of a list with one
# filter, each task converting a slice of the list one file after another
# (../slice.sh, ../convert.sh), each output into OUTDIR.
#
#   submit.sh [-s FILES] [-k TASKS] [-e SUFFIX] [-x SBATCH_OPTION]... LIST OUTDIR FILTER [ARG...]
#
#   -s FILES   files for each task; by default, and at least, the fewest
#              that keep the array within the cluster's MaxArraySize
#   -k TASKS   tasks that may run at once (the array's %K), 100 by default
#   -e SUFFIX  the outputs' suffix, as for convert.sh
#   -x OPTION  an option for sbatch, such as -x --partition=short or
#              -x --time=1:00:00; as many as needed
#
# The list has one file a line, named from the folder this is run in; the
# filter is found on the nodes' PATH unless its path is given. Each
# submission is a round, numbered from 1: OUTDIR/slurm/ROUND/ holds its
# list, the job's id, each task's log (task-ID.log, one convert.sh line for
# each file) and a record of each task that finished (task-ID.done).
# summary.sh reads them, and resubmits what failed or never ran.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/.." && pwd)
convert=$examples/convert.sh
usage() {
	echo "usage: submit.sh [-s FILES] [-k TASKS] [-e SUFFIX] [-x SBATCH_OPTION]... LIST OUTDIR FILTER [ARG...]" >&2
	exit 2
}
slice='' throttle=100 suffix=() sbatchopts=() options=()
while getopts s:k:e:x: opt; do
	case $opt in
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

# The round's folder, made by mkdir so that two submissions get two.
round=1
until mkdir -- "$outdir/slurm/$round" 2>/dev/null; do
	[ -d "$outdir/slurm/$round" ] || { echo "submit.sh: cannot make $outdir/slurm/$round" >&2; exit 1; }
	round=$((round + 1))
done
r=$outdir/slurm/$round
trap '[ -s "$r/job" ] || rm -rf -- "$r"' EXIT
sed '/^$/d' -- "$list" >"$r/list"
"$convert" -c "${suffix[@]}" "$outdir" "${filter[@]}" <"$r/list"
files=$(wc -l <"$r/list")

max=$(scontrol show config | awk '$1 == "MaxArraySize" { print $3 }')
[[ $max =~ ^[1-9][0-9]*$ ]] || { echo "submit.sh: the cluster's MaxArraySize is unknown (scontrol show config)" >&2; exit 1; }
least=$(((files + max - 1) / max))
if [ -z "$slice" ] || [ "$slice" -lt "$least" ]; then
	[ -z "$slice" ] || echo "submit.sh: $slice files a task would pass MaxArraySize=$max; $least a task" >&2
	slice=$least
fi
tasks=$(((files + slice - 1) / slice))

printf '%s\0' "${options[@]}" >"$r/options"
printf '%s\0' "${filter[@]}" >"$r/filter"
pwd >"$r/cwd"
echo "$files $slice $tasks" >"$r/slices"
job=$(sbatch --parsable --job-name=convert --array="0-$((tasks - 1))%$throttle" \
	--output="$r/slurm-%a.out" "${sbatchopts[@]}" \
	"$here/task.sh" "$examples/slice.sh" "$r" "$slice" "$convert" "${suffix[@]}" "$outdir" "${filter[@]}")
echo "${job%%;*}" >"$r/job"
echo "job ${job%%;*}: $files files in $tasks tasks of $slice, at most $throttle at once; round $round in $r"
