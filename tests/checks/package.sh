#!/usr/bin/env bash
# Installs the build into a scratch root with DESTDIR and a prefix, builds
# the Debian package with CPack, unpacks it with dpkg-deb, and runs the
# programs from both places. Then makes the static build (CLAUSE_STATIC) and
# its archive, and runs the programs from the unpacked archive. The static
# build is kept in BUILD_DIR/static, so that the next run of the suite on
# the same build only brings it up to date.
#
#   package.sh BUILD_DIR SOURCE_DIR VERSION CLAUSE_SIMD CPU [ARCH TOOLCHAIN EMULATOR]
#
# CPU is the processor built for; in a cross build, ARCH is the package's
# Debian architecture, TOOLCHAIN the toolchain file and EMULATOR the command
# that runs its programs.
set -u
build=$1 src=$2 version=$3 simd=$4 cpu=$5 arch=${6:-} toolchain=${7:-} emulator=${8:-}
# shellcheck source-path=SCRIPTDIR source=../lib/lib.sh
. "$(dirname "$0")/../lib/lib.sh"
need cpack cmake dpkg-deb dpkg dpkg-shlibdeps dpkg-dev file file readelf binutils flock util-linux \
	lintian lintian
scratch

[ -n "$arch" ] || arch=$(dpkg --print-architecture)
cross=()
[ -z "$toolchain" ] || cross=(--toolchain "$toolchain")

# runs ROOT/BIN: both programs from BIN give the README's results.
runs() {
	# shellcheck disable=SC2086
	[ "$(printf 'p cnf 3 2\n1 -2 0\n3 0\n' | $emulator "$1/clauseflat" -n | od -An -c)" = \
	  "$(printf '1 -2 \n3 \n' | od -An -c)" ] &&
	[ "$(printf '3 2\n2 1 -3\n1 2\n' | $emulator "$1/clausewrap")" = "$(printf 'p cnf 3 2\n1 -3 0\n2 0')" ]
}

# copyright ROOT: ROOT/share/doc/clausefilters/copyright is the Debian
# copyright file in the machine-readable format, with LICENSE's holder and
# text.
copyright() {
	local holder
	holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
	cmp -s "$1/share/doc/clausefilters/copyright" - <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: clausefilters

Files: *
Copyright: $holder
License: MIT
$(sed -n '/^Permission/,$ { s/^$/./; s/^/ /; p; }' "$src/LICENSE")
EOF
}

# unzipped_is GZ FILE: GZ unpacks to FILE (through a pipe: a process
# substitution needs /dev/fd, which a root without /proc lacks).
unzipped_is() {
	zcat "$1" | cmp -s - "$2"
}

# first PATH...: the first of the files a pattern matched, if it matched.
first() {
	[ -e "$1" ] && printf '%s\n' "$1"
}

# The newest C library symbol version that the programs in BIN use.
glibc_needed() {
	readelf -W --dyn-syms "$1/clauseflat" "$1/clausewrap" |
		grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n1
}

DESTDIR=$tmp/dest cmake --install "$build" --prefix /opt/cf >/dev/null
check "install: programs run" runs "$tmp/dest/opt/cf/bin"
for page in clauseflat clausewrap; do
	check "install: $page.1" test -s "$tmp/dest/opt/cf/share/man/man1/$page.1.gz"
done
check "install: copyright" copyright "$tmp/dest/opt/cf"

(cd "$build" && cpack -G DEB -B "$tmp/pkg" >/dev/null)
deb=$(first "$tmp"/pkg/*.deb)
check "cpack made a .deb" test -n "$deb"
if [ -n "$deb" ]; then
	field() { dpkg-deb -f "$deb" "$1"; }
	check "package name" test "$(field Package)" = clausefilters
	check "package version" test "$(field Version)" = "$version"
	check "package section" test "$(field Section)" = math
	check "package maintainer" test -n "$(field Maintainer)"
	check "package description" test -n "$(field Description)"
	check "package architecture" test "$(field Architecture)" = "$arch"
	check "package is named for it" test "${deb##*/}" = "clausefilters_${version}_$arch.deb"
	dpkg-deb -x "$deb" "$tmp/root"
	check "package depends on the C library the programs need" \
		grep -qE "(^|, )libc6 \(>= $(glibc_needed "$tmp/root/usr/bin")\)" <<<"$(field Depends)"
	check "package: programs run" runs "$tmp/root/usr/bin"
	for page in clauseflat clausewrap; do
		check "package: $page.1 is the source page" \
			unzipped_is "$tmp/root/usr/share/man/man1/$page.1.gz" "$src/man/$page.1"
	done
	check "package: /usr/share/doc/clausefilters/copyright" copyright "$tmp/root/usr"
	check "package: /usr/share/doc/clausefilters/changelog.gz is CHANGELOG" \
		unzipped_is "$tmp/root/usr/share/doc/clausefilters/changelog.gz" "$src/CHANGELOG"
	check "package: the changelog is signed by the package's maintainer" \
		test "$(dpkg-parsechangelog -l "$src/CHANGELOG" -S Maintainer)" = "$(field Maintainer)"
	# Errors and warnings fail; the informational tags are shown.
	lintian --display-info --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1
	lintian_status=$?
	grep -v '^running with root privileges' "$tmp/lintian" | sed 's/^/  lintian: /'
	check "package: lintian finds no error or warning" test "$lintian_status" = 0
fi
# The static programs, for machines with an older C library: no program
# interpreter, nothing loaded at start.
# A lock, since two runs of the suite on one build share the copy.
static=$build/static
exec 9>"$build/static.lock"
flock 9
cmake -S "$src" -B "$static" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release -DCLAUSE_STATIC=ON \
	-DCLAUSE_SIMD="$simd" -DBUILD_TESTING=OFF >/dev/null &&
	cmake --build "$static" -j"$(nproc)" >/dev/null &&
	(cd "$static" && cpack -G TGZ -B "$tmp/tgz" >/dev/null)
tgz=$(first "$tmp"/tgz/*.tar.gz)
check "cpack made the static archive" test -n "$tgz"
if [ -n "$tgz" ]; then
	check "static archive is named for its processor" \
		test "${tgz##*/}" = "clausefilters-$version-$cpu-static.tar.gz"
	mkdir "$tmp/static"
	tar -xzf "$tgz" -C "$tmp/static" --strip-components=1
	bin=$tmp/static/bin
	check "static: programs run" runs "$bin"
	for p in clauseflat clausewrap; do
		check "static: $p has no interpreter" \
			test -z "$(readelf -l "$bin/$p" | grep -i interpreter)"
		check "static: file says $p is static" \
			grep -q 'statically linked' <<<"$(file "$bin/$p")"
		check "static: $p.1 in the archive" test -s "$tmp/static/share/man/man1/$p.1.gz"
	done
	check "static: copyright in the archive" copyright "$tmp/static"
fi
summary package
