#!/bin/sh
# Runs a command under its own Xvfb on a free display, then stops that server.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]   (DISPLAY is set for the command)
# XVFB_SCREEN sets the screen (default 1200x1000x24: the programs open at 1x, since 2x
# needs 1280 x 906).
set -u
n=$(( ($$ % 400) + 100 ))
tries=0
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
    n=$((n + 1)); tries=$((tries + 1))
    [ "$tries" -gt 500 ] && { echo "with-xvfb: no free display" >&2; exit 1; }
done
Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1200x1000x24}" -nolisten tcp -noreset -dpi 96 >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null' EXIT INT TERM
i=0
until DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; do
    i=$((i + 1))
    if [ "$i" -gt 300 ] || ! kill -0 $xpid 2>/dev/null; then
        # Another server may have taken the number between the check and the start.
        echo "with-xvfb: Xvfb :$n did not come up" >&2; exit 1
    fi
    sleep 0.1
done
DISPLAY=":$n" QT_ENABLE_HIGHDPI_SCALING=0 "$@"
exit $?
