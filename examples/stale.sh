#!/usr/bin/env bash
# Lists the temporary outputs that convert.sh left in OUTDIR/.partial and
# whose writer has ended (a task killed outright, a node lost), for the
# summary of each recipe, and with --clean removes them. Nothing else is
# looked at: no output can be named as a temporary is, there.
#
#   stale.sh [--clean] OUTDIR [LIVE...]
#
# A temporary output is .partial/NAME.SUFFIX~TAG~HOST~PID; LIVE are patterns
# of the TAGs still at work (slurm1234_5, parallel*). A tag pidPID is at
# work while that process runs, when HOST is this machine; from another
# machine it cannot be told, and it is left alone. Each line printed is
# "stale" (or "removed", with --clean), "-", "-", the writer, the file.
# The scratch folder of a task (convert.TAG.XXXXXX in its node's TMPDIR)
# cannot be seen from here.
set -euo pipefail
export LC_ALL=C
clean=0
[ "${1:-}" != --clean ] || { clean=1; shift; }
[ $# -ge 1 ] || { echo "usage: stale.sh [--clean] OUTDIR [LIVE...]" >&2; exit 2; }
out=$1
shift
host=${HOSTNAME:-$(uname -n)}

# live TAG WRITER_HOST PID: whether the writer may still be at work.
live() {
	local pattern
	case $1 in
	pid*) [ "$2" != "$host" ] || kill -0 "$3" 2>/dev/null; return ;;
	esac
	for pattern in "${alive[@]}"; do
		# shellcheck disable=SC2053	# a pattern, on purpose
		[[ $1 == $pattern ]] && return 0
	done
	return 1
}

alive=("$@")
[ -d "$out/.partial" ] || exit 0
find "$out/.partial" -mindepth 1 -maxdepth 1 -type f -name '*~*~*~*' -print0 | sort -z |
	while IFS= read -r -d '' f; do
		base=${f##*/}
		pid=${base##*~} rest=${base%~*}
		writer=${rest##*~} rest=${rest%~*}
		tag=${rest##*~}
		! live "$tag" "$writer" "$pid" || continue
		case $tag in
		slurm*) who="task ${tag#slurm} on $writer" ;;
		parallel*) who="parallel job ${tag#parallel} on $writer" ;;
		*) who="process ${tag#pid} on $writer" ;;
		esac
		state=stale
		if [ "$clean" = 1 ]; then
			rm -f -- "$f"
			state=removed
		fi
		name=${f//\\/\\\\}
		printf '%s\t-\t-\ttemporary output of %s, which has ended\t%s\n' "$state" "$who" "${name//$'\n'/\\n}"
	done
