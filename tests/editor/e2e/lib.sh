# The common start of the editor's end-to-end scripts, sourced after setting E2E_NAME, with
# the script's $2 (OUT_DIR) in out. Gives: work (a scratch folder removed at exit, as is the
# program whose id is in pid), fail, wait_for, window_named, has_window, file_has, click.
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
# click WINDOW X Y [BUTTON]: a move, then a press and release, at a point of the window.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    xdotool mousemove_relative 1 0 mousemove_relative -- -1 0
    xdotool click "${4:-1}"
}
