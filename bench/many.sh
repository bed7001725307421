#!/usr/bin/env bash
# Many files: makes a folder of small problems (20,000 by default, each 50
# variables and 200 clauses, about 2 KB) and converts every one of them
# with clauseflat: through the README's xargs -P line, each output next to
# its input, on one core and on all of them; through the GNU parallel
# recipe (examples/parallel/run.sh), a job per core at once, each job a
# file and each a slice of 64 files; and with
# --slurm through the Slurm recipe (examples/slurm/submit.sh) on a cluster
# of this machine that tests/helpers/slurmcluster.sh starts: in its default
# slices, in the fewest files a task that the cluster's MaxArraySize allows
# (the default before) and in a slice per core, timed from the submission
# until the job has left the queue. cat in place of
# clauseflat is the floor of each. The outputs of every run of clauseflat
# are checked: with the trailers taken out, they are the generator's stream.
#
#   bench/many.sh [--slurm] [FILES]
set -euo pipefail
cd "$(dirname "$0")/.."
slurm=''
[ "${1:-}" != --slurm ] || { slurm=yes; shift; }
n=${1:-20000}
cores=$(nproc)

# MANY_BUILD: a build tree of the programs to use, there already, in the
# place of build/release.
[ -n "${MANY_BUILD:-}" ] || tests/ci/release.sh
[ -z "$slurm" ] || [ -n "${SLURMCLUSTER_DIR:-}" ] || exec tests/helpers/slurmcluster.sh bench/many.sh --slurm "$@"
b=${MANY_BUILD:-$PWD/build/release}
dir=${MANY_DIR:-$b/many}
rm -rf "$dir"
mkdir -p "$dir/problems"
trap 'rm -rf "$dir"' EXIT

# One stream of clauses cut into files of 200, and the stream itself.
"$b/bench/gencnf" lines 50 $((200 * n)) 1 >"$dir/stream"
awk -v dir="$dir/problems" 'NR % 200 == 1 { if (f) close(f); f = sprintf("%s/p%05d.cnf", dir, (NR - 1) / 200); print "c generated\np cnf 50 200" >f }
                   { sub(/ $/, ""); print $0 " 0" >f }' "$dir/stream"
find "$dir/problems" -name '*.cnf' | sort >"$dir/list"

# Each program under test is "clauseflat" on the PATH: the filter, or cat.
for prog in "$b/clauseflat" "$(command -v cat)"; do
	mkdir "$dir/${prog##*/}"
	ln -s "$prog" "$dir/${prog##*/}/clauseflat"
done

# The README's line, PROCS at a time: xargs PROCS.
xargsline() {
	# shellcheck disable=SC2016	# the script that sh -c runs
	find "$dir/problems" -name '*.cnf' -print0 |
		xargs -0 -P "$1" -n 64 sh -c '
			for f; do clauseflat <"$f" >"${f%.cnf}.lines" || echo "failed: $f" >&2; done' sh
}

# parallelrun [-n FILES]: the GNU parallel recipe, into $dir/out.
parallelrun() {
	examples/parallel/run.sh "$@" "$dir/list" "$dir/out" clauseflat
	examples/parallel/summary.sh "$dir/out" >/dev/null
}

# slurmrun [-s FILES]: the Slurm recipe into $dir/out, until the job has
# left the queue.
slurmrun() {
	local job
	# -f: cat, standing in for the filter, fails the check before the array.
	examples/slurm/submit.sh -f "$@" "$dir/list" "$dir/out" clauseflat >/dev/null
	job=$(cut -d " " -f 1 "$dir/out/slurm/1/job")
	while [ -n "$(squeue -h -j "$job" -o %i)" ]; do
		sleep 0.2
	done
	examples/slurm/summary.sh "$dir/out" >/dev/null
}

# rate PROG WHERE COMMAND...: runs COMMAND, with PROG as clauseflat, on no
# outputs, and prints the files per second. The outputs of the filter's
# run, in the folder WHERE, are checked; a run that fails or whose outputs
# differ is named in $dir/failed.
rate() {
	local prog=$1 where=$2 t0 t1 status=0
	shift 2
	find "$dir/problems" -name '*.lines' -delete
	rm -rf "$dir/out"
	t0=$(date +%s.%N)
	PATH=$dir/$prog:$PATH "$@" || status=$?
	t1=$(date +%s.%N)
	awk -v n="$n" -v a="$t0" -v b="$t1" 'BEGIN { printf "%11.0f", n / (b - a) }'
	[ "$status" = 0 ] || echo "$prog through $*: status $status" >>"$dir/failed"
	[ "$prog" = clauseflat ] || return 0
	printf '%s\0' "$dir/$where"/p*.lines | xargs -0 cat | grep -vx -e '%' -e 0 | cmp -s - "$dir/stream" ||
		echo "clauseflat through $*: outputs that differ from the generator's stream" >>"$dir/failed"
}

row() {	# row LABEL WHERE COMMAND...: a line of the table, clauseflat then cat.
	local label=$1
	shift
	printf '%-40s %s %s\n' "$label" "$(rate clauseflat "$@")" "$(rate cat "$@")"
}

printf '%d files of %d bytes or so, files per second\n' "$n" \
	"$(($(du -sb "$dir/problems" | cut -f1) / n))"
printf '%-40s %11s %11s\n' '' clauseflat cat
row "xargs -P, 1 core" problems xargsline 1
row "xargs -P, $cores cores" problems xargsline "$cores"
row "GNU parallel (run.sh), a file a job" out parallelrun
row "GNU parallel (run.sh -n 64)" out parallelrun -n 64
if [ -n "$slurm" ]; then
	# The default slices (about twice as many tasks as run at once), the
	# fewest files a task that MaxArraySize allows (the default before),
	# and a slice per core.
	max=$(scontrol show config | awk '$1 == "MaxArraySize" { print $3 }')
	slots=$((cores < 100 ? cores : 100))
	slice=$(((n + 2 * slots - 1) / (2 * slots)))
	row "Slurm (submit.sh), default: $(((n + slice - 1) / slice)) tasks of $slice" out slurmrun
	slice=$(((n + max - 1) / max))
	printf '%-40s %s %11s\n' "Slurm (submit.sh -s), $(((n + slice - 1) / slice)) tasks of $slice" \
		"$(rate clauseflat out slurmrun -s "$slice")" -
	slice=$(((n + cores - 1) / cores))
	row "Slurm (submit.sh -s), $(((n + slice - 1) / slice)) tasks of $slice" out slurmrun -s "$slice"
fi
if [ -s "$dir/failed" ]; then
	cat "$dir/failed" >&2
	exit 1
fi
echo "outputs checked: every run of clauseflat converted all $n exactly"
