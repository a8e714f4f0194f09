#!/bin/bash
# The whole-set commands in build/QxTools under X: "新規" to a playable two-screen set (placed
# blocks, an added and renamed screen; qxstage check clean, qxplay clears the first screen),
# set properties written as exactly the changed keys, the middle screen of three deleted
# without holes, and a horizontal flip done twice leaving the screen as it was.
# Screenshots are left in OUT_DIR.
# Usage: set_e2e.sh BUILD_DIR OUT_DIR   (DISPLAY set, e.g. by scripts/with-xvfb.sh)
E2E_NAME=set_e2e
. "$(dirname "$0")/lib.sh"
build=$(cd "$build" && pwd)  # the script works from its scratch folder
no_window() { [ -z "$(window_named "$1")" ]; }
file_lacks() { ! grep -q -- "$2" "$1"; }
# answer TEXT: types into the input box that is up and presses Return.
answer() {
    wait_for "the input box" has_window '^QuarrixMapEditer$'
    type_into "$(window_named '^QuarrixMapEditer$')" "$1"
    xdotool key Return
    wait_for "the input box to close" no_window '^QuarrixMapEditer$'
}
shot() { import -window root -crop "${2:-640x453+0+0}" +repage "$out/$1.png"; }
# map_cell COL ROW: a left click on that cell of the map.
map_cell() { click "$win" $((8 + 16 * $1 + 4)) $((8 + 16 * $2 + 4)); }
keys() { focus_key "$win" "$@"; }
open_file() {
    click "$win" 518 329
    wait_for "the open-file dialog" has_window 'ファイルを開く'
    type_into "$(window_named 'ファイルを開く')" "$1"
    xdotool key Return
    wait_for "the caption to show $1" has_window "^$1\$"
}

cd "$work"
cp "$build/BASIC.DAT" "$work/BASIC.DAT"
start_editor "$build/QxTools"
click "$win" 300 200  # takes the keyboard; without a file the map ignores clicks

# --- 1. "新規" (Ctrl+Shift+N): a file name, a set name; the set opens with one empty screen.
set="$work/two.dat"
keys ctrl+shift+n
wait_for "the new-file dialog" has_window '^新規$'
type_into "$(window_named '^新規$')" "$set"
xdotool key Return
answer "E2E Set"
wait_for "the new set in the caption" has_window "^$set\$"
shot new-set
# Type 0 (48 x 16) at column 5, row 10, where the ball's first climb passes.
click "$win" $((496 + 10)) $((8 + 8))
map_cell 5 10
click "$win" 564 329
wait_for "the first screen saved" file_has "$set" '^001=005,010,00,'
# "追加": a screen "Temp" with two blocks of type 1, saved; then renamed (F2) to "Second".
click "$win" 521 354
answer "Temp"
click "$win" $((496 + 58)) $((8 + 8))
map_cell 8 6
map_cell 16 6
click "$win" 564 329
wait_for "the added screen saved" file_has "$set" '^\[Temp\]'
keys F2
answer "Second"
wait_for "the rename" file_has "$set" '^001=Second'
file_lacks "$set" '^\[Temp\]' || fail "the old section name stayed"
grep -q '^\[Second\]' "$set" || fail "no section [Second]"
shot two-screens
check=$("$build/qxstage" check "$set") || fail "qxstage check reports: $check"
[ -z "$check" ] || fail "qxstage check printed: $check"
printf '1 autoclick on\n' >"$work/play.txt"
play=$("$build/qxplay" "$set" --frames 600 --script "$work/play.txt")
# Fields: frame GameState CurScreen Score ...; 4 is ScreenCleared.
cleared=$(awk '$2 == 4 && $3 == 0 { print $1; exit }' <<<"$play")
[ -n "$cleared" ] || fail "the first screen never cleared"
second=$(awk -v c="$cleared" '$1 > c && $2 == 1 && $3 == 1 { print $1; exit }' <<<"$play")
[ -n "$second" ] || fail "the second screen never started"
echo "set_e2e: new set: screen 0 cleared at frame $cleared, screen 1 playing from frame $second"

