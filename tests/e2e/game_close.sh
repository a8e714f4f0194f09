#!/bin/sh
# Closing the game in play: a window manager's close request and Esc end the program at
# once even when each frame waits 32.8 s (Speed=32767), the process ends right after its
# window, and the settings stay written. Prints the figures measured. Run under
# scripts/with-xvfb.sh; $1 is the build folder.
set -u
E2E_NAME=game_close
. "$(dirname "$0")/lib.sh"

cp "$build/Quarx" "$build/BASIC.DAT" "$tmp/" || fail "no game or BASIC.DAT in $build"
ini() { printf '[Setting]\r\nFile=%s/BASIC.DAT\r\nSpeed=32767\r\n' "$tmp" > "$tmp/Quarx.ini"; }
settings_kept() {
    grep -q "^File=$tmp/BASIC.DAT" "$tmp/Quarx.ini" && grep -q '^Speed=32767' "$tmp/Quarx.ini"
}
closed() { ! xwininfo -id "$main" 2>/dev/null | grep -q IsViewable; }

# The window manager's close box.
ini
start_game
play
t0=$(now_ms)
"$build/tests/qx_wm_close" "$main" || fail "the close request could not be sent"
wait_for 20 closed || fail "the window did not close"
t1=$(now_ms)
until gone; do [ $(( $(now_ms) - t1 )) -gt 20000 ] && fail "the program outlived its window by 20 s"; done
t2=$(now_ms)
echo "measure: close request to window gone: $((t1 - t0)) ms; window gone to end of process: $((t2 - t1)) ms"
[ $((t1 - t0)) -le 10000 ] || fail "the close request waited for the frame delay ($((t1 - t0)) ms)"
[ $((t2 - t1)) -le 200 ] || fail "the program ended $((t2 - t1)) ms after its window"
wait "$pid"; rc=$?; pid=""
[ $rc = 0 ] || fail "exit status $rc after the close request"
settings_kept || fail "Quarx.ini after the close request: $(cat "$tmp/Quarx.ini")"

# Esc in play.
ini
start_game
play
t0=$(now_ms)
xdotool key Escape
wait_for 20 gone || fail "Esc in play did not end the program within 20 s"
t1=$(now_ms)
echo "measure: Esc in play to the end of the program: $((t1 - t0)) ms"
[ $((t1 - t0)) -le 10000 ] || fail "Esc waited for the frame delay ($((t1 - t0)) ms)"
wait "$pid"; rc=$?; pid=""
[ $rc = 0 ] || fail "exit status $rc after Esc"
settings_kept || fail "Quarx.ini after Esc: $(cat "$tmp/Quarx.ini")"
echo "game_close: ok"
