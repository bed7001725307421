#!/usr/bin/env bash
# Both filters in a hostile environment: output that cannot be written,
# input that cannot be read, readers that go away, and failures late in a
# large conversion.
#
#   faults.sh CLAUSEFLAT CLAUSEWRAP TRICKLE NONBLOCK CLOSEFAIL
#
# With WINDOWS set, the programs are Windows ones: the cases of
# non-blocking descriptors are skipped, and a reader that goes away is a
# write error.
set -u
flat=$1 wrap=$2 trickle=$3 nonblock=$4 closefail=$5
nowindows="Windows has no O_NONBLOCK for standard streams"
# shellcheck source-path=SCRIPTDIR source=../lib/lib.sh
. "$(dirname "$0")/../lib/lib.sh"
scratch

# expect NAME WANT_STDERR WANT_STATUS STATUS [GOT WANT]...: $tmp/stderr must
# be WANT_STDERR (a printf %b string) and each file GOT the file WANT.
expect() {
	printf '%b' "$2" >"$tmp/want.stderr"
	compare "$1" "$4" "$3" "$tmp/stderr" "$tmp/want.stderr" "${@:5}"
}
: >"$tmp/empty"

small_flat='p cnf 2 2\n1 -2 0\n2 0\n'
small_wrap='2 2 2 1 -2 1 2\n'
printf '%b' "$small_flat" >"$tmp/flat.in"
printf '%b' "$small_wrap" >"$tmp/wrap.in"

# Endless input: a count that never runs out and clauses that never stop.
endless_flat() { printf 'p cnf 1 2147483647\n'; yes '1 -1 0' 2>/dev/null; }
endless_wrap() { printf '1 2147483647\n'; yes '2 1 -1' 2>/dev/null; }

for p in flat wrap; do
	[ "$p" = wrap ] && prog=$wrap || prog=$flat

	"$prog" <"$tmp/$p.in" >/dev/full 2>"$tmp/stderr"
	expect "$p: output to /dev/full" 'Write error\n' 255 $?

	"$prog" <"$tmp/$p.in" >&- 2>"$tmp/stderr"
	expect "$p: standard output closed" 'Write error\n' 255 $?

	# With nothing to write, output that was never open is no error.
	if [ "$p" = flat ]; then
		printf 'p cnf 0 0\n' | "$prog" -n >&- 2>"$tmp/stderr"
		expect "$p: standard output closed, nothing written" '' 0 "${PIPESTATUS[1]}"
	fi

	# The close of the output is its last write: a failure there is a
	# write error, after every byte was handed over.
	if [ -n "${WINDOWS:-}" ]; then
		skipcheck "$p: output whose close fails" "the failing close is made by a Linux seccomp filter"
	else
		"$closefail" "$prog" <"$tmp/$p.in" >"$tmp/stdout" 2>"$tmp/stderr"
		status=$?
		if [ "$status" = 77 ]; then
			skipcheck "$p: output whose close fails" "$(cat "$tmp/stderr")"
		else
			"$prog" <"$tmp/$p.in" >"$tmp/want"
			expect "$p: output whose close fails" 'Write error\n' 255 "$status" "$tmp/stdout" "$tmp/want"
		fi
	fi

	"$prog" <&- >"$tmp/stdout" 2>"$tmp/stderr"
	expect "$p: standard input closed" 'Bad input\n' 255 $? "$tmp/stdout" "$tmp/empty"

	"$prog" <"$tmp" >"$tmp/stdout" 2>"$tmp/stderr"
	expect "$p: standard input a directory" 'Bad input\n' 255 $? "$tmp/stdout" "$tmp/empty"

	# A non-blocking pipe that is empty for now is waited on.
	if [ -n "${WINDOWS:-}" ]; then
		skipcheck "$p: non-blocking input pipe" "$nowindows"
	else
		"$prog" <"$tmp/$p.in" >"$tmp/want"
		"$trickle" <"$tmp/$p.in" | "$nonblock" "$prog" >"$tmp/stdout" 2>"$tmp/stderr"
		expect "$p: non-blocking input pipe" '' 0 "${PIPESTATUS[1]}" "$tmp/stdout" "$tmp/want"
	fi

	# A full disk is noticed when the first buffer is written, not after
	# all of the input has been read.
	endless_$p | timeout 20 "$prog" >/dev/full 2>"$tmp/stderr"
	expect "$p: endless input to /dev/full" 'Write error\n' 255 "${PIPESTATUS[1]}"

	# A reader that goes away ends the filter by SIGPIPE (status 141) ...
	endless_$p | timeout 20 "$prog" 2>"$tmp/stderr" | head -c 100 >/dev/null
	status=${PIPESTATUS[1]}
	if [ -n "${WINDOWS:-}" ]; then
		# (Windows has no SIGPIPE: the write fails.)
		expect "$p: reader goes away" 'Write error\n' 255 "$status"
	else
		expect "$p: reader goes away" '' 141 "$status"
	fi

	# ... or, where SIGPIPE is ignored, as a write error.
	(trap '' PIPE; endless_$p | timeout 20 "$prog" 2>"$tmp/stderr" | head -c 100 >/dev/null
	 exit "${PIPESTATUS[1]}")
	expect "$p: reader goes away, SIGPIPE ignored" 'Write error\n' 255 $?
done