# --- 2. Set properties (Ctrl+Shift+P) on a copy of BASIC.DAT: a block type's Points and
# image rectangle, and an item's weight; only those keys change.
props="$work/props.dat"
cp "$build/BASIC.DAT" "$props"
open_file "$props"
before=$("$build/qxstage" dump "$props")
keys ctrl+shift+p
wait_for "the set dialog" has_window '^セット設定$'
dlg=$(window_named '^セット設定$')
xdotool windowmove --sync "$dlg" 0 0
click "$dlg" 95 24                      # "ブロック"; type 0 is chosen
click "$dlg" 700 112; xdotool key ctrl+a; xdotool type "250"   # Points
# A drag on the sheet (zoom 2, grid 8) from sheet (96, 0) to (144, 16).
xdotool mousemove --window "$dlg" $((25 + 192 + 1)) $((330 + 1)) mousedown 1
xdotool mousemove --window "$dlg" $((25 + 250)) $((330 + 20))
xdotool mousemove --window "$dlg" $((25 + 288 - 2)) $((330 + 32 - 2)) mouseup 1
click "$dlg" 167 24                     # "アイテム"
click "$dlg" 60 81                      # item 2
click "$dlg" 700 112; xdotool key ctrl+a; xdotool type "20"    # its weight
# The check runs 150 ms after typing; the shot should show its outcome.
shot_settled root "$out/set-properties.png" 800x650+0+0
click "$dlg" 615 598                    # OK
wait_for "the dialog to close" no_window '^セット設定$'
after=$("$build/qxstage" dump "$props")
changed=$(diff "$build/BASIC.DAT" "$props" | grep '^[<>]' | tr -d '\r' || true)
want=$'< Info2=32,32,32,32,128,416,160,416,16\n< Info0=48,16,48,16,0,320,0,336,50,1,0,0\n> Info2=32,32,32,32,128,416,160,416,20\n> Info0=48,16,48,16,96,0,0,336,250,1,0,0'
[ "$(sort <<<"$changed")" = "$(sort <<<"$want")" ] || fail "set properties changed: $changed"
echo "set_e2e: set properties: the byte diff is these lines:"; echo "$changed"
echo "set_e2e: qxstage dump diff:"; diff <(echo "$before") <(echo "$after") || true

# --- 3. The middle screen of the first three ("Pyramid") deleted.
del="$work/del.dat"
cp "$build/BASIC.DAT" "$del"
open_file "$del"
click "$win" 540 404; xdotool key Escape; xdotool key Down   # the list shows screen 1
wait_for "screen 1" bash -c "true"
keys ctrl+shift+Delete
wait_for "the question" has_window '^QuarrixMapEditer$'
box=$(window_named '^QuarrixMapEditer$')
shot delete-question
click "$box" 122 62                     # "削除"
wait_for "the deletion" file_lacks "$del" '^\[Pyramid\]'
"$build/qxstage" dump "$del" >"$work/del.txt"
grep -q '^Stages: 0..12$' "$work/del.txt" || fail "the list does not end at 12"
for i in $(seq 0 12); do
    k=$(printf '%03d' "$i")
    grep -q "^$k=" <(sed -n '/^\[Screen\]/,/^\[/p' "$del") || fail "the list has a hole at $k"
done
grep -q '^013=' <(sed -n '/^\[Screen\]/,/^\[/p' "$del") && fail "entry 013 stayed"
# Every other byte: without the list and the deleted section, both files are the same.
strip() { tr -d '\r' <"$1" | sed '/^\[Screen\]/,/^$/d' | sed '/^\[Pyramid\]/,/^$/d'; }
[ "$(strip "$build/BASIC.DAT" | wc -l)" -gt 600 ] || fail "the comparison lost the file"
diff <(strip "$build/BASIC.DAT") <(strip "$del") >/dev/null || fail "other bytes changed"
grep -q '001 \[Checkers\]' "$work/del.txt" || fail "Checkers is not second"
# diff's status 1 (the files differ) is no failure here.
delta=$(diff "$build/BASIC.DAT" "$del" || true)
echo "set_e2e: delete: $(grep -c '^<' <<<"$delta") lines out, $(grep -c '^>' <<<"$delta") in"

# --- 4. Flip horizontally (Ctrl+Shift+H) on the shown screen (Checkers) and save; again, and
# the saved screen is as it was before, cell for cell.
screen() { "$build/qxstage" dump "$del" | sed -n '/^  001 \[Checkers\]/,/^  002 \[/p'; }
flip0=$(screen)
[ "$(wc -l <<<"$flip0")" -gt 10 ] || fail "no blocks in Checkers to flip"
keys ctrl+shift+h
click "$win" 564 329
wait_for "the flipped screen saved" bash -c "[ \"\$(\"$build/qxstage\" dump \"$del\" | md5sum)\" != \"$(md5sum <"$work/del.txt")\" ]"
flip1=$(screen)
shot flipped
[ "$flip1" != "$flip0" ] || fail "the flip changed nothing"
keys ctrl+shift+h
click "$win" 564 329
wait_for "the screen flipped back" bash -c "[ \"\$(\"$build/qxstage\" dump \"$del\" | md5sum)\" = \"$(md5sum <"$work/del.txt")\" ]"
[ "$(screen)" = "$flip0" ] || fail "two flips changed the screen"
delta=$(diff <(echo "$flip0") <(echo "$flip1") || true)
echo "set_e2e: flip: $(grep -c '^>' <<<"$delta") block lines differ after one flip, none after two"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "set_e2e: passed; screenshots in $out"
