# Shared by install.sh and package.sh: runs installed programs the way a user would, and
# checks that the install tree stays untouched. Sourced after lib.sh; gives as_user,
# tree_listing, start_installed_game, stop_game, check_user_ini, start_editor.

# A home of the test's own, reachable by the unprivileged user below. The read-only trees
# are made writable again before lib.sh's cleanup removes them.
trap 'chmod -R u+w "$tmp" 2>/dev/null; cleanup' EXIT
chmod 755 "$tmp"
home="$tmp/home"
mkdir -p "$home"
# Run by root, the programs run as nobody: chmod a-w means nothing to root, and a program
# folder the user cannot write is the case to show.
if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$home"
    RUN_AS="setpriv --reuid=nobody --regid=nogroup --clear-groups"
else
    RUN_AS=""
fi

# A clean environment: no XDG_* at all. setpriv and env exec the program, so a command
# started with & in the background has the program's own pid in $!.
CLEAN_ENV="env -i PATH=/usr/bin:/bin QT_ENABLE_HIGHDPI_SCALING=0"
# as_user HOME CMD...: CMD in that environment with that HOME, in the foreground.
as_user() {
    h=$1; shift
    $RUN_AS $CLEAN_ENV HOME="$h" DISPLAY="$DISPLAY" "$@"
}

# tree_listing DIR: every entry with type, mode, size and modification time.
tree_listing() { find "$1" -printf '%p %y %m %s %T@\n' | sort; }

# start_user_program NAME_PATTERN HOME PROGRAM [ARGS]: sets started (pid) and shown (its
# first visible window whose name matches).
start_user_program() {
    pattern=$1; h=$2; shift 2
    $RUN_AS $CLEAN_ENV HOME="$h" DISPLAY="$DISPLAY" "$@" 2>>"$tmp/stderr.txt" &
    started=$!
    shown=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$started" --name "$pattern" | head -n 1)
    [ -n "$shown" ] || fail "no window of $3 came up ($(cat "$tmp/stderr.txt"))"
}

# start_installed_game HOME PROGRAM [ARGS]: sets pid and main.
start_installed_game() {
    start_user_program '^Quarrix' "$@"
    pid=$started main=$shown
}

# ends PID: waits up to 30 s for the process to end.
ends() {
    for _ in $(seq 1 300); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# stop_game: Esc ends the game; its exit status must be 0.
stop_game() {
    xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key Escape
    ends "$pid" || fail "the game did not end after Esc"
    wait "$pid"; rc=$?
    pid=""
    [ "$rc" = 0 ] || fail "the game ended with status $rc"
}

# check_ini FILE KEY VALUE: waits until the settings file holds KEY=VALUE.
check_ini() {
    for _ in $(seq 1 300); do
        [ -f "$1" ] && tr -d '\r' <"$1" | grep -qxF "$2=$3" && return 0
        sleep 0.1
    done
    fail "$1 does not hold $2=$3: $(cat "$1" 2>/dev/null)"
}

# start_editor HOME PROGRAM [FILE]: sets epid and ewin (the editor's window).
start_editor() {
    start_user_program . "$@"
    epid=$started ewin=$shown
}

stop_editor() {
    kill "$epid" 2>/dev/null
    wait "$epid" 2>/dev/null
    epid=""
}

# run_installed PREFIX: the checks of an installed tree at PREFIX (already read-only): the
# game under a fresh HOME writes ~/.config/quarx/Quarx.ini and nothing under PREFIX; the
# editor opens a FILE given on its command line and test-plays it.
run_installed() {
    prefix=$1
    tree_listing "$prefix" >"$tmp/before.txt"

    start_installed_game "$home" "$prefix/bin/Quarx"
    check_ini "$home/.config/quarx/Quarx.ini" File "$prefix/share/quarx/BASIC.DAT"
    check_ini "$home/.config/quarx/Quarx.ini" Speed 2
    stop_game
    [ -e "$home/.local/share/quarx" ] && fail "the stage folder was made without being asked for"

    start_editor "$home" "$prefix/bin/QxTools" "$prefix/share/quarx/BASIC.DAT"
    ok=""
    for _ in $(seq 1 300); do
        [ "$(xdotool getwindowname "$ewin" 2>/dev/null)" = "$prefix/share/quarx/BASIC.DAT" ] && { ok=1; break; }
        sleep 0.1
    done
    [ -n "$ok" ] || fail "the editor's caption is '$(xdotool getwindowname "$ewin")', not the file's path"
    editor_window=$ewin
    # Test-play (F5) of the installed set, whose folder the user cannot write: the copy goes
    # to the temporary folder, the game comes up on it, and Esc ends it without a trace.
    xdotool windowfocus --sync "$ewin" 2>/dev/null
    xdotool key F5
    game=$(timeout 60 xdotool search --all --sync --onlyvisible --name '^Quarrix' | head -n 1)
    [ -n "$game" ] || fail "test-play of the installed set brought no game window"
    gpid=$(xdotool getwindowpid "$game")
    copy=$(tr '\0' '\n' <"/proc/$gpid/cmdline" | sed -n '/^--test$/{n;p}')
    case $copy in /tmp/.quarx-test-*) ;; *) fail "the test-play copy is '$copy', not in /tmp" ;; esac
    [ -f "$copy" ] || fail "the test-play copy $copy is not there while the game runs"
    xdotool windowfocus --sync "$game" 2>/dev/null
    xdotool key Escape
    ends "$gpid" || fail "the test game did not end after Esc"
    for _ in $(seq 1 300); do
        [ -e "$copy" ] || break
        sleep 0.1
    done
    [ -e "$copy" ] && fail "the test-play copy $copy stayed after the game"
    stop_editor

    tree_listing "$prefix" >"$tmp/after.txt"
    diff "$tmp/before.txt" "$tmp/after.txt" >&2 || fail "the install tree changed"
}
