#!/usr/bin/env bash
# The manual pages pass mandoc's checks, warnings included.
#
#   manpages.sh PAGE...
set -u
. "$(dirname "$0")/need.sh"
need mandoc mandoc
mandoc -Tlint -Wwarning "$@" && echo "manpages: ${#} checked, no warnings"
