#!/bin/bash
# Undo and redo in the real editor: three blocks placed, Ctrl+Z twice, Ctrl+Y once, Ctrl+S;
# the file holds exactly the two left, and the caption's "*" follows the saved state. Then
# a drag across five cells: five blocks, taken back by one Ctrl+Z.
# Usage: editor_undo.sh BUILD_DIR OUT_DIR   (DISPLAY set, e.g. by scripts/with-xvfb.sh)
E2E_NAME=editor_undo
. "$(dirname "$0")/lib.sh"

stage="$work/stage.dat"
cp "$build/BASIC.DAT" "$stage"
# dump_has TEXT: a line of the first screen's part of "qxstage dump" holds TEXT.
warm_up() { "$build/qxstage" dump "$stage" | sed -n '/\[Warm-Up\]/,/^  001 \[/p'; }
dump_has() { grep -qF -- "$1" <<<"$(warm_up)"; }
# A failed check shows the screen as saved.
fail_dump() { fail "$1; the first screen as saved: $(warm_up | grep -v '^ *0[0-3][0-9] at')"; }

start_editor "$build/QxTools" "$stage"

# Palette type 1 (48 x 16), then three blocks in the free rows 16 and 18 of "Warm-Up".
click "$win" $((496 + 60)) $((8 + 8))
click "$win" $((8 + 200)) $((8 + 300))
wait_for "the caption's *" caption_is "$win" "$stage *"
click "$win" $((8 + 328)) $((8 + 300))
click "$win" $((8 + 200)) $((8 + 268))
import -window root -crop 640x453+0+0 +repage "$out/undo-three-placed.png"
focus_key "$win" ctrl+z ctrl+z
focus_key "$win" ctrl+y
# The keys are handled in order; the screen stays changed throughout.
wait_for "the caption's * after undo and redo" caption_is "$win" "$stage *"
focus_key "$win" ctrl+s
wait_for "the caption without *" caption_is "$win" "$stage"
dump_has '[Warm-Up]: 42 blocks' || fail_dump "not 42 blocks after the save"
dump_has '041 at (192, 288) type 1' || fail_dump "block 41 is not the first placed"
dump_has '042 at (320, 288) type 1' || fail_dump "block 42 is not the second placed"
dump_has '043 at' && fail_dump "a third block was saved"
import -window root -crop 640x453+0+0 +repage "$out/undo-saved.png"

# Across the save: one undo makes the screen changed again, the redo makes it clean.
focus_key "$win" ctrl+z
wait_for "the * after undoing the save" caption_is "$win" "$stage *"
focus_key "$win" ctrl+shift+z
wait_for "no * back at the saved state" caption_is "$win" "$stage"

# A left drag down column 22 from row 10 to row 14: five new cells, five blocks.
x=$((8 + 360))
xdotool mousemove --window "$win" "$x" $((8 + 168))
xdotool mousemove_relative 1 0 mousemove_relative -- -1 0
xdotool mousedown 1
for row in 11 12 13 14; do xdotool mousemove --window "$win" "$x" $((8 + 16 * row + 8)); done
xdotool mouseup 1
wait_for "the caption's * after the drag" caption_is "$win" "$stage *"
import -window root -crop 640x453+0+0 +repage "$out/undo-drag.png"
focus_key "$win" ctrl+s
wait_for "the saved drag" file_has "$stage" '^Count=47'
for row in 10 11 12 13 14; do
    dump_has "at (352, $((16 * row))) type 1" || fail_dump "no block of the drag in row $row"
done
focus_key "$win" ctrl+z
wait_for "the * after undoing the drag" caption_is "$win" "$stage *"
focus_key "$win" ctrl+s
wait_for "the drag undone in the file" file_has "$stage" '^Count=42'
dump_has '[Warm-Up]: 42 blocks' || fail "one Ctrl+Z did not take back the whole drag"
echo "editor_undo: 3 placed, 2 undone, 1 redone: 42 blocks saved; a 5-cell drag: 47 saved, one undo: 42"
echo "editor_undo: passed; screenshots in $out"
