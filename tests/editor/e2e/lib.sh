# The common start of the editor's end-to-end scripts, sourced with E2E_NAME set; $1 of
# the script is the build folder, $2 the folder for screenshots. Gives: build, out, work
# (a scratch folder removed at the end), pid (set it to the editor's), fail, wait_for,
# xsearch, window_named, has_window, file_has, click, caption_of, caption_is, take_focus, focus_key,
# type_into, open_in_editor, start_editor, and shot_settled (tests/e2e/shots.sh).
. "$(dirname "$0")/../../e2e/shots.sh"
set -Eeuo pipefail
# A command that fails ends the script; say which, since it is no check of the script's own.
trap 'echo "$E2E_NAME: line $LINENO: \"$BASH_COMMAND\" failed" >&2' ERR
build=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
pid=
# The editor still running at the end is ended; its status is not the script's.
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "$E2E_NAME: $*" >&2; exit 1; }
# wait_for DESCRIPTION COMMAND...: polls the command for up to 30 s.
wait_for() {
    local what=$1; shift
    for _ in $(seq 1 $((300 * ${QX_TIMEOUT_SCALE:-1}))); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for $what"
}
# xsearch ARGS...: the first window xdotool search finds. xdotool stops with an X error when
# a window of the display goes away while it lists them (a program starting or ending
# makes and drops windows); that is no answer, so the listing is taken again.
xsearch() {
    local ids
    for _ in $(seq 1 20); do
        if ids=$(xdotool search "$@" 2>"$work/xsearch.err"); then
            printf '%s\n' "$ids" | head -n 1
            return 0
        fi
        grep -q '^X Error' "$work/xsearch.err" || return 1
    done
    return 1
}
window_named() { xsearch --onlyvisible --name "$1"; }
has_window() { [ -n "$(window_named "$1")" ]; }
file_has() { grep -q -- "$2" "$1"; }
# click WINDOW X Y [BUTTON]: a move, then a press and release, at a point of the window.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    xdotool mousemove_relative 1 0 mousemove_relative -- -1 0
    xdotool click "${4:-1}"
}
caption_of() { xdotool getwindowname "$1" 2>/dev/null; }
caption_is() { [ "$(caption_of "$1")" = "$2" ]; }
# take_focus WINDOW: gives the window the keyboard (there is no window manager to do it)
# and waits until X says it holds it. Qt gives a new dialog the focus itself, a moment
# after it is mapped; keys sent before that go to the window that had it and are lost (a
# path typed into a file dialog lost its first characters and became a relative one).
take_focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    wait_for "the focus on window $1" bash -c "[ \"\$(xdotool getwindowfocus)\" = $1 ]"
}
# focus_key WINDOW KEYS...: keys to the window.
focus_key() {
    local w=$1; shift
    take_focus "$w"
    xdotool key "$@"
}
# type_into WINDOW TEXT: types into the window, a dialog that has just come up included.
type_into() {
    take_focus "$1"
    xdotool type --delay 20 "$2"
}
# open_in_editor WINDOW PATH: Ctrl+O, the path typed into the dialog, Enter.
open_in_editor() {
    focus_key "$1" ctrl+o
    wait_for "the open-file dialog" has_window 'ファイルを開く'
    local dlg
    dlg=$(window_named 'ファイルを開く')
    type_into "$dlg" "$2"
    xdotool key Return
    wait_for "the caption to show the file" caption_is "$1" "$2"
}
# start_editor PROGRAM [STAGE]: runs the editor, puts its window at 0,0 and opens STAGE
# when given; sets pid and win.
start_editor() {
    "$1" &
    pid=$!
    wait_for "the editor window" has_window '^Quarrix$'
    win=$(window_named '^Quarrix$')
    xdotool windowmove --sync "$win" 0 0
    if [ $# -ge 2 ]; then open_in_editor "$win" "$2"; fi
}
