# Sourced by the end-to-end scripts of both programs (POSIX sh). Gives shot_settled.

# _shot_grab WINDOW FILE GEOMETRY: one picture, cropped when GEOMETRY is not empty.
_shot_grab() { import -window "$1" ${3:+-crop "$3" +repage} "$2" 2>/dev/null; }

# shot_settled WINDOW FILE [GEOMETRY]: a picture of the window (or of GEOMETRY of it) for the
# record, once it is painted: taken again until two in a row agree and it shows more than
# one colour (at most about 10 s). False only when no picture can be taken; a window that
# keeps changing is kept as last seen.
shot_settled() {
    _shot_grab "$1" "$2" "${3:-}" || return 1
    _tries=0
    while [ "$_tries" -lt 100 ]; do
        _tries=$((_tries + 1))
        sleep 0.1
        _shot_grab "$1" "$2.next.png" "${3:-}" || break
        if [ "$(compare -metric AE "$2" "$2.next.png" null: 2>&1)" = 0 ] &&
            [ "$(convert "$2" -format '%k' info:)" -gt 1 ]; then
            break
        fi
        mv "$2.next.png" "$2"
    done
    rm -f "$2.next.png"
}
