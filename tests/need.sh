# need TOOL PACKAGE [TOOL PACKAGE...]: ends the test at once with one line
# that names the first tool missing and its Debian package.
need() {
	while [ $# -ge 2 ]; do
		if ! command -v "$1" >/dev/null; then
			echo "missing tool: $1 (Debian package $2); ./build.sh test installs what the tests use"
			exit 1
		fi
		shift 2
	done
}
