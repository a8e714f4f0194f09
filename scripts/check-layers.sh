#!/bin/sh
# The plain-code folders never include a Qt header: the game and editor cores stay
# testable without a display.
set -eu
cd "$(dirname "$0")/.."
bad=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]+|qt[A-Za-z/]*)' \
        common game/play tools/qxstage tools/qxplay \
        $(find game/render -maxdepth 1 -type f) \
        $(find editor -maxdepth 1 -type f) 2>/dev/null || true)
if [ -n "$bad" ]; then
    echo "Qt header in a plain-code folder:"
    echo "$bad"
    exit 1
fi
echo "layer check: no Qt header in common/, game/play/, game/render/, editor/, tools/"
