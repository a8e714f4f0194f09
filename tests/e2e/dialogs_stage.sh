#!/bin/sh
# The stage selection dialog opened from the real game: with stage 2 of the set cleared,
# starting a game offers stages 0..2; "閉じる" starts the game. Run under
# scripts/with-xvfb.sh; $1 is the build folder. Leaves build/e2e/dialogs_stage.png.
set -u
E2E_NAME=dialogs_stage
. "$(dirname "$0")/lib.sh"

cp "$build/Quarx" "$tmp/" || fail "no game at $build/Quarx"
# A small set of four stages, one block each; its record says stage 2 was cleared.
{
    printf '[Setting]\nName=E2E ステージ\nImageFile=*NoData*\n'
    printf '[Ball]\nInfo0=16,16,16,16,0,0,16,0,0,16,16,16\n'
    printf '[Bar]\nInfo0=32,16,32,16,0,32,32,32,0,48,32,48\n'
    printf '[Block]\nCount=1\nInfo0=48,16,48,16,0,320,0,336,10,1,0,0\n'
    printf '[Screen]\nCount=3\n000=第一面\n001=第二面\n002=第三面\n003=第四面\n'
    for s in 第一面 第二面 第三面 第四面; do printf '[%s]\nCount=1\n001=10,5,0\n' "$s"; done
} > "$tmp/E2E.DAT"
printf '[Setting]\nFile=%s/E2E.DAT\nSpeed=2\n[CLEAR]\nE2E ステージ=2\n' "$tmp" > "$tmp/Quarx.ini"

start_game

# A click on the field at the title starts a game, which offers the stage list.
dlg=""
for _ in $(seq 1 "$(scaled 100)"); do
    xdotool mousemove --window "$main" 200 200 click 1
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" = 273 ] && [ "$HEIGHT" = 229 ]; then dlg=$w; break; fi
    done
    [ -n "$dlg" ] && break
    sleep 0.2
done
[ -n "$dlg" ] || fail "starting a game did not open the stage list"
name=$(xdotool getwindowname "$dlg")
[ "$name" = "ステージ選択" ] || fail "caption is '$name'"
shot_settled "$dlg" "$out/dialogs_stage.png" || fail "no screenshot"

# "閉じる" (192,200 73x25) closes the list and the game starts.
xdotool mousemove --window "$dlg" 228 212 click 1
for _ in $(seq 1 "$(scaled 100)"); do
    xdotool getwindowname "$dlg" >/dev/null 2>&1 && [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -x "$dlg")" ] || { echo "dialogs_stage: ok"; exit 0; }
    sleep 0.1
done
fail "閉じる did not close the stage list"
