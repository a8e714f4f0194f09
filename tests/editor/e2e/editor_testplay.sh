#!/bin/bash
# Test-play from the real editor: a block placed and not saved, F5, and the game plays the
# screen with that block while the stage file and Quarx.ini stay as they were; Esc ends the
# game, the editor runs on, and the temporary copy is gone. Prints the times measured.
# Usage: editor_testplay.sh BUILD_DIR OUT_DIR   (DISPLAY set, e.g. by scripts/with-xvfb.sh)
E2E_NAME=editor_testplay
. "$(dirname "$0")/lib.sh"

# The editor and the game side by side in a program folder of the test's own, so the
# game's Quarx.ini there is the one to watch.
cp "$build/QxTools" "$build/Quarx" "$build/BASIC.DAT" "$work/"
stage="$work/stage.dat"
cp "$build/BASIC.DAT" "$stage"
printf '[Setting]\r\nFile=%s\r\nSpeed=3\r\n[CLEAR]\r\nQuarx Basic=0\r\n' "$work/BASIC.DAT" >"$work/Quarx.ini"
touch -d '2024-01-02 03:04:05' "$work/Quarx.ini"
ini_state() { echo "$(md5sum <"$work/Quarx.ini") $(stat -c %Y "$work/Quarx.ini")"; }
ini_before=$(ini_state)
copies() { find "$work" -maxdepth 1 -name '.quarx-test-*' | wc -l; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
crop() { import -window root -crop "48x16+$1+$2" +repage "$3"; }

start_editor "$work/QxTools" "$stage"

# Palette type 1 (48 x 16), one block at column 20, row 18 (field 320, 288), not saved.
click "$win" $((496 + 60)) $((8 + 8))
click "$win" $((8 + 328)) $((8 + 296))
wait_for "the caption's *" caption_is "$win" "$stage *"
# The pointer leaves the map: the cursor block drawn over the placed one goes, and the
# placed block is what remains.
crop $((8 + 320)) $((8 + 288)) "$work/with-cursor.png"
xdotool mousemove --window "$win" 560 200
cursor_gone() {
    crop $((8 + 320)) $((8 + 288)) "$work/expected.png"
    [ "$(compare -metric AE "$work/with-cursor.png" "$work/expected.png" null: 2>&1)" != 0 ]
}
wait_for "the cursor block to leave the map" cursor_gone
import -window root -crop 640x453+0+0 +repage "$out/testplay-editor.png"

t0=$(now_ms)
focus_key "$win" F5
game_pid() { pgrep -P "$pid" -x Quarx; }
wait_for "the game to start" game_pid
gpid=$(game_pid)
game_window() { xsearch --onlyvisible --pid "$gpid" --name '^Quarrix'; }
wait_for "the game window" game_window
gwin=$(game_window)
echo "measure: F5 to the game window: $(($(now_ms) - t0)) ms"
[ "$(copies)" = 1 ] || fail "expected one temporary copy, found $(copies)"
cmp -s "$stage" "$build/BASIC.DAT" || fail "the stage file changed on F5"
[ "$(ini_state)" = "$ini_before" ] || fail "Quarx.ini changed when the game started"

# The starting click: the game reveals the shown screen and takes the pointer.
xdotool windowmove --sync "$gwin" 700 0
eval "$(xdotool getwindowgeometry --shell "$gwin")"
GX=$X; GY=$Y
xdotool mousemove $((GX + 8 + 240)) $((GY + 8 + 400)) click 1
pointer_taken() {
    xdotool mousemove 0 0
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" -ne 0 ]
}
wait_for "the game to take the pointer after the reveal" pointer_taken
crop $((GX + 8 + 320)) $((GY + 8 + 288)) "$work/played.png"
import -window root -crop 640x453+$GX+$GY +repage "$out/testplay-game.png"
diff=$(compare -metric AE "$work/expected.png" "$work/played.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the game's field differs from the editor's block at its place ($diff pixels)"
# Something is there: the block's pixels are not the field's floor around it.
floor=$(compare -metric AE "$work/played.png" \
    <(import -window root -crop "48x16+$((GX + 8 + 320))+$((GY + 8 + 256))" +repage png:-) null: 2>&1 || true)
[ "$floor" != 0 ] || fail "the block's place looks like the empty floor above it"

# Esc ends the game; the editor runs on and the copy goes.
t0=$(now_ms)
xdotool key Escape
wait_for "the game to end" bash -c "! kill -0 $gpid 2>/dev/null"
wait_for "the temporary copy to go" bash -c "[ \$(find '$work' -maxdepth 1 -name '.quarx-test-*' | wc -l) = 0 ]"
echo "measure: Esc to the game's end and the copy removed: $(($(now_ms) - t0)) ms"
kill -0 "$pid" 2>/dev/null || fail "the editor ended with the game"
has_window '^'"$stage"' \*$' || fail "the editor's window is gone"
cmp -s "$stage" "$build/BASIC.DAT" || fail "the stage file changed"
[ "$(ini_state)" = "$ini_before" ] || fail "Quarx.ini changed: $(cat "$work/Quarx.ini")"

# No game beside the editor: F5 says so and starts nothing.
rm "$work/Quarx"
focus_key "$win" F5
wait_for "the message box" has_window '^QuarrixMapEditer$'
import -window root -crop 640x453+0+0 +repage "$out/testplay-nogame.png"
xdotool key Return
[ "$(copies)" = 0 ] || fail "a copy was left after the refusal"
echo "editor_testplay: passed; screenshots in $out"
