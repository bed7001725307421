#!/bin/sh
# Runs a command of the Windows tests where wine can start as wine.sh
# starts it: with its address space laid out the same each time (setarch
# x86_64 -R), which needs personality(2), and some containers' seccomp
# profiles refuse it. There it says so, naming what is skipped, and ends
# with status 77, which CTest reports as skipped.
#
#   winehere.sh NAME COMMAND [ARG...]
if [ $# -lt 2 ]; then
	echo "usage: winehere.sh NAME COMMAND [ARG...]" >&2
	exit 2
fi
if ! why=$(setarch x86_64 -R true 2>&1); then
	echo "SKIP: $1 (setarch x86_64 -R is refused here: $(printf '%s\n' "$why" | sed q))"
	exit 77
fi
shift
exec "$@"
