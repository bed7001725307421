#!/usr/bin/env bash
# Numbers whose first digits clauseflat's blocks write and then take back,
# found bad for the blocks only in the next block: here numbers of ten and
# eleven digits that start in the last bytes of a block. Ten digits the
# plain step reads; eleven are bad input, and what was taken back of them
# must not be written. Every clause of ten digits makes the blocks start
# afresh after it, so each such number is in the same place. The clauses
# before the one that is bad write enough for the output buffer (256 KiB)
# to be flushed in that clause's second block, once in a few of the runs:
# what is taken back after a flush must still be in the buffer. (Where a
# take-back of ten digits crosses a flush, the bytes would come out the
# same, written before the buffer: the sanitizers' runs see that.)
#
#   takeback.sh CLAUSEFLAT
set -u
bin=$1
# shellcheck source-path=SCRIPTDIR source=../lib/lib.sh
. "$(dirname "$0")/../lib/lib.sh"
scratch

# make PAD N: N clauses of literals of PAD bytes and a number of ten
# digits, then one of the same literals and a number of eleven, and more
# after it; what clauseflat writes for them ($tmp/want).
make() {
	awk -v pad="$1" -v n="$2" 'BEGIN {
		while (length(lits) < pad - 8) lits = lits "-1234567 "
		while (length(lits) < pad) lits = lits "7 "
		printf "p cnf 2000000000 %d\n", n + 1
		printf "p cnf 2000000000 %d\n", n + 1 > "/dev/stderr"
		for (i = 0; i < n; i++) {
			printf "%s%d 0\n", lits, 1000000000 + i
			printf "%s%d \n", lits, 1000000000 + i > "/dev/stderr"
		}
		printf "%s%d 0\n", lits, 10000000000
		printf "%s", lits > "/dev/stderr"
		# Never read, but the blocks run only where a block and the
		# byte after it are in the buffer.
		printf "%s0\n%s0\n", lits, lits
	}' >"$tmp/in" 2>"$tmp/want.raw"
	tail -n +2 "$tmp/want.raw" >"$tmp/want"
}

printf 'Bad input\n' >"$tmp/bad"
for pad in 54 56 58; do
	# The clauses that fill the output to within a block of its end
	# before the last one's second block, and one more and one fewer.
	n=$(((262144 - 64 - pad - 9) / (pad + 12)))
	for k in $((n - 1)) $n $((n + 1)); do
		make "$pad" "$k"
		"$bin" <"$tmp/in" >"$tmp/out" 2>"$tmp/err"
		compare "$k clauses with literals of $pad bytes, then eleven digits" $? 255 \
			"$tmp/out" "$tmp/want" "$tmp/err" "$tmp/bad"
	done
done
summary takeback
