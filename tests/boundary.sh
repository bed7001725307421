#!/usr/bin/env bash
# Every kind of number and blank at every place where the readers change
# gear: across the end of the input buffer (the snippet is moved over the
# buffer end byte by byte) and at every offset of a 64-byte window (the
# snippet is preceded by clauses whose lengths step by one byte).
#
#   boundary.sh flat|wrap end|window PROGRAM INSIZE SKIP
#
# SKIP is the tests' skip tool, which starts a program's reads of a file
# at an offset.
set -u
prog=$1 mode=$2 bin=$3 insize=$4 skip=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

long_in=$(for i in $(seq 100001 100012); do printf '%s ' "-$i"; done)

# Cases of each program: "N|BODY|OUTPUT|ERROR" with printf %b strings; N is
# the clause count for the header. Each unusual number stands in a clause
# of its own, with a window's worth of plain clauses (f, and its output F)
# before it, so that the fast paths meet each one on its own.
hundred=$(seq -s ' ' 1 100)
thousand=$(seq -s ' ' 1 1000)
zeros70=$(printf '0%.0s' {1..70})
letters70=$(printf 'x%.0s' {1..70})

# The numbers 1 to 70, each followed by a run of blanks as long as itself,
# made of all six blanks in turn (runs), and what each program writes for
# them (runs_out).
blanks=(' ' '\t' '\r' '\n' '\v' '\f')
runs= runs_out=
for ((r = 1; r <= 70; r++)); do
	runs+=$r
	for ((i = 0; i < r; i++)); do runs+=${blanks[(r + i) % 6]}; done
	runs_out+="$r "
done

# define_cases FN: the cases with FN plain clauses as the filler (f and g
# in the input, F and G in the output).
define_cases() {
	fn=$1 f= F= g= G=
	for ((i = 11; i < 11 + fn; i++)); do
		f+="-$i$i 0\\n" F+="-$i$i \\n" g+="1 -$i$i\\n" G+="-$i$i 0\\n"
	done
flat_cases=(
"$((15 + 12 * fn))|${f}1 -2 0\n${f}+3 0\n${f}007 0\n${f}-0\n${f}4-5 0\n${f}2147483647 0\n${f}-2147483648 0\n${f}12345678 0\n-123456789 0\n${f}\t4\r\n  5 \v\f-6 0\n${f}0\n${long_in}0\n${f}1234567 -7654321 0\n0000000000000000001 0\n${f}-1 0\n%\n0\n|${F}1 -2 \n${F}3 \n${F}7 \n${F}\n${F}4 -5 \n${F}2147483647 \n${F}-2147483648 \n${F}12345678 \n-123456789 \n${F}4 5 -6 \n${F}\n${long_in}\n${F}1234567 -7654321 \n1 \n${F}-1 \n%\n0\n|"
"1|1 0\n${f}|1 \n%\n0\n|"
"$((5 + 4 * fn))|${f}1 -2 0\r\n${f}3 0\r\n\r\n 4 0\n  ${f}5  6 0\n${f}7 \t8 0\n|${F}1 -2 \n${F}3 \n4 \n${F}5 6 \n${F}7 8 \n%\n0\n|"
"2|1 0\n2 0\n${long_in}\n|1 \n2 \n%\n0\n|"
"$((2 + fn))|1 2 0\n${f}3 4x 0\n|1 2 \n${F}3 4 |Bad input\n"
"$((2 + fn))|1 2 0\n${f}3 - 4 0\n|1 2 \n${F}3 |Bad input\n"
"$((2 + fn))|1 2 0\n${f}3 -\n|1 2 \n${F}3 |Bad input\n"
"$((2 + fn))|1 2 0\n${f}3 2147483648 0\n|1 2 \n${F}3 |Bad input\n"
"$((2 + fn))|1 2 0\n${f}-2147483649 0\n|1 2 \n${F}|Bad input\n"
"$((2 + fn))|1 2 0\n${f}3 \xb9 0\n|1 2 \n${F}3 |Bad input\n"
"$((3 + fn))|1 2 0\n${f}3 0\n|1 2 \n${F}3 \n|Bad input\n"
"1|${runs}0\n|${runs_out}\n%\n0\n|"
"4|\r\n\t 99999999 -999999999 \t 100000000\r\n0\r\n1234567890 -1000000000  0\r\n${hundred} 0\n+7\t+12345678 -9 +0\n|99999999 -999999999 100000000 \n1234567890 -1000000000 \n${hundred} \n7 12345678 -9 \n%\n0\n|"
"3|05 -07 -00\n+5 -6 +0\n${zeros70}1 0\n|5 -7 \n5 -6 \n1 \n%\n0\n|"
"2|1 2 0\n3 ${letters70} 0\n|1 2 \n3 |Bad input\n"
)
wrap_cases=(
"$((16 + 13 * fn))|${g}2 1 -2\n${g}1 +3\n${g}1 007\n${g}-0\n${g}2 4-5\n${g}1 2147483647\n${g}1 -2147483648\n${g}1 12345678\n1 -123456789\n${g}\t3\r\n 4  5 \v\f-6\n${g}0\n12 ${long_in}\n${g}2 1234567 -7654321\n00000000000000000001 1\n${g}100 ${hundred}\n${g}1 -1\nx|${G}1 -2 0\n${G}3 0\n${G}7 0\n${G}0\n${G}4 -5 0\n${G}2147483647 0\n${G}-2147483648 0\n${G}12345678 0\n-123456789 0\n${G}4 5 -6 0\n${G}0\n${long_in}0\n${G}1234567 -7654321 0\n1 0\n${G}${hundred} 0\n${G}-1 0\n|"
"1|1 1\n${g}|1 0\n|"
"$((6 + 5 * fn))|${g}2 1 -2\r\n${g}1 3\r\n\r\n  1 4\n${g}2 5  6\n${g}2  7 8\n${g}2 9 \t10\n|${G}1 -2 0\n${G}3 0\n4 0\n${G}5 6 0\n${G}7 8 0\n${G}9 10 0\n|"
"$((2 + fn))|2 1 2\n${g}3 3 4x 5\n|1 2 0\n${G}3 4 |Bad input\n"
"$((2 + fn))|2 1 2\n${g}2 3 0\n|1 2 0\n${G}3 |Bad input\n"
"$((2 + fn))|2 1 2\n${g}2 3 -0\n|1 2 0\n${G}3 |Bad input\n"
"$((2 + fn))|2 1 2\n${g}-1 3\n|1 2 0\n${G}|Bad input\n"
"$((2 + fn))|2 1 2\n${g}2 3 - 4\n|1 2 0\n${G}3 |Bad input\n"
"$((2 + fn))|2 1 2\n${g}2 3 2147483648\n|1 2 0\n${G}3 |Bad input\n"
"$((2 + fn))|2 1 2\n${g}2 3 \xb9\n|1 2 0\n${G}3 |Bad input\n"
"$((3 + fn))|2 1 2\n${g}1 3\n|1 2 0\n${G}3 0\n|Bad input\n"
"2| \t\r\n70 ${runs}\r\n\t1\t\t2\n|${runs_out}0\n2 0\n|"
"5|3\t99999999 -999999999  100000000\r\n0\r\n2 1234567890 -1000000000\r\n100 ${hundred}\n+3 +7\t+12345678 -9\n|99999999 -999999999 100000000 0\n0\n1234567890 -1000000000 0\n${hundred} 0\n7 12345678 -9 0\n|"
"2|1000 ${thousand}\n10 ${hundred}\n|${thousand} 0\n${hundred:0:20} 0\n|"
"3|2 05 -07\n+2 +5 -6\n${zeros70}2 ${zeros70}1 2\n|5 -7 0\n5 -6 0\n1 2 0\n|"
"2|2 1 2\n2 3 ${letters70}\n|1 2 0\n3 |Bad input\n"
"3|2 1 2\n2 3 0 ${long_in}\n|1 2 0\n3 |Bad input\n"
"3|2 1 2\n2 3 -0 ${long_in}\n|1 2 0\n3 |Bad input\n"
"2|1 1\n12345 ${long_in}\n|1 0\n${long_in}|Bad input\n"
"2|1 1\n\t+123456789\t${long_in}\n|1 0\n${long_in}|Bad input\n"
)
}

