#!/bin/sh
# The quick start on Debian or Ubuntu: installs what is missing, then builds.
#
#   ./build.sh example   cmake, make and g++; builds both programs, runs each on an example
#   ./build.sh test      also what the tests use; builds, runs every test
#
# Packages are installed with apt-get as root, or through sudo; whatever is
# already there is left alone. Without either, the apt-get line that would
# install what is missing is printed, and the status is 1.
set -eu
cd "$(dirname "$0")"

case "${1:-}" in
example) tools="cmake:cmake make:make g++:g++" ;;
test) tools="cmake:cmake make:make g++:g++ picosat:picosat mandoc:mandoc dpkg-deb:dpkg
	dpkg-shlibdeps:dpkg-dev file:file readelf:binutils mawk:mawk gawk:gawk pgrep:procps timeout:coreutils lintian:lintian
	slurmctld:slurm-wlm slurmd:slurm-wlm munged:munge parallel:parallel xz:xz-utils
	bzip2:bzip2 zstd:zstd unshare:util-linux mount:mount" ;;
*)
	echo "usage: ./build.sh example|test" >&2
	exit 2
	;;
esac

# Each tool is a command and the Debian package that has it.
missing=
for pair in $tools; do
	command -v "${pair%%:*}" >/dev/null 2>&1 || missing="$missing ${pair#*:}"
done
if [ -n "$missing" ]; then
	if [ "$(id -u)" = 0 ]; then
		as_root=
	elif command -v sudo >/dev/null 2>&1; then
		as_root=sudo
	else
		echo "missing:$missing; install them as root with:" >&2
		echo "  apt-get install$missing" >&2
		exit 1
	fi
	echo "installing:$missing"
	$as_root apt-get update -qq
	# shellcheck disable=SC2086
	$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

exec cmake --workflow --preset "$1"