# A failure after a large output delivers every line converted before it.
n=300000
awk -v n=$n 'BEGIN { print "p cnf", n, n + 1; for (i = 1; i <= n; i++) print i, -i, 0 }' >"$tmp/big.cnf"
awk -v n=$n 'BEGIN { for (i = 1; i <= n; i++) print i, -i, "" }' >"$tmp/big.want"
"$flat" -n <"$tmp/big.cnf" >"$tmp/stdout" 2>"$tmp/stderr"
expect "flat: large output, then input ends" 'Bad input\n' 255 $? "$tmp/stdout" "$tmp/big.want"

# The same into a non-blocking pipe whose reader is slow to start: a full
# pipe is waited on, not taken for a write error.
if [ -n "${WINDOWS:-}" ]; then
	skipcheck "flat: non-blocking output pipe" "$nowindows"
else
	"$nonblock" "$flat" -n <"$tmp/big.cnf" 2>"$tmp/stderr" | { sleep 0.3; cat; } >"$tmp/stdout"
	expect "flat: non-blocking output pipe" 'Bad input\n' 255 "${PIPESTATUS[0]}" "$tmp/stdout" "$tmp/big.want"
fi

awk -v n=$n 'BEGIN { print n, n + 1; for (i = 1; i <= n; i++) print 2, i, -i }' >"$tmp/big.in"
awk -v n=$n 'BEGIN { print "p cnf", n, n + 1; for (i = 1; i <= n; i++) print i, -i, 0 }' >"$tmp/big.want"
"$wrap" <"$tmp/big.in" >"$tmp/stdout" 2>"$tmp/stderr"
expect "wrap: large output, then input ends" 'Bad input\n' 255 $? "$tmp/stdout" "$tmp/big.want"

# Long literals through ten output buffers and more: a window writes
# nearly all of its 64 bytes, in runs broken at each clause's end, so that
# a window that starts near the end of the buffer writes past it unless
# the buffer is flushed first.
n=100000
awk -v n=$n 'BEGIN { print "p cnf 9999999", n
	for (i = 1; i <= n; i++) print 1000000 + i, -2000000 - i, 9999999 - i, 0 }' >"$tmp/long.cnf"
awk -v n=$n 'BEGIN { for (i = 1; i <= n; i++) print 1000000 + i, -2000000 - i, 9999999 - i, ""
	print "%"; print 0 }' >"$tmp/long.want"
"$flat" <"$tmp/long.cnf" >"$tmp/stdout" 2>"$tmp/stderr"
expect "flat: long literals through many output buffers" '' 0 $? "$tmp/stdout" "$tmp/long.want"

awk -v n=$n 'BEGIN { print 99999999, n
	for (i = 1; i <= n; i++) printf "4 %d %d %d %d\r\n", 10000000 + i, -20000000 - i, 30000000 + i, i - 99999999 }' >"$tmp/long.in"
awk -v n=$n 'BEGIN { print "p cnf 99999999", n
	for (i = 1; i <= n; i++) print 10000000 + i, -20000000 - i, 30000000 + i, i - 99999999, 0 }' >"$tmp/long.want"
"$wrap" <"$tmp/long.in" >"$tmp/stdout" 2>"$tmp/stderr"
expect "wrap: long literals through many output buffers" '' 0 $? "$tmp/stdout" "$tmp/long.want"

# A writer that keeps the pipe open after the last clause: the filter ends
# at once with what it has, and does not wait for input it does not need.
# Each case is "PROGRAM|INPUT|STDOUT|STATUS", printf %b strings.
held_cases=(
	"wrap|1 1 1 1 |p cnf 1 1\\n1 0\\n|0"
	"wrap|1 2 1 1 1 -2 |p cnf 1 2\\n1 0\\n-2 0\\n|0"
	"wrap|1 2 1 1 1 x|p cnf 1 2\\n1 0\\n|255"
	"wrap|1 2 1 1 1 9999999999|p cnf 1 2\\n1 0\\n|255"
	"wrap|1 2 1 1 1 -9999999999|p cnf 1 2\\n1 0\\n|255"
	"wrap|1 2 1 1 99999999999999999999|p cnf 1 2\\n1 0\\n|255"
	"flat|p cnf 1 1\\n1 0\\n|1 \\n%\\n0\\n|0"
	"flat|p cnf 1 2\\n1 0 -2 0 |1 \\n-2 \\n%\\n0\\n|0"
	"flat|p cnf 1 2\\n1 0 x|1 \\n|255"
	"flat|p cnf 1 2\\n1 0 9999999999|1 \\n|255"
	"flat|p cnf 1 2\\n1 0 +9999999999|1 \\n|255"
)
for c in "${held_cases[@]}"; do
	IFS='|' read -r p in out status <<<"$c"
	[ "$p" = wrap ] && prog=$wrap || prog=$flat
	printf '%b' "$out" >"$tmp/want"
	err=''
	[ "$status" = 0 ] || err='Bad input\n'
	# Through a FIFO, not a process substitution, which needs /dev/fd (and
	# so /proc); the writer is not waited for.
	rm -f "$tmp/held"
	mkfifo "$tmp/held"
	{ printf '%b' "$in"; sleep 10; } >"$tmp/held" 2>/dev/null &
	writer=$!
	timeout 5 "$prog" <"$tmp/held" >"$tmp/stdout" 2>"$tmp/stderr"
	got=$?
	kill "$writer" 2>/dev/null
	expect "$p: writer keeps the pipe open after '$in'" "$err" "$status" $got "$tmp/stdout" "$tmp/want"
done

summary faults
