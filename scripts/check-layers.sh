#!/bin/sh
# The layer rules, run by ctest (test "layer_check"):
# - the plain-code folders never include a Qt header: the game and editor cores stay
#   testable without a display;
# - the editor never includes the game's play layer, its windows or its dialogs: it links
#   only common/, game/render/ and the Qt support library.
set -eu
cd "$(dirname "$0")/.."
status=0
qt=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]+|qt[A-Za-z/]*)' \
        common game/play tools/qxstage tools/qxplay \
        $(find game/render -maxdepth 1 -type f) \
        $(find editor -maxdepth 1 -type f) 2>/dev/null || true)
if [ -n "$qt" ]; then
    echo "Qt header in a plain-code folder:"
    echo "$qt"
    status=1
fi
game=$(grep -rnE '^\s*#\s*include\s*[<"]game/(play|window|dialogs)/' editor 2>/dev/null || true)
if [ -n "$game" ]; then
    echo "The editor includes the game's play layer, windows or dialogs:"
    echo "$game"
    status=1
fi
if [ "$status" -eq 0 ]; then
    echo "layer check: no Qt header in common/, game/play/, game/render/, editor/, tools/;" \
         "no game/play, game/window or game/dialogs header in editor/"
fi
exit "$status"
