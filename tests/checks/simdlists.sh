#!/usr/bin/env bash
# The lists of SIMD implementations kept by hand outside cmake/simd.cmake
# against that table, so that a new entry cannot be left out of one
# unnoticed. Each failure names the file and line of the list.
#
#   simdlists.sh SOURCE_DIR
#
# The docs mark each list they give: in Markdown
#   <!-- simd list: P -->  ...  <!-- end simd list -->
# and in the manual pages
#   .\" simd list: P  ...  .\" end simd list
# where P is "all" or a processor of the table. Every name that the table
# has for P and for "any", and none (tests/lib/simdtable.sh), must be in the
# list as code: `name` in Markdown, an argument of Cm in the pages.
# README.md, docs/design.md and both pages must have a list; the other
# docs are checked where they have one.
#
# Then: man/win64.txt has @SIMD_NAMES@ where it names them (made into the
# names that the Windows build holds, cmake/winpackage.cmake); the default
# of CLAUSE_WINE_BOUNDARY (tests/win64.cmake) names x86-64 implementations;
# the models of tests/ci/cpumodels.sh want x86-64 implementations, and
# want each x86-64 one that qemu emulates; and common/abilities.h has a
# row for each implementation and for no other name.
set -u
if [ $# != 1 ]; then
	echo "usage: simdlists.sh SOURCE_DIR" >&2
	exit 2
fi
src=$1
# shellcheck source-path=SCRIPTDIR source=../lib/lib.sh
. "$(dirname "$0")/../lib/lib.sh"
# shellcheck source-path=SCRIPTDIR source=../lib/simdtable.sh
. "$(dirname "$0")/../lib/simdtable.sh"
entries=$(simdentries "$src") || exit 1
# The x86-64 implementations: those for x86_64 and for any.
x86=$(simdtable "$src" x86_64 | grep -vx none)

# listed NAME LIST: NAME is a line of LIST.
listed() { grep -qFx -- "$1" <<<"$2"; }

# known P: P is "all" or a processor of the table.
known() { [ "$1" = all ] || listed "$1" "$(cut -d' ' -f2 <<<"$entries")"; }

# ascode KIND NAME TEXT: TEXT has NAME as code, in Markdown (md) or in
# mdoc (roff).
ascode() {
	if [ "$1" = md ]; then
		grep -qF -- "\`$2\`" <<<"$3"
	else
		awk '/^\./ {
			for (i = 1; i <= NF; i++)
				if ($i == ".Cm" || $i == "Cm")
					for (j = i + 1; j <= NF && $j !~ /^[A-Z][a-z][a-z]?$/; j++) print $j
		}' <<<"$3" | grep -qFx -- "$2"
	fi
}

