#!/bin/sh
# The game's window end to end: the title at start, the settings file, a click that starts
# play and confines the pointer, a click that pauses, Space that resumes, misses up to the
# game over, and Esc that ends the program. Prints the figures measured on the way (CPU
# while paused and while playing, the reveal after the starting click).
# Run under scripts/with-xvfb.sh; $1 is the build folder. Screenshots land in build/e2e/.
set -u
E2E_NAME=game_window
. "$(dirname "$0")/lib.sh"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
ticks_per_s=$(getconf CLK_TCK)

# The pointer cannot leave client x 32..473, y 360..439 of the field.
pointer_confined() {
    for p in "0 0" "1279 1023" "0 1023" "1279 0"; do
        pointer_at $p
        fx=$((PX - WX - 8)); fy=$((PY - WY - 8))
        { [ $fx -ge 32 ] && [ $fx -le 473 ] && [ $fy -ge 360 ] && [ $fy -le 439 ]; } || return 1
    done
}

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
# A click pauses (at once, while the first ball is still up): standby caption, the
# pointer free, nothing moves. The game is held (SIGSTOP) from the capture to the pausing
# click, so the ball, served just now, cannot be lost meanwhile however slow the machine:
# the confinement is the X server's, and the moves and the click wait in the game's queue.
# The field is checked once paused (its last frame is shown then).
kill -STOP "$pid"
echo "measure: click to end of reveal (pointer captured): $(( $(now_ms) - t0 )) ms (upper bound)"
pointer_confined || fail "the pointer left the bar zone ($PX,$PY)"
caption_is Quarrix || fail "caption in play is '$(xdotool getwindowname "$win")'"
xdotool click 1
kill -CONT "$pid"
wait_for 10 caption_is "Quarrix[待機中]" || fail "no standby caption after the pausing click"
wait_for 10 screen_is play || fail "the title did not give way to the field"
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

# Space released resumes: caption back, pointer confined again.
xdotool key space
wait_for 10 caption_is Quarrix || fail "Space did not resume"
pointer_confined || fail "pointer not confined after resuming"

# Hidden from outside and shown again: the window lost activation, so the game is paused
# and the pointer is free, never trapped in a window that is not in front.
xdotool windowunmap --sync "$win"
xdotool windowmap --sync "$win"
wait_for 10 caption_is "Quarrix[待機中]" || fail "hiding the window did not pause"
pointer_free || fail "pointer still confined after the window was hidden"
# Paused, nothing moves, so the screen tells the state for certain. On a slow machine the
# ball may still have been lost before the window went: then the Enter serves the next ball
# into the paused game, and Enter resumes it.
xdotool windowfocus --sync "$win"
if screen_is miss; then
    echo "measure: the ball was lost before the window was hidden"
    xdotool key Return
    wait_for 10 screen_is play || fail "Enter at the miss screen did not serve"
    caption_is "Quarrix[待機中]" || fail "the serve after hiding did not stay paused"
fi
xdotool key Return
wait_for 10 caption_is Quarrix || fail "Enter did not resume"
pointer_confined || fail "pointer not confined after resuming with Enter"
c0=$(cpu_ticks); t0=$(now_ms)
while [ $(( $(now_ms) - t0 )) -lt 2000 ]; do sleep 0.1; done
c1=$(cpu_ticks)
if screen_is play; then
    echo "measure: CPU while playing: $(( (c1 - c0) * 1000 / ticks_per_s )) ms in 2 s"
    cp "$tmp/probe.png" "$out/game_play.png"
else
    echo "measure: CPU while playing: not measured, the ball was lost within 2 s"
fi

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

# After the game over a click brings the title back with the pointer free, as at
# start-up: CONFIG on the score board can be reached, and a click on the field starts the
# next game and takes the pointer again.
xdotool click 1
wait_for 10 screen_is title || fail "no title after the game over"
caption_is Quarrix || fail "caption at the title after a game is '$(xdotool getwindowname "$win")'"
wait_for 10 pointer_free || fail "pointer still confined at the title after a game"
click_config
wait_for 30 has_window CONFIG ||
    fail "CONFIG cannot be reached at the title after a game"
# The dialog's own focus comes a moment after it shows; keys before it would be lost.
xdotool windowfocus --sync "$(window_named CONFIG)"
xdotool key Escape
wait_for 30 no_window CONFIG ||
    fail "Esc did not close CONFIG"
xdotool windowfocus --sync "$win"
click_field 240 400
wait_for 30 pointer_in_zone || fail "a click at the title after a game did not start a game"
pointer_confined || fail "the pointer left the bar zone in the next game"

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
