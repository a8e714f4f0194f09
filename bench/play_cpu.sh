#!/bin/sh
# The game's CPU while playing at the default speed (Speed 2) for SECONDS of play, at a
# factor, under Xvfb: a player script follows the ball (found as the pixels that changed
# between two screenshots of the field) so that play goes on; a lost
# ball is served again, and only the time in play counts (the reveals and message screens
# are left out). Prints the CPU of the game's process as a share of one core.
# Usage: XVFB_SCREEN=1920x1440x24 scripts/with-xvfb.sh bench/play_cpu.sh BUILD FACTOR [SECONDS]
set -u
build=${1:?build folder}; F=${2:?factor}; seconds=${3:-20}
tmp=$(mktemp -d); pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
cp "$build/Quarx" "$build/BASIC.DAT" "$tmp/" && cd "$tmp" || exit 1
printf '[Setting]\r\nSpeed=2\r\n[Display]\r\nScale=%s\r\nFullScreen=0\r\n' "$F" >Quarx.ini
./Quarx & pid=$!
win=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Quarrix' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = $((640 * F)) ] || { echo "window is ${WIDTH}x$HEIGHT, not at ${F}x" >&2; exit 1; }
WX=$X; WY=$Y
# CPU of all the process's threads in microseconds (the scheduler's nanoseconds, not ticks).
ticks() { cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s / 1000 }'; }
caption() { xdotool getwindowname "$win"; }
# The field below the top wall, brought to 1x so that the shots cost the same at any factor.
# The bar stands still between two shots: it moves only a frame after the pointer does.
field() {
    import -window root -crop "$((480 * F))x$((408 * F))+$((WX + 8 * F))+$((WY + 40 * F))" +repage miff:- |
        convert - -sample "480x408!" "$1"
}
xdotool mousemove $((WX + F * 248)) $((WY + F * 400)) click 1
play_ms=0; cpu=0; serves=1; fresh=1
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
while [ "$play_ms" -lt $((seconds * 1000)) ]; do
    t0=$(now_ms); c0=$(ticks)
    field "$tmp/a.png"; field "$tmp/b.png"
    # The columns that changed: the ball's x; the bar goes under it.
    x=$(compare "$tmp/a.png" "$tmp/b.png" -compose src -highlight-color white -lowlight-color black txt:- 2>/dev/null |
        awk -F'[,:]' '/#FFFFFF/ { s += $1; n++ } END { if (n) print int(s / n) }')
    if [ -n "$x" ]; then
        xdotool mousemove $((WX + F * (8 + x))) $((WY + F * 430))
        c1=$(ticks); t1=$(now_ms)
        # The stretch after a serve holds the reveal: not play.
        if [ "$fresh" = 0 ]; then play_ms=$((play_ms + t1 - t0)); cpu=$((cpu + c1 - c0)); fi
        fresh=0
    else
        # Nothing moves: a message screen (or paused); a click serves or starts again.
        xdotool click 1; serves=$((serves + 1)); fresh=1
    fi
done
echo "measure: ${F}x: $((cpu / 1000)) ms of CPU in $play_ms ms of play ($serves serves):" \
     "$(awk -v c="$cpu" -v t="$play_ms" 'BEGIN { printf "%.2f", c / 1000 / t * 100 }')% of a core"
