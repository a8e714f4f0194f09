# The common start of the editor's end-to-end scripts (bash), sourced after setting E2E_NAME;
# $1 is the build folder, $2 the folder for screenshots. Gives: build, out, work (a folder
# of the test's own), pid (killed at the end), fail, wait_for, window_named, has_window,
# file_has.
build=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "$E2E_NAME: $*" >&2; exit 1; }
# wait_for DESCRIPTION COMMAND...: polls the command for up to 30 s.
wait_for() {
    local what=$1; shift
    for _ in $(seq 1 300); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for $what"
}
window_named() { xdotool search --onlyvisible --name "$1" | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
file_has() { grep -q -- "$2" "$1"; }
