#!/bin/sh
# The game's window at 2x, 1x and full screen on a 1920 x 1200 screen: the size it opens
# at, the confined pointer at the four corners of the doubled bar zone, the bar at both
# walls, the 2x picture against the 1x picture doubled with nearest-neighbour pixels,
# F11 there and back, the choices in Quarx.ini; then the same under QT_SCALE_FACTOR=2 with
# the factor forced to 1.
# Run under XVFB_SCREEN=1920x1200x24 scripts/with-xvfb.sh; $1 is the build folder.
set -u
E2E_NAME=game_scale
. "$(dirname "$0")/lib.sh"

geometry() { eval "$(xdotool getwindowgeometry --shell "$main")"; WX=$X; WY=$Y; WW=$WIDTH; WH=$HEIGHT; }
size_is() { geometry; [ "$WW" = "$1" ] && [ "$WH" = "$2" ]; }
caption_is() { [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$1" ]; }
shot() { import -window root -crop "${WW}x$WH+$WX+$WY" +repage "$1"; }
# crop FILE X Y W H: a part of a screenshot as text, one line per pixel.
crop() { convert "$1" -crop "${4}x${5}+$2+$3" +repage txt:- | tail -n +2; }
pointer_at() {
    xdotool mousemove "$1" "$2"
    eval "$(xdotool getmouselocation --shell)"
    PX=$X; PY=$Y
}
# zone_corners F OX OY: the pointer, moved to the screen's corners, stays on the corners of
# the bar zone (field x 32..473, y 360..439) at factor F with the window's content at OX, OY.
zone_corners() {
    x0=$(($2 + $1 * 40)); x1=$(($2 + $1 * 482 - 1))
    y0=$(($3 + $1 * 368)); y1=$(($3 + $1 * 448 - 1))
    for c in "0 0 $x0 $y0" "1919 0 $x1 $y0" "0 1199 $x0 $y1" "1919 1199 $x1 $y1"; do
        set -- $c
        pointer_at "$1" "$2"
        dx=$((PX - $3)); dy=$((PY - $4))
        [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] ||
            { echo "corner $1,$2: pointer at $PX,$PY, expected $3,$4" >&2; return 1; }
    done
}
captured() { pointer_at 0 0; [ "$PX" -ne 0 ]; }
released() { pointer_at 1900 20; [ "$PX" = 1900 ]; }
ini_has() { tr -d "\r" <"$tmp/Quarx.ini" | grep -qx "$1"; }
blue_title() {  # the title's blue text is on screen at factor F, content at OX, OY
    shot "$tmp/probe.png"
    n=$(convert "$tmp/probe.png" -crop "$((480 * $1))x$((64 * $1))+$(($2 + 8 * $1))+$(($3 + 136 * $1))" +repage txt:- |
        grep -c " #0000FF ")
    [ "$n" -gt $((1000 * $1 * $1)) ]
}
# miss_shown F OX OY: the miss screen's blue "Miss!!" (field y 200..249) is on screen at
# factor F, content at OX, OY. While the bar is held at a wall or a corner the ball may be
# lost, sooner the busier the machine; the steps below then serve the next one.
miss_shown() {
    shot "$tmp/probe.png"
    n=$(convert "$tmp/probe.png" -crop "$((480 * $1))x$((50 * $1))+$(($2 + 8 * $1))+$(($3 + 200 * $1))" +repage txt:- |
        grep -c " #0000FF ")
    [ "$n" -gt $((500 * $1 * $1)) ]
}
no_miss() { ! miss_shown "$@"; }

cp "$build/Quarx" "$build/BASIC.DAT" "$build/Quarx.portable" "$tmp/" || fail "no game, BASIC.DAT or marker in $build"
cd "$tmp" || exit 1

# start_at_2x NAME WHEN: starts the game, expects 1280 x 906 and the title, keeps a shot.
start_at_2x() {
    start_game
    wait_for 30 size_is 1280 906 || fail "$2 the window is ${WW}x$WH, not 1280x906"
    xdotool windowfocus --sync "$main"
    wait_for 30 blue_title 2 0 0 || fail "$2 no title at 2x"
    shot "$tmp/$1.png"
    cp "$tmp/$1.png" "$out/scale_$1_title.png"
}

# No choice remembered: the largest factor that fits, 2x (3x would be 1920 x 1359).
start_at_2x two "at the first start"

# Ctrl+1: 1x, remembered; the same title, so the 2x picture is the 1x one doubled.
xdotool key ctrl+1
wait_for 10 size_is 640 453 || fail "Ctrl+1 gave ${WW}x$WH"
wait_for 10 blue_title 1 0 0 || fail "no title at 1x"
shot "$tmp/one.png"
cp "$tmp/one.png" "$out/scale_1x_title.png"
convert "$tmp/one.png" -filter point -resize 200% "$tmp/one-doubled.png"
diff=$(compare -metric AE "$tmp/one-doubled.png" "$tmp/two.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the 2x window differs from the 1x one doubled in $diff pixels"
echo "measure: 2x screenshot against 1x doubled (nearest neighbour): $diff pixels differ"
wait_for 10 ini_has "Scale=1" || fail "Quarx.ini: $(cat Quarx.ini)"
xdotool key ctrl+plus
wait_for 10 size_is 1280 906 || fail "Ctrl++ gave ${WW}x$WH"
wait_for 10 ini_has "Scale=2" || fail "Quarx.ini after Ctrl++: $(cat Quarx.ini)"
# Ctrl+3 does not fit and changes nothing: Ctrl+- after it goes from 2x down to 1x (from 3x
# it would give 2x). Each step is waited for; the file already said Scale=2 before them.
xdotool key ctrl+3 ctrl+minus
wait_for 10 size_is 640 453 || fail "Ctrl+3 that does not fit, then Ctrl+-, gave ${WW}x$WH"
wait_for 10 ini_has "Scale=1" || fail "Quarx.ini after Ctrl+-: $(cat Quarx.ini)"
xdotool key ctrl+2
wait_for 10 size_is 1280 906 || fail "Ctrl+2 gave ${WW}x$WH"
wait_for 10 ini_has "Scale=2" || fail "Quarx.ini after Ctrl+2: $(cat Quarx.ini)"

# The starting click confines the pointer to the doubled bar zone.
xdotool mousemove $((WX + 2 * 248)) $((WY + 2 * 400)) click 1
wait_for 30 captured || fail "the pointer was not captured at 2x"
zone_corners 2 "$WX" "$WY" || fail "the confined pointer is off the doubled bar zone"

# The bar at both walls: the bottom rows beside each wall change when it arrives there.
pointer_at 960 600
shot "$tmp/middle.png"
wall_changed() {  # wall_changed FIELD_X: field x..x+7, y 436..439 differ from the middle shot
    if miss_shown 2 0 0; then
        xdotool click 1  # serves; the bar comes at the pointer in the first frame
        wait_for 10 no_miss 2 0 0 || fail "a click at the miss screen did not serve"
    fi
    shot "$tmp/wall.png"
    [ "$(crop "$tmp/wall.png" $((2 * (8 + $1))) $((2 * 444)) 16 8)" != \
      "$(crop "$tmp/middle.png" $((2 * (8 + $1))) $((2 * 444)) 16 8)" ]
}
xdotool mousemove 0 1199
wait_for 30 wall_changed 32 || { cp "$tmp/wall.png" "$tmp/middle.png" "$out/"; fail "the bar did not reach the left wall"; }
xdotool mousemove 1919 1199
wait_for 30 wall_changed 440 || fail "the bar did not reach the right wall"
cp "$tmp/wall.png" "$out/scale_2x_play.png"

# A size key while playing pauses as a click does: the pointer is let go at once.
xdotool key F11
wait_for 10 caption_is "Quarrix[待機中]" || fail "F11 in play did not pause"
wait_for 10 released || fail "the pointer is still held after F11"
wait_for 10 size_is 1920 1200 || fail "full screen is ${WW}x$WH"
wait_for 10 ini_has "FullScreen=-1" || fail "Quarx.ini in full screen: $(cat Quarx.ini)"
# board FILE X Y OUT: the logo and score board at 2x from X, Y of a shot, with the rows of the
# score and the bars left (board y 32 and 144, 24 high) blacked out: the ball may break a
# block or be lost while the walls are tried, and those rows change with the play.
board() {
    convert "$1" -crop "274x906+$2+$3" +repage -fill black \
        -draw "rectangle 0,$((2 * (104 + 32))) 273,$((2 * (104 + 32 + 24) - 1))" \
        -draw "rectangle 0,$((2 * (104 + 144))) 273,$((2 * (104 + 144 + 24) - 1))" "$4"
}
# Centred at 2x with black around: (1920 - 1280) / 2, (1200 - 906) / 2. The new size is
# painted after it is taken: wait for the picture. Sets left, top (pixels not black in the
# bands) and diff (pixels of the board and logo that differ from the 2x window).
OX=320; OY=147
full_drawn() {
    shot "$tmp/full.png"
    left=$(convert "$tmp/full.png" -crop 320x1200+0+0 +repage txt:- | grep -vc " #000000 ")
    top=$(convert "$tmp/full.png" -crop 1920x147+0+0 +repage txt:- | grep -vc " #000000 ")
    board "$tmp/two.png" 992 0 "$tmp/board-two.png"
    board "$tmp/full.png" $((OX + 992)) "$OY" "$tmp/board-full.png"
    diff=$(compare -metric AE "$tmp/board-two.png" "$tmp/board-full.png" null: 2>&1)
    [ "$left" = 1 ] && [ "$top" = 1 ] && [ "$diff" = 0 ]
}
wait_for 10 full_drawn ||
    fail "full screen: left band $((left - 1)), top band $((top - 1)) pixels not black; board and logo differ from 2x in $diff pixels (score and bar rows left out)"
cp "$tmp/full.png" "$out/scale_fullscreen.png"
# Resuming with Space confines the pointer to the zone of the centred field. Paused, the
# picture stands still and tells whether the ball was lost before F11: then the first Space
# serves the next ball into the paused game.
if miss_shown 2 $OX $OY; then
    echo "measure: the ball was lost before F11"
    xdotool key space
    wait_for 10 no_miss 2 $OX $OY || fail "Space at the miss screen did not serve in full screen"
    caption_is "Quarrix[待機中]" || fail "the serve after F11 did not stay paused"
fi
xdotool key space
wait_for 10 caption_is Quarrix || fail "Space did not resume in full screen"
wait_for 10 captured || fail "the pointer was not captured in full screen"
zone_corners 2 $OX $OY || fail "the confined pointer is off the bar zone in full screen"
xdotool key F11
wait_for 10 size_is 1280 906 || fail "F11 again gave ${WW}x$WH, not the 2x window"
wait_for 10 ini_has "FullScreen=0" || fail "Quarx.ini after full screen: $(cat Quarx.ini)"
wait_for 10 released || fail "the pointer is held after leaving full screen"
xdotool key Escape
wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end after Esc"
pid=""

# QT_SCALE_FACTOR=2 with the factor forced to 1: Qt doubles, the pointer still maps.
printf '[Display]\r\nScale=1\r\nFullScreen=0\r\n' >>Quarx.ini
export QT_SCALE_FACTOR=2
start_at_2x qt2 "under QT_SCALE_FACTOR=2"
diff=$(compare -metric AE "$tmp/two.png[274x906+992+0]" "$tmp/qt2.png[274x906+992+0]" null: 2>&1)
[ "$diff" = 0 ] || fail "under QT_SCALE_FACTOR=2 the board differs from the 2x one in $diff pixels"
xdotool mousemove $((WX + 2 * 248)) $((WY + 2 * 400)) click 1
wait_for 30 captured || fail "the pointer was not captured under QT_SCALE_FACTOR=2"
zone_corners 2 "$WX" "$WY" || fail "under QT_SCALE_FACTOR=2 the confined pointer is off the bar zone"
xdotool key Escape
wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end after Esc"
pid=""
echo "game_scale: ok"
