#!/usr/bin/env bash
# Runs a table of command-line cases against one program and compares
# standard output, standard error and exit status byte for byte.
#
#   cli.sh PROGRAM CASES
#
# CASES is a bash file of lines such as
#   ok   'name'  'ARGS'  'STDIN'  'STDOUT'
#   bad  'name'  'ARGS'  'STDIN'  'STDOUT'
#   t    'name'  'ARGS'  'STDIN'  'STDOUT'  'STDERR'  STATUS
# where STDIN, STDOUT and STDERR are printf %b strings (\n, \t, \0, \x80 ...)
# and ARGS is split at blanks. "ok" expects an empty standard error and
# status 0; "bad" expects "Bad input\n" and status 255.
#
# With FEED set to a command, standard input comes through "FEED | PROGRAM"
# instead of from a file. A run that takes more than 20 seconds (a hang) is
# stopped and fails with status 124.
set -u
prog=$1
cases=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

t() {
	local name=$1 args=$2 stdin=$3 stdout=$4 stderr=$5 status=$6 got
	printf '%b' "$stdin" >"$tmp/in"
	printf '%b' "$stdout" >"$tmp/want.out"
	printf '%b' "$stderr" >"$tmp/want.err"
	# shellcheck disable=SC2086
	if [ -n "${FEED:-}" ]; then
		$FEED <"$tmp/in" | timeout 20 "$prog" $args >"$tmp/out" 2>"$tmp/err"
		got=${PIPESTATUS[1]}
	else
		timeout 20 "$prog" $args <"$tmp/in" >"$tmp/out" 2>"$tmp/err"
		got=$?
	fi
	if cmp -s "$tmp/out" "$tmp/want.out" && cmp -s "$tmp/err" "$tmp/want.err" &&
		[ "$got" = "$status" ]; then
		passed=$((passed + 1))
		return
	fi
	failed=$((failed + 1))
	printf 'FAIL: %s: %s\n' "${prog##*/}" "$name"
	printf '  status: want %s, got %s\n' "$status" "$got"
	for s in out err; do
		cmp -s "$tmp/$s" "$tmp/want.$s" && continue
		printf '  std%s: want\n' "$s"
		od -An -c "$tmp/want.$s" | sed 's/^/    /'
		printf '  std%s: got\n' "$s"
		od -An -c "$tmp/$s" | sed 's/^/    /'
	done
}

ok() { t "$1" "$2" "$3" "$4" '' 0; }
bad() { t "$1" "$2" "$3" "$4" 'Bad input\n' 255; }

# shellcheck source=/dev/null
. "$cases"
printf '%s%s: %d passed, %d failed\n' "${cases##*/}" "${FEED:+ through ${FEED##*/}}" "$passed" "$failed"
[ "$failed" = 0 ]