# run NAME OFFSET INPUT WANT_OUT WANT_STATUS: files, and $tmp/want.err;
# the program reads INPUT from OFFSET on.
run() {
	timeout 20 "$skip" "$2" "$bin" <"$3" >"$tmp/out" 2>"$tmp/err"
	local got=$?
	if [ "$got" = "$5" ] && cmp -s "$tmp/out" "$4" && cmp -s "$tmp/err" "$tmp/want.err"; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL: $1 (status $got)"
		cmp "$tmp/out" "$4" | head -1
	fi
}

# pad P: P bytes that each program skips before its problem: a comment
# line, or blanks.
pad() {
	if [ "$prog" = flat ]; then
		[ "$1" -ge 1 ] && head -c $(($1 - 1)) /dev/zero | tr '\0' c && printf '\n'
	else
		head -c "$1" /dev/zero | tr '\0' ' '
	fi
}

# header N: the problem line or counts; want_header N: what is written for it.
header() {
	if [ "$prog" = flat ]; then printf 'p cnf 9 %d\n' "$1"; else printf '9 %d ' "$1"; fi
}
want_header() {
	[ "$prog" = flat ] || printf 'p cnf 9 %d\n' "$1"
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

for mode in $mode; do
	# Across the buffer end, the cases are compact: the body starts
	# up to len+16 bytes before the end, byte by byte. At the window
	# offsets, each unusual clause comes after a window of plain ones.
	[ $mode = end ] && define_cases 0 || define_cases 8
	cases=${prog}_cases[@]
	for c in "${!cases}"; do
		IFS='|' read -r n body out err <<<"$c"
		status=0
		[ -n "$err" ] && status=255
		name="$prog ${body:0:30}..."
		printf '%b' "$body" >"$tmp/body"
		printf '%b' "$out" >"$tmp/bodyout"
		printf '%b' "$err" >"$tmp/want.err"
		if [ $mode = end ]; then
			# Cutting the padding shorter from the front moves
			# the body over the buffer end.
			len=$(wc -c <"$tmp/body")
			hlen=$(header "$n" | wc -c)
			{ pad "$insize"; header "$n"; cat "$tmp/body"; } >"$tmp/full"
			{ want_header "$n"; cat "$tmp/bodyout"; } >"$tmp/want"
			# Past the first 600 bytes of a long body, every 7th
			# offset, which still meets each phase of its runs.
			for ((k = 0; k <= len + 16; k += k < 600 ? 1 : 7)); do
				run "$name at buffer end - $k" $((hlen + k)) "$tmp/full" "$tmp/want" $status
			done
		else
			for ((j = 0; j < 72; j++)); do
				m=$((j / 8 + 1))
				header $((n + m)) >"$tmp/in"
				want_header $((n + m)) >"$tmp/want"
				prefix $j
				cat "$tmp/body" >>"$tmp/in"
				cat "$tmp/bodyout" >>"$tmp/want"
				run "$name after prefix $j" 0 "$tmp/in" "$tmp/want" $status
			done
		fi
	done
done
echo "boundary $prog $mode: $passed passed, $failed failed"
[ "$failed" = 0 ]
