# The common start of the game's end-to-end scripts, sourced after setting E2E_NAME;
# $1 of the script is the build folder. Gives: build, out (screenshots), tmp (a program
# folder of the test's own, so the build's Quarx.ini stays untouched), fail, wait_for,
# start_game.
build=${1:?build folder}
out="$build/e2e"; mkdir -p "$out"
tmp=$(mktemp -d); pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "$E2E_NAME: $*" >&2; exit 1; }
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    limit=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -ge "$limit" ] && return 1
        sleep 0.05
    done
}

# start_game: runs the game copied into $tmp; sets pid and main (its window).
start_game() {
    "$tmp/Quarx" & pid=$!
    main=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Quarrix' | head -n 1)
    [ -n "$main" ] || fail "the game window did not come up"
}
