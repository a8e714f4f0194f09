#!/bin/sh
# The game's window end to end: the title at start, the settings file, a click that starts
# play and confines the pointer, a click that pauses, Space that resumes, misses up to the
# game over, and Esc that ends the program. Prints the figures measured on the way (CPU
# while paused and while playing, the reveal after the starting click).
# Run under scripts/with-xvfb.sh; $1 is the build folder. Screenshots land in build/e2e/.
set -u
E2E_NAME=game_window
. "$(dirname "$0")/lib.sh"

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    limit=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.05
    done
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
ticks_per_s=$(getconf CLK_TCK)

shot() { import -window root -crop "640x453+$WX+$WY" +repage "$1"; }
# count FILE X Y W H RRGGBB: pixels of exactly that colour in a play-field rectangle.
count() {
    convert "$1" -crop "${4}x${5}+$(($2 + 8))+$(($3 + 8))" +repage txt:- | grep -c " #$6 "
}
# The message screens by their texts: blue 0000FF "Click Screen!!" (title, y 128..192),
# "Miss!!" 96 pt (miss, down to y 250) or 48 pt (game over, y 48..112).
screen_is() {
    shot "$tmp/probe.png"
    top=$(count "$tmp/probe.png" 0 40 480 72 0000FF)
    mid=$(count "$tmp/probe.png" 0 128 480 64 0000FF)
    low=$(count "$tmp/probe.png" 0 200 480 50 0000FF)
    case $1 in
        title) [ "$mid" -gt 1000 ] && [ "$top" -lt 50 ] && [ "$low" -lt 50 ] ;;
        miss) [ "$low" -gt 500 ] && [ "$top" -lt 50 ] ;;
        gameover) [ "$top" -gt 500 ] ;;
        play) [ "$top" -lt 50 ] && [ "$mid" -lt 50 ] && [ "$low" -lt 50 ] ;;
    esac
}
caption_is() { [ "$(xdotool getwindowname "$win" 2>/dev/null)" = "$1" ]; }
pointer_at() {
    xdotool mousemove "$1" "$2"
    eval "$(xdotool getmouselocation --shell)"
    PX=$X; PY=$Y
}
# The pointer cannot leave client x 32..473, y 360..439 of the field.
pointer_confined() {
    for p in "0 0" "1279 1023" "0 1023" "1279 0"; do
        pointer_at $p
        fx=$((PX - WX - 8)); fy=$((PY - WY - 8))
        { [ $fx -ge 32 ] && [ $fx -le 473 ] && [ $fy -ge 360 ] && [ $fy -le 439 ]; } || return 1
    done
}
pointer_free() { pointer_at 1000 900; [ "$PX" = 1000 ] && [ "$PY" = 900 ]; }
pointer_in_zone() { pointer_at 0 0; [ "$PX" -ne 0 ]; }
running() { kill -0 "$pid" 2>/dev/null; }

# The marker keeps the copy portable: Quarx.ini is written beside it, as checked below.
cp "$build/Quarx" "$build/BASIC.DAT" "$build/Quarx.portable" "$tmp/" || fail "no game, BASIC.DAT or marker in $build"
cd "$tmp" || exit 1
start_game
win=$main
eval "$(xdotool getwindowgeometry --shell "$win")"
WX=$X; WY=$Y
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 453 ] || fail "window is ${WIDTH}x$HEIGHT"
xdotool windowfocus --sync "$win"

# First display: the title without a click, caption "Quarrix", the pointer free.
wait_for 30 screen_is title || fail "no title at start"
cp "$tmp/probe.png" "$out/game_title.png"
caption_is Quarrix || fail "caption at start is '$(xdotool getwindowname "$win")'"
pointer_free || fail "pointer not free at the title"
grep -q "^File=$tmp/BASIC.DAT" Quarx.ini && grep -q '^Speed=2' Quarx.ini ||
    fail "Quarx.ini: $(cat Quarx.ini)"

# A click starts play: the field is revealed, then the pointer is confined.
t0=$(now_ms)
xdotool mousemove $((WX + 8 + 240)) $((WY + 8 + 400)) click 1
wait_for 30 pointer_in_zone || fail "the pointer was not captured after the starting click"
echo "measure: click to end of reveal (pointer captured): $(( $(now_ms) - t0 )) ms (upper bound)"
pointer_confined || fail "the pointer left the bar zone ($PX,$PY)"
caption_is Quarrix || fail "caption in play is '$(xdotool getwindowname "$win")'"
wait_for 10 screen_is play || fail "the title did not give way to the field"

