#!/bin/sh
# "登録" while a game is paused: the chosen file is stored at once and the dialog says it
# applies from the next game, the running game keeps its sheet, and the next game after
# the title plays the new file. The new file differs only in its all-black sheet, so its
# sprites show as black rectangles. Run under scripts/with-xvfb.sh; $1 is the build folder.
# Leaves build/e2e/config_in_game.png.
set -u
E2E_NAME=config_in_game
. "$(dirname "$0")/lib.sh"

cp "$build/Quarx" "$build/BASIC.DAT" "$tmp/" || fail "no game or BASIC.DAT in $build"
convert -size 192x512 xc:black "BMP3:$tmp/black.bmp" || fail "no picture tool"
sed -e 's/^Name=.*/Name=Black Set/' -e "s|^ImageFile=.*|ImageFile=$tmp/black.bmp|" "$build/BASIC.DAT" > "$tmp/black.dat"
printf '[Setting]\r\nFile=%s/BASIC.DAT\r\nSpeed=2\r\n' "$tmp" > "$tmp/Quarx.ini"

# black_in_field: pixels of pure black in the play field now.
black_in_field() {
    import -window root -crop "480x440+$((WX + 8))+$((WY + 8))" +repage "$tmp/field.png"
    convert "$tmp/field.png" txt:- | grep -c ' #000000 '
}
more_black() { [ "$(black_in_field)" -gt $((base + 500)) ]; }

start_game
eval "$(xdotool getwindowgeometry --shell "$main")"; WX=$X; WY=$Y
play
xdotool click 1
wait_for 10 caption_is "Quarrix[待機中]" || fail "a click did not pause"
base=$(black_in_field)

# Paused: CONFIG, the second row of the list with the mouse, "登録".
click_config
wait_for 30 has_window CONFIG || fail "CONFIG did not open while paused"
dlg=$(window_named CONFIG)
xdotool mousemove --window "$dlg" 196 154 click 1
wait_for 30 list_open || fail "the stage-file list did not open"
xdotool mousemove --window "$list" 100 33 click 1
wait_for 30 sh -c "! xwininfo -id $list 2>/dev/null | grep -q IsViewable" || fail "the stage-file list did not close"
xdotool mousemove --window "$dlg" 44 220 click 1
wait_for 30 grep -q "^File=$tmp/black.dat" "$tmp/Quarx.ini" || fail "登録 did not store the file: $(cat "$tmp/Quarx.ini")"
sleep 0.5  # let the paint land before the shot
import -window "$dlg" "$out/config_in_game.png" || fail "no screenshot"
# The note between the buttons: yellow text on the dialog's navy.
note=$(convert "$out/config_in_game.png" -crop 145x17+84+213 +repage txt:- | grep -c ' #[C-F].[C-F].[0-3]. ')
[ "$note" -gt 50 ] || fail "no note that the file applies from the next game ($note yellow pixels)"
xdotool mousemove --window "$dlg" 268 220 click 1
wait_for 30 no_window CONFIG || fail "閉じる did not close CONFIG"

# Resumed: the game goes on with its own sheet while the ball moves.
xdotool windowfocus --sync "$main"
click_field 240 400
wait_for 10 caption_is Quarrix || fail "a click did not resume"
wait_for 30 pointer_in_zone || fail "the pointer was not taken again"
import -window root -crop "480x440+$((WX + 8))+$((WY + 8))" +repage "$tmp/resumed0.png"
changed() {
    import -window root -crop "480x440+$((WX + 8))+$((WY + 8))" +repage "$tmp/resumed1.png"
    [ "$(compare -metric AE "$tmp/resumed0.png" "$tmp/resumed1.png" null: 2>&1)" != 0 ]
}
wait_for 30 changed || fail "nothing moves after resuming"
now=$(black_in_field)
[ "$now" -le $((base + 100)) ] || fail "the running game took the new file's sheet ($base -> $now black pixels)"

# Lose every ball (the bar kept at the far right), back to the title, and the next game
# plays the new file: its black sprites show.
for ball in 1 2 3; do
    xdotool mousemove 1279 1023
    if [ $ball -lt 3 ]; then
        wait_for 240 screen_is miss || fail "no miss screen (ball $ball)"
        xdotool click 1
        wait_for 10 screen_is play || fail "a click at the miss screen did not serve"
    else
        wait_for 240 screen_is gameover || fail "no game over screen"
    fi
done
xdotool click 1
wait_for 10 screen_is title || fail "no title after the game over"
play
wait_for 30 more_black || fail "the next game does not play the file chosen during the last one"
echo "config_in_game: ok"
