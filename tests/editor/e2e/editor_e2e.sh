#!/bin/bash
# Opens a copy of BASIC.DAT in build/QxTools through the open-file dialog, paints and removes
# blocks with the mouse, saves, adds a screen and saves it, and checks the file each time.
# Screenshots of the editor and of the dialog are left in OUT_DIR for a look.
# Usage: editor_e2e.sh BUILD_DIR OUT_DIR   (DISPLAY set, e.g. by scripts/with-xvfb.sh)
E2E_NAME=editor_e2e
. "$(dirname "$0")/lib.sh"

stage="$work/basic.dat"
cp "$build/BASIC.DAT" "$stage"

"$build/QxTools" &
pid=$!
wait_for "the editor window" has_window '^Quarrix$'
win=$(window_named '^Quarrix$')
xdotool windowmove --sync "$win" 0 0

# "読込": the open-file dialog; the path is typed into its file-name field.
click "$win" 518 329
wait_for "the open-file dialog" has_window 'ファイルを開く'
dlg=$(window_named 'ファイルを開く')
shot_settled "$dlg" "$out/open-dialog.png"
type_into "$dlg" "$stage"
xdotool key Return
wait_for "the caption to show the file" has_window "^$stage\$"

# Palette: type 1 is the second 48 x 16 slot of the first row.
click "$win" $((496 + 60)) $((8 + 8))
# Two blocks in row 18 (columns 12 and 20), then the first one removed again.
click "$win" $((8 + 200)) $((8 + 300))
click "$win" $((8 + 328)) $((8 + 300))
click "$win" $((8 + 200)) $((8 + 300)) 3
# "保存"
click "$win" 564 329
wait_for "the saved screen" file_has "$stage" '^Count=41'
grep -q '^041=020,018,01,' "$stage" || fail "block 41 not saved as 020,018,01,"
dump=$("$build/qxstage" dump "$stage")
# Here-strings, not pipes: with pipefail an early "grep -q" would fail the writer.
grep -qF '[Warm-Up]: 41 blocks' <<<"$dump" || fail "qxstage reads no 41 blocks: $(grep -F Warm-Up <<<"$dump")"
grep -qF '041 at (320, 288) type 1' <<<"$dump" || fail "qxstage reads block 41 wrongly"
import -window root -crop 640x453+0+0 +repage "$out/editor-stage.png"

# "追加": a new screen named E2E, one block on it, saved.
click "$win" 520 354
wait_for "the input box" has_window '^QuarrixMapEditer$'
box=$(window_named '^QuarrixMapEditer$')
type_into "$box" "E2E"
xdotool key Return
wait_for "the input box to close" bash -c "! xdotool search --onlyvisible --name '^QuarrixMapEditer\$'"
click "$win" $((8 + 168)) $((8 + 168))
click "$win" 564 329
wait_for "the added screen" file_has "$stage" '^014=E2E'
dump=$("$build/qxstage" dump "$stage")
grep -qF '014 [E2E]: 1 block' <<<"$dump" || fail "qxstage reads the added screen wrongly"
grep -q '^Count=14' "$stage" || fail "the screen list count is not 14"
import -window root -crop 640x453+0+0 +repage "$out/editor-added.png"

# xdotool cannot ask the window to close (no window manager); the question on closing
# is covered by the window tests, so the program is simply ended here.
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "editor_e2e: passed; screenshots in $out"
