#!/bin/sh
# The configuration dialog opened from the real game: CONFIG on the score board at the
# title, a speed step and "登録" reach Quarx.ini, "閉じる" closes. Run under
# scripts/with-xvfb.sh; $1 is the build folder. Leaves build/e2e/dialogs_config.png.
set -u
E2E_NAME=dialogs_config
. "$(dirname "$0")/lib.sh"

# A program folder of its own: the build's Quarx.ini stays untouched.
cp "$build/Quarx" "$tmp/" || fail "no game at $build/Quarx"
cp "$build/BASIC.DAT" "$tmp/BASIC.DAT" || fail "no BASIC.DAT beside the game"
printf '[Setting]\nName=Second Set\nImageFile=*NoData*\n[Screen]\nCount=0\n000=S0\n' > "$tmp/second.dat"
printf '[Setting]\r\nFile=%s/BASIC.DAT\r\nSpeed=2\r\n' "$tmp" > "$tmp/Quarx.ini"

start_game

# CONFIG label of the score board (board at 496,104; hot spot 30..130 x 272..296).
dlg=""
for _ in $(seq 1 "$(scaled 100)"); do
    xdotool mousemove --window "$main" 576 388 click 1
    dlg=$(xdotool search --all --onlyvisible --pid "$pid" --name '^CONFIG$' 2>/dev/null | head -n 1)
    [ -n "$dlg" ] && break
    sleep 0.2
done
[ -n "$dlg" ] || fail "CONFIG did not open the dialog"
eval "$(xdotool getwindowgeometry --shell "$dlg")"
[ "$WIDTH" = 313 ] && [ "$HEIGHT" = 243 ] || fail "dialog is ${WIDTH}x${HEIGHT}, not 313x243"
shot_settled "$dlg" "$out/dialogs_config.png" || fail "no screenshot"

# Keys on the open stage-file list change nothing: Down and Enter would pick the second
# file (checked at "登録" below); Esc only closes the list.
xdotool mousemove --window "$dlg" 196 154 click 1
wait_for 30 list_open || fail "the stage-file list did not open"
xdotool key Down Down Return
xdotool key End Return
xwininfo -id "$list" | grep -q IsViewable || fail "Enter closed the open list"
xdotool key Escape
wait_for 30 sh -c "! xwininfo -id $list 2>/dev/null | grep -q IsViewable" || fail "Esc did not close the list"
xdotool search --all --onlyvisible --pid "$pid" --name '^CONFIG$' >/dev/null || fail "Esc on the list closed the dialog"

# The scroll bar's right arrow (bar at 136,176 169x17): 2 becomes 3; then "登録".
xdotool mousemove --window "$dlg" 298 184 click 1
xdotool mousemove --window "$dlg" 44 220 click 1
ok=""
for _ in $(seq 1 "$(scaled 100)"); do
    if grep -q '^Speed=3' "$tmp/Quarx.ini"; then ok=1; break; fi
    sleep 0.1
done
[ -n "$ok" ] || fail "登録 did not store Speed=3: $(cat "$tmp/Quarx.ini")"
grep -q "^File=$tmp/BASIC.DAT" "$tmp/Quarx.ini" || fail "File changed: $(cat "$tmp/Quarx.ini")"
xdotool search --all --onlyvisible --pid "$pid" --name '^CONFIG$' >/dev/null || fail "登録 closed the dialog"

# "閉じる" closes it.
xdotool mousemove --window "$dlg" 268 220 click 1
for _ in $(seq 1 "$(scaled 100)"); do
    xdotool search --all --onlyvisible --pid "$pid" --name '^CONFIG$' >/dev/null 2>&1 || { echo "dialogs_config: ok"; exit 0; }
    sleep 0.1
done
fail "閉じる did not close the dialog"
