#!/usr/bin/env bash
# Streams a generated problem of more than 4 GiB through each filter by a
# pipe and checks the output against the generator: line count and CRC
# (cksum), with the filter's time and peak memory.
#
#   bench/large.sh            (CLAUSES sets the size; default 180000000)
set -euo pipefail
cd "$(dirname "$0")/.."
vars=1000000
clauses=${CLAUSES:-180000000}

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
b=build/release
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkfifo "$tmp/out" "$tmp/copy"

# digest FILE: "lines crc bytes" of standard input, into FILE.
digest() {
	wc -l <"$tmp/copy" >"$tmp/lines" &
	local counter=$!
	tee "$tmp/copy" | cksum >"$tmp/sum"
	wait $counter
	echo "$(cat "$tmp/lines") $(cat "$tmp/sum")" >"$1"
}

status=0
for p in flat wrap; do
	form=dimacs want=lines args=-n
	[ $p = wrap ] && form=counted want=dimacs args=
	digest "$tmp/got" <"$tmp/out" &
	read -r secs kib code < <("$b/bench/gencnf" $form $vars "$clauses" 3 |
		"$b/bench/measure" - "$tmp/out" "$b/clause$p" $args)
	wait
	"$b/bench/gencnf" $want $vars "$clauses" 3 | digest "$tmp/want"
	read -r lines crc bytes <"$tmp/got"
	read -r wlines wcrc wbytes <"$tmp/want"
	verdict=ok
	if [ "$code" != 0 ] || [ "$lines $crc $bytes" != "$wlines $wcrc $wbytes" ]; then
		verdict=WRONG
		status=1
	fi
	printf 'clause%s: %s clauses, output %s bytes in %s lines, crc %s (want %s bytes, %s lines, crc %s); %s s, peak RSS %s KiB, status %s: %s\n' \
		"$p" "$clauses" "$bytes" "$lines" "$crc" "$wbytes" "$wlines" "$wcrc" "$secs" "$kib" "$code" "$verdict"
done
exit $status
