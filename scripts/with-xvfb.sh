#!/bin/sh
# Runs a command under its own Xvfb on a free display, then stops that server.
# Usage: scripts/with-xvfb.sh COMMAND [ARGS...]   (DISPLAY is set for the command)
# XVFB_SCREEN sets the screen (default 1200x1000x24: the programs open at 1x, since 2x
# needs 1280 x 906).
set -u
# The server picks the number itself (-displayfd): it takes the number's lock atomically and
# writes the number only once it listens. Choosing a number here and starting the server
# after it raced other tests started at the same moment: the loser's script could reach the
# winner's server and drive another test's windows.
numfile=$(mktemp) || exit 1
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1200x1000x24}" -nolisten tcp -noreset -dpi 96 \
    3>"$numfile" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null; rm -f "$numfile"' EXIT
trap 'exit 1' INT TERM
# The number arrives as one line; allow a slow, busy machine a minute.
i=0
until [ "$(wc -l <"$numfile")" -ge 1 ]; do
    i=$((i + 1))
    if [ "$i" -gt 600 ] || ! kill -0 $xpid 2>/dev/null; then
        echo "with-xvfb: Xvfb did not come up" >&2; exit 1
    fi
    sleep 0.1
done
n=$(cat "$numfile")
DISPLAY=":$n" QT_ENABLE_HIGHDPI_SCALING=0 "$@"
exit $?
