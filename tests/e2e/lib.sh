# The common start of the game's end-to-end scripts, sourced after setting E2E_NAME;
# $1 of the script is the build folder. Gives: build, out (screenshots), tmp (a program
# folder of the test's own, so the build's Quarx.ini stays untouched), fail, start_game.
build=${1:?build folder}
out="$build/e2e"; mkdir -p "$out"
tmp=$(mktemp -d); pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "$E2E_NAME: $*" >&2; exit 1; }
# scaled N: N times QX_TIMEOUT_SCALE (a whole number, default 1), for the polls' limits, so
# that a slower build (the sanitizer suite sets it) gets room without slowing the rest.
scaled() { echo $(( $1 * ${QX_TIMEOUT_SCALE:-1} )); }

# start_game: runs the game copied into $tmp; sets pid and main (its window).
start_game() {
    "$tmp/Quarx" & pid=$!
    main=$(timeout "$(scaled 30)" xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Quarrix' | head -n 1)
    [ -n "$main" ] || fail "the game window did not come up"
}