# matches LINE PATTERN...: LINE matches one of the patterns.
matches() {
	local line=$1
	shift
	while [ $# -gt 0 ]; do
		[[ $line =~ $1 ]] && return 0
		shift
	done
	return 1
}

# lists FILE: checks the marked lists of FILE, and says in found how many
# it has. A line that looks like a marker but is not one fails, so that a
# list cannot go unchecked for a typo.
lists() {
	local file=$1 rel=${1#"$src"/} kind=roff open close marker n=0 at='' p='' body='' line name
	open='^\.\\" simd list: (.*)$' close='^\.\\" end simd list$' marker='^\.\\".*simd list'
	if [[ $file = *.md ]]; then
		kind=md
		open='^[[:space:]]*<!-- simd list: (.*) -->[[:space:]]*$'
		close='^[[:space:]]*<!-- end simd list -->[[:space:]]*$'
		marker='^[[:space:]]*<!--.*simd list'
	fi
	found=0
	while IFS= read -r line || [ -n "$line" ]; do
		n=$((n + 1))
		if [[ $line =~ $marker ]]; then
			check "$rel:$n: not a simd list marker: $line" matches "$line" "$open" "$close"
		fi
		if [[ $line =~ $open ]]; then
			check "$rel:$at: the list ($p) never closes" test -z "$at"
			at=$n p=${BASH_REMATCH[1]} body=''
			found=$((found + 1))
			check "$rel:$n: the list ($p) is for neither all nor a processor of cmake/simd.cmake" \
				known "$p"
		elif [[ $line =~ $close ]]; then
			check "$rel:$n: a list ends that never began" test -n "$at"
			if [ -n "$at" ] && known "$p"; then
				for name in $(simdtable "$src" "$p"); do
					check "$rel:$at: the list ($p) misses $name" ascode "$kind" "$name" "$body"
				done
			fi
			at=''
		elif [ -n "$at" ]; then
			body+=$line$'\n'
		fi
	done <"$file"
	check "$rel:$at: the list ($p) never closes" test -z "$at"
}

# The docs: the lists of each, and those that must have one.
declare -A count
for file in "$src"/README.md "$src"/docs/*.md "$src"/tests/README.md "$src"/bench/README.md \
	"$src"/man/*.1; do
	[ -f "$file" ] || continue
	lists "$file"
	count[${file#"$src"/}]=$found
done
for rel in README.md docs/design.md man/clauseflat.1 man/clausewrap.1; do
	check "$rel: no simd list in it (or no such file)" test "${count[$rel]:-0}" -gt 0
done

# The Windows zip's README.txt.
check "man/win64.txt: no @SIMD_NAMES@ where it names the implementations" \
	grep -qF @SIMD_NAMES@ "$src/man/win64.txt"

# The implementations whose boundary rows run under wine.
rel=tests/win64.cmake
re='^([0-9]+):set\(CLAUSE_WINE_BOUNDARY "([^"]*)" CACHE '
n='' default=''
if [[ $(grep -n -m1 '^set(CLAUSE_WINE_BOUNDARY ' "$src/$rel") =~ $re ]]; then
	n=${BASH_REMATCH[1]} default=${BASH_REMATCH[2]}
fi
check "$rel: no default of CLAUSE_WINE_BOUNDARY (set(CLAUSE_WINE_BOUNDARY \"NAME;...\" CACHE ...))" \
	test -n "$default"
for name in ${default//;/ }; do
	check "$rel:$n: CLAUSE_WINE_BOUNDARY names $name, which is no x86_64 implementation nor none" \
		listed "$name" "$x86"$'\n'none
done

# The processor models under qemu-x86_64. Each x86-64 implementation that
# the table has for x86_64 itself must be wanted by a model or declared not
# emulated; one for any never is taken there, since sse2 always runs.
rel=tests/ci/cpumodels.sh
# Where the models and the declarations begin, for the messages.
at=$(grep -n -m1 '^defaults=(' "$src/$rel" | cut -d: -f1)
atnot=$(grep -n -m1 '^not_emulated=(' "$src/$rel" | cut -d: -f1)
at=$rel${at:+:$at} atnot=$rel${atnot:+:$atnot}
list=$(bash "$src/$rel" --list)
check "$rel --list: fails" test $? = 0
models=$(grep -v '^not emulated: ' <<<"$list")
wanted=$(cut -d' ' -f2 <<<"$models")
declared=$(sed -n 's/^not emulated: //p' <<<"$list")
# reasoned DECLARATION: "NAME: REASON", with a reason.
reasoned() { [[ $1 =~ ^[^:]+:\ *[^\ ] ]]; }
# unwanted NAME: no model wants NAME.
unwanted() { ! listed "$1" "$wanted"; }
# modelled NAME: a model wants NAME, or it is declared not emulated.
modelled() { listed "$1" "$wanted" || listed "$1" "$(cut -d: -f1 <<<"$declared")"; }
while read -r model want; do
	[ -n "$model" ] || continue
	check "$at: the model $model wants $want, which is no x86_64 implementation" \
		listed "$want" "$x86"
done <<<"$models"
while IFS= read -r line; do
	[ -n "$line" ] || continue
	name=${line%%:*}
	check "$atnot: $name is declared not emulated without a reason" reasoned "$line"
	check "$atnot: $name is declared not emulated but is no x86_64 implementation" \
		listed "$name" "$x86"
	check "$atnot: $name is declared not emulated but a model wants it" unwanted "$name"
done <<<"$declared"
while read -r name cpu; do
	[ "$cpu" = x86_64 ] || continue
	check "$at: the models (x86_64) miss $name, and it is not declared not emulated" \
		modelled "$name"
done <<<"$entries"
# The table of what each implementation can do: a row for each entry, and
# none for a name that the entries no longer have. A missing row also stops
# the build of that implementation; a stale one only this check sees.
rel=common/abilities.h
rows=$(sed -n 's/^[[:space:]]*{"\([a-z0-9_]*\)",.*/\1/p' "$src/$rel")
check "$rel: no rows of the form {\"name\", ...}" test -n "$rows"
while read -r name _; do
	check "$rel: no row for $name, which cmake/simd.cmake has" listed "$name" "$rows"
done <<<"$entries"
for name in $rows; do
	check "$rel: a row for $name, which cmake/simd.cmake does not have" \
		listed "$name" "$(cut -d' ' -f1 <<<"$entries")"
done
summary simd-lists
