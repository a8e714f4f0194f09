# The common start of the game's end-to-end scripts, sourced after setting E2E_NAME;
# $1 of the script is the build folder. Gives: build, out (screenshots), tmp (a program
# folder of the test's own, so the build's Quarx.ini stays untouched), fail, wait_for,
# start_game, and shot_settled (shots.sh).
. "$(dirname "$0")/shots.sh"
build=${1:?build folder}
out="$build/e2e"; mkdir -p "$out"
tmp=$(mktemp -d); pid=""
# A game held with SIGSTOP gets the TERM only once continued.
cleanup() { [ -n "$pid" ] && { kill "$pid"; kill -CONT "$pid"; } 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "$E2E_NAME: $*" >&2; exit 1; }
# scaled N: N times QX_TIMEOUT_SCALE (a whole number, default 1), for the polls' limits, so
# that a slower build (the sanitizer suite sets it) gets room without slowing the rest.
scaled() { echo $(( $1 * ${QX_TIMEOUT_SCALE:-1} )); }
# wait_for SECONDS COMMAND...: polls until the command succeeds (SECONDS scaled).
wait_for() {
    limit=$(( $(date +%s) + $(scaled "$1") )); shift
    until "$@"; do
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.05
    done
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# window_named NAME: a visible window of the game whose caption is exactly NAME.
window_named() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
# gone: the game process has ended (a zombie not yet waited for counts as ended).
gone() { [ ! -e "/proc/$pid" ] || [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" = Z ]; }
caption_is() { [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$1" ]; }
# list_open: CMB's drop-down list is shown (as wide as CMB, 217 px); sets list.
list_open() {
    for list in $(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$list")"
        [ "$WIDTH" = 217 ] && [ "$HEIGHT" -gt 20 ] && return 0
    done
    return 1
}
# pointer_at X Y: moves the pointer to a screen point; PX, PY: where it ended up.
pointer_at() {
    xdotool mousemove "$1" "$2"
    eval "$(xdotool getmouselocation --shell)"
    PX=$X; PY=$Y
}
pointer_free() { pointer_at 1000 900; [ "$PX" = 1000 ] && [ "$PY" = 900 ]; }
# The pointer is confined to the bar zone (it cannot reach the screen's corner).
pointer_in_zone() { pointer_at 0 0; [ "$PX" -ne 0 ]; }
# click_field X Y: a click on the play field at a field point (the field is at 8,8).
click_field() { xdotool mousemove --window "$main" $(($1 + 8)) $(($2 + 8)) click 1; }
# click_config: a press on CONFIG of the score board (board at 496,104; label 30..130 x 272..296).
click_config() { xdotool mousemove --window "$main" 576 388 click 1; }

# The play field on screen: WX, WY are the window's position (set them after start_game).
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

# play: starts a game (the first click may come before the title) and waits until the
# pointer is taken, that is the frame loop runs.
play() {
    xdotool windowfocus --sync "$main"
    for _ in $(seq 1 60); do
        click_field 240 400
        wait_for 2 pointer_in_zone && return 0
    done
    fail "no game started"
}

# start_game: runs the game copied into $tmp; sets pid and main (its window).
start_game() {
    "$tmp/Quarx" & pid=$!
    main=$(timeout "$(scaled 30)" xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Quarrix' | head -n 1)
    [ -n "$main" ] || fail "the game window did not come up"
}
