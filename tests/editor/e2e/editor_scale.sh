#!/bin/bash
# The editor at 3x on a 1920 x 1440 screen (the largest factor that fits): a press at the
# centre, the first and the last screen pixel of screen cell (c, r) places the block at
# column c, row r; Ctrl+1 goes back to 1x and is remembered in the editor's own settings.
# Usage: editor_scale.sh BUILD_DIR OUT_DIR   (under XVFB_SCREEN=1920x1440x24 with-xvfb.sh)
set -euo pipefail
E2E_NAME=editor_scale
. "$(dirname "$0")/lib.sh"
size_is() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
}
# press X Y [BUTTON]: a move to the screen pixel, then a press and release there.
press() {
    xdotool mousemove "$1" "$2"
    xdotool click "${3:-1}"
}
F=3
# at LX LY: a screen pixel of logical window pixel (LX, LY).
at() { echo $((F * $1 + 1)) $((F * $2 + 1)); }

# A portable copy of the program, so that its settings file is the test's own.
cp "$build/QxTools" "$build/Quarx.portable" "$work/"
stage="$work/basic.dat"
cp "$build/BASIC.DAT" "$stage"
"$work/QxTools" &
pid=$!
wait_for "the editor window" has_window '^Quarrix$'
win=$(window_named '^Quarrix$')
wait_for "the 3x window" size_is 1920 1359
xdotool windowmove --sync "$win" 0 0

press $(at 528 332)  # "読込"
wait_for "the open-file dialog" has_window 'ファイルを開く'
dlg=$(window_named 'ファイルを開く')
type_into "$dlg" "$stage"
xdotool key Return
wait_for "the caption to show the file" has_window "^$stage\$"

press $(at $((496 + 60)) $((8 + 8)))  # palette type 1
# Screen cells: cell (c, r) covers screen x 3 * (8 + 16c) .. 3 * (8 + 16c + 16) - 1.
cell_x() { echo $((F * (8 + 16 * $1) + $2)); }
cell_y() { echo $((F * (8 + 16 * $1) + $2)); }
press "$(cell_x 20 24)" "$(cell_y 18 24)"  # the centre of (20, 18)
press "$(cell_x 4 0)" "$(cell_y 18 0)"     # the first screen pixel of (4, 18)
press "$(cell_x 12 47)" "$(cell_y 18 47)"  # the last screen pixel of (12, 18)
import -window root -crop 1920x1359+0+0 +repage "$out/editor-3x.png"
press $(at 564 329)  # "保存"
wait_for "the saved screen" file_has "$stage" '^Count=43'
for b in 020,018 004,018 012,018; do
    grep -q "^04[123]=$b,01," "$stage" || fail "no block of type 1 at $b: $(grep '^04' "$stage" | tr '\n' ' ')"
done

xdotool key ctrl+1
wait_for "the 1x window" size_is 640 453
wait_for "the remembered factor" grep -q '^Scale=1' "$work/QxTools.ini"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "editor_scale: passed; screenshot in $out"