# A click pauses (at once, while the first ball is still up): standby caption, the
# pointer free, nothing moves.
xdotool click 1
wait_for 10 caption_is "Quarrix[待機中]" || fail "no standby caption after the pausing click"
pointer_free || fail "pointer still confined while paused"
shot "$tmp/pause1.png"
c0=$(cpu_ticks); t0=$(now_ms)
while [ $(( $(now_ms) - t0 )) -lt 5000 ]; do sleep 0.25; done
c1=$(cpu_ticks)
shot "$tmp/pause2.png"
paused_ms=$(( (c1 - c0) * 1000 / ticks_per_s ))
echo "measure: CPU while paused: $paused_ms ms in 5 s"
[ "$paused_ms" -le 50 ] || fail "paused game used $paused_ms ms of CPU in 5 s"
diff=$(compare -metric AE "$tmp/pause1.png" "$tmp/pause2.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the field changed while paused ($diff pixels)"

# Space released resumes: caption back, pointer confined again, the field moves.
xdotool key space
wait_for 10 caption_is Quarrix || fail "Space did not resume"
pointer_confined || fail "pointer not confined after resuming"
c0=$(cpu_ticks); t0=$(now_ms)
while [ $(( $(now_ms) - t0 )) -lt 2000 ]; do sleep 0.1; done
c1=$(cpu_ticks)
if screen_is play; then
    echo "measure: CPU while playing: $(( (c1 - c0) * 1000 / ticks_per_s )) ms in 2 s"
    cp "$tmp/probe.png" "$out/game_play.png"
else
    echo "measure: CPU while playing: not measured, the ball was lost within 2 s"
fi

# Hidden from outside and shown again: the window lost activation, so the game is paused
# and the pointer is free, never trapped in a window that is not in front.
xdotool windowunmap --sync "$win"
xdotool windowmap --sync "$win"
wait_for 10 caption_is "Quarrix[待機中]" || fail "hiding the window did not pause"
pointer_free || fail "pointer still confined after the window was hidden"
xdotool windowfocus --sync "$win"
xdotool key Return
wait_for 10 caption_is Quarrix || fail "Enter did not resume"
pointer_confined || fail "pointer not confined after resuming with Enter"

# Keep the bar at the far right: the served ball is lost, three times.
lost=0
while [ $lost -lt 3 ]; do
    xdotool mousemove 1279 1023
    lost=$((lost + 1))
    if [ $lost -lt 3 ]; then
        wait_for 240 screen_is miss || fail "no miss screen (ball $lost)"
        [ $lost = 1 ] && cp "$tmp/probe.png" "$out/game_miss.png"
        pointer_confined || fail "pointer not confined at the miss screen"
        xdotool click 1
        wait_for 10 screen_is play || fail "a click at the miss screen did not serve"
    else
        wait_for 240 screen_is gameover || fail "no game over screen"
        cp "$tmp/probe.png" "$out/game_over.png"
    fi
done

# After the game over a click brings the title back, the pointer still captured.
xdotool click 1
wait_for 10 screen_is title || fail "no title after the game over"
pointer_confined || fail "pointer not confined at the title after a game"

# Esc closes in every state, and the program ends with its window.
xdotool key Escape
wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end after Esc"
wait "$pid"; rc=$?
pid=""
[ $rc = 0 ] || fail "exit status $rc"

# Esc during play ends the frame loop and the program at once.
start_game
win=$main
xdotool windowfocus --sync "$win"
wait_for 30 screen_is title || fail "no title at the second start"
xdotool mousemove $((WX + 8 + 240)) $((WY + 8 + 400)) click 1
wait_for 30 pointer_in_zone || fail "the second game did not capture the pointer"
t0=$(now_ms)
xdotool key Escape
wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "the program did not end after Esc in play"
echo "measure: Esc in play to the end of the program: $(( $(now_ms) - t0 )) ms"
wait "$pid"; rc=$?
pid=""
[ $rc = 0 ] || fail "exit status $rc after Esc in play"
echo "game_window: ok"
