#!/usr/bin/env bash
# Installs the build into a scratch root with DESTDIR and a prefix, builds
# the Debian package with CPack, unpacks it with dpkg-deb, and runs the
# programs from both places.
#
#   package.sh BUILD_DIR SOURCE_DIR VERSION
set -u
build=$1 src=$2 version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

check() {	# check NAME COMMAND...: passes when the command succeeds
	local name=$1
	shift
	if "$@"; then
		passed=$((passed + 1))
	else
		failed=$((failed + 1))
		echo "FAIL: $name"
	fi
}

# runs ROOT/BIN: both programs from BIN give the README's results.
runs() {
	[ "$(printf 'p cnf 3 2\n1 -2 0\n3 0\n' | "$1/clauseflat" -n | od -An -c)" = \
	  "$(printf '1 -2 \n3 \n' | od -An -c)" ] &&
	[ "$(printf '3 2\n2 1 -3\n1 2\n' | "$1/clausewrap")" = "$(printf 'p cnf 3 2\n1 -3 0\n2 0')" ]
}

DESTDIR=$tmp/dest cmake --install "$build" --prefix /opt/cf >/dev/null
check "install: programs run" runs "$tmp/dest/opt/cf/bin"
for page in clauseflat clausewrap; do
	check "install: $page.1" test -s "$tmp/dest/opt/cf/share/man/man1/$page.1.gz"
done

(cd "$build" && cpack -G DEB -B "$tmp/pkg" >/dev/null)
deb=$(ls "$tmp"/pkg/*.deb 2>/dev/null | head -n1)
check "cpack made a .deb" test -n "$deb"
if [ -n "$deb" ]; then
	field() { dpkg-deb -f "$deb" "$1"; }
	check "package name" test "$(field Package)" = clausefilters
	check "package version" test "$(field Version)" = "$version"
	check "package section" test "$(field Section)" = math
	check "package maintainer" test -n "$(field Maintainer)"
	check "package description" test -n "$(field Description)"
	check "package depends on libc" grep -qE '(^|, )libc6 ' <<<"$(field Depends)"
	dpkg-deb -x "$deb" "$tmp/root"
	check "package: programs run" runs "$tmp/root/usr/bin"
	for page in clauseflat clausewrap; do
		check "package: $page.1 is the source page" \
			cmp -s <(zcat "$tmp/root/usr/share/man/man1/$page.1.gz") "$src/man/$page.1"
	done
fi
echo "package: $passed passed, $failed failed"
[ "$failed" = 0 ]
