#!/usr/bin/env bash
# Every kind of number and blank at every place where the readers change
# gear: across the end of the input buffer (the snippet is moved over the
# buffer end byte by byte) and at every offset of a 64-byte window (the
# snippet is preceded by clauses whose lengths step by one byte).
#
#   boundary.sh CLAUSEFLAT CLAUSEWRAP INSIZE
set -u
flat=$1 wrap=$2 insize=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

long_in=$(for i in $(seq 100001 100012); do printf '%s ' "-$i"; done)
long_out=$long_in

# Cases of each program: "N|BODY|OUTPUT|ERROR" with printf %b strings; N is
# the clause count for the header. Each unusual number stands in a clause
# of its own, so that the fast paths meet each one on its own.
flat_cases=(
"13|1 -2 0\n+3 0\n007 0\n-0\n2147483647 0\n-2147483648 0\n12345678 0\n-123456789 0\n\t4\r\n  5 \v\f-6 0\n0\n${long_in}0\n1234567 -7654321 0\n0000000000000000001 0\n%\n0\n|1 -2 \n3 \n7 \n\n2147483647 \n-2147483648 \n12345678 \n-123456789 \n4 5 -6 \n\n${long_out}\n1234567 -7654321 \n1 \n%\n0\n|"
"2|1 2 0\n3 4x 0\n|1 2 \n3 4 |Bad input\n"
"2|1 2 0\n3 - 4 0\n|1 2 \n3 |Bad input\n"
"2|1 2 0\n3 -\n|1 2 \n3 |Bad input\n"
"2|1 2 0\n3 2147483648 0\n|1 2 \n3 |Bad input\n"
"2|1 2 0\n-2147483649 0\n|1 2 \n|Bad input\n"
"2|1 2 0\n3 \xb9 0\n|1 2 \n3 |Bad input\n"
"3|1 2 0\n3 0\n|1 2 \n3 \n|Bad input\n"
)
wrap_cases=(
"13|2 1 -2\n1 +3\n1 007\n-0\n1 2147483647\n1 -2147483648\n1 12345678\n1 -123456789\n\t3\r\n 4  5 \v\f-6\n0\n12 ${long_in}\n2 1234567 -7654321\n00000000000000000001 1\n|1 -2 0\n3 0\n7 0\n0\n2147483647 0\n-2147483648 0\n12345678 0\n-123456789 0\n4 5 -6 0\n0\n${long_out}0\n1234567 -7654321 0\n1 0\n|"
"2|2 1 2\n3 3 4x 5\n|1 2 0\n3 4 |Bad input\n"
"2|2 1 2\n2 3 0\n|1 2 0\n3 |Bad input\n"
"2|2 1 2\n2 3 -0\n|1 2 0\n3 |Bad input\n"
"2|2 1 2\n-1 3\n|1 2 0\n|Bad input\n"
"2|2 1 2\n2 3 - 4\n|1 2 0\n3 |Bad input\n"
"2|2 1 2\n2 3 2147483648\n|1 2 0\n3 |Bad input\n"
"2|2 1 2\n2 3 \xb9\n|1 2 0\n3 |Bad input\n"
"3|2 1 2\n1 3\n|1 2 0\n3 0\n|Bad input\n"
)

# run NAME PROG INPUT WANT_OUT WANT_ERR WANT_STATUS (input and output as files)
run() {
	"$2" <"$3" >"$tmp/out" 2>"$tmp/err"
	local got=$?
	if [ "$got" = "$6" ] && cmp -s "$tmp/out" "$4" && printf '%b' "$5" | cmp -s - "$tmp/err"; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL: $1 (status $got)"
		cmp "$tmp/out" "$4" | head -1
	fi
}

# pad P: P bytes that each program skips before its problem.
pad() {
	if [ "$prog" = flat ]; then
		[ "$1" -ge 1 ] && head -c $(($1 - 1)) /dev/zero | tr '\0' c && printf '\n'
	else
		head -c "$1" /dev/zero | tr '\0' ' '
	fi
}

# header N: the problem line or counts.
header() {
	if [ "$prog" = flat ]; then printf 'p cnf 9 %d\n' "$1"; else printf '9 %d ' "$1"; fi
}

# prefix J: J+1 clauses, J bytes longer than the shortest, and their output.
prefix() {
	local m=$(($1 / 8)) j=$(($1 % 8)) i
	for ((i = 0; i < m; i++)); do
		[ "$prog" = flat ] && printf '10000000 0\n' >>"$tmp/in" || printf '1 1000000\n' >>"$tmp/in"
		[ "$prog" = flat ] && printf '10000000 \n' >>"$tmp/want" || printf '1000000 0\n' >>"$tmp/want"
	done
	local lit=1$(head -c $j /dev/zero | tr '\0' 0)
	[ $j = 7 ] && lit=-1000000
	[ "$prog" = flat ] && printf '%s 0\n' "$lit" >>"$tmp/in" || printf '1 %s\n' "$lit" >>"$tmp/in"
	[ "$prog" = flat ] && printf '%s \n' "$lit" >>"$tmp/want" || printf '%s 0\n' "$lit" >>"$tmp/want"
}

for prog in flat wrap; do
	bin=$flat
	[ $prog = wrap ] && bin=$wrap
	cases=${prog}_cases[@]
	for c in "${!cases}"; do
		IFS='|' read -r n body out err <<<"$c"
		status=0
		[ -n "$err" ] && status=255
		kind="case ${body:0:24}..."
		len=$(printf '%b' "$body" | wc -c)

		# Across the buffer end: the body starts up to len+16 bytes
		# before it.
		hlen=$(header "$n" | wc -c)
		for ((k = 0; k <= len + 16; k++)); do
			p=$((insize - k - hlen))
			{ pad $p; header "$n"; printf '%b' "$body"; } >"$tmp/in"
			{ [ $prog = wrap ] && header "$n" | awk '{ printf "p cnf %s %s\n", $1, $2 }'
			  printf '%b' "$out"; } >"$tmp/want"
			run "$prog $kind, body at buffer end - $k" "$bin" "$tmp/in" "$tmp/want" "$err" $status
		done

		# At every window offset.
		for ((j = 0; j < 72; j++)); do
			m=$((j / 8 + 1))
			header $((n + m)) >"$tmp/in"
			: >"$tmp/want"
			[ $prog = wrap ] && header $((n + m)) | awk '{ printf "p cnf %s %s\n", $1, $2 }' >"$tmp/want"
			prefix $j
			printf '%b' "$body" >>"$tmp/in"
			printf '%b' "$out" >>"$tmp/want"
			run "$prog $kind, body after prefix $j" "$bin" "$tmp/in" "$tmp/want" "$err" $status
		done
	done
done
echo "boundary: $passed passed, $failed failed"
[ "$failed" = 0 ]
