#!/bin/sh
# The installed programs end to end: `cmake --install` into a scratch prefix made read-only;
# the desktop entries, metainfo and man pages validate; the game under a fresh HOME (no
# XDG_*) keeps its settings in ~/.config/quarx and writes nothing under the prefix; a
# writable Quarx.ini beside an uninstalled game is used instead; `QxTools FILE` opens FILE
# and shows its block types in the palette; "読込" opens a file dialog in Japanese.
# Run under scripts/with-xvfb.sh; $1 is the build folder. Leaves in build/e2e/:
# install_palette.png (palette of QxTools FILE) and file_dialog_ja.png.
set -u
E2E_NAME=install
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/installed.sh"

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/Quarx bin/QxTools bin/qxstage bin/qxplay share/quarx/BASIC.DAT \
         share/applications/example.quarx.Quarx.desktop share/applications/example.quarx.QxTools.desktop \
         share/metainfo/example.quarx.Quarx.metainfo.xml share/man/man6/Quarx.6.gz share/man/man6/QxTools.6.gz \
         share/man/man1/qxstage.1.gz share/man/man1/qxplay.1.gz; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for s in 16 32 48 64 128 256; do
    for p in Quarx QxTools; do
        icon="$prefix/share/icons/hicolor/${s}x$s/apps/example.quarx.$p.png"
        [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${s}x$s" ] || fail "icon $icon is not ${s}x$s"
    done
done

desktop-file-validate "$prefix"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.xml >"$tmp/as.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$tmp/as.txt")"
for page in "$prefix"/share/man/man*/*; do
    warn=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$tmp/page.txt")
    [ -z "$warn" ] || fail "man -l $page: $warn"
    grep -q "SYNOPSIS" "$tmp/page.txt" || fail "man -l $page shows no synopsis"
done

# The installed programs say where their files are.
as_user "$home" "$prefix/bin/Quarx" --help >"$tmp/help.txt" || fail "Quarx --help failed"
grep -qF "$home/.config/quarx/Quarx.ini" "$tmp/help.txt" || fail "--help: $(cat "$tmp/help.txt")"
grep -qF "$prefix/share/quarx/BASIC.DAT" "$tmp/help.txt" || fail "--help: $(cat "$tmp/help.txt")"
as_user "$home" "$prefix/bin/QxTools" --nope 2>/dev/null; [ $? = 2 ] || fail "an unknown option did not exit 2"

chmod -R a-w "$prefix"
run_installed "$prefix"

# `Quarx FILE` plays FILE this run and leaves the stored "File": a file the game refuses
# shows its message (a second window) naming it.
printf '[Setting]\nName=Big\n[Block]\nCount=150\n' >"$home/big.dat"
start_installed_game "$home" "$prefix/bin/Quarx" "$home/big.dat"
shown=""
for _ in $(seq 1 300); do
    shown=$(xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null | wc -l)
    [ "$shown" -ge 2 ] && break
    sleep 0.1
done
[ "$shown" -ge 2 ] || fail "Quarx FILE did not tell of the refused FILE"
kill "$pid"; wait "$pid" 2>/dev/null; pid=""
check_ini "$home/.config/quarx/Quarx.ini" File "$prefix/share/quarx/BASIC.DAT"

# The palette of `QxTools FILE` shows the file's block types: against the editor started
# without a file, the palette area (137 x 305 at 496,8) has changed.
palette() { import -window "$1" -crop 137x305+496+8 +repage "$2"; }
start_editor "$home" "$prefix/bin/QxTools"
# The baseline only once painted: the empty palette is yellow (blue well below red).
for _ in $(seq 1 300); do
    palette "$ewin" "$tmp/palette_empty.png"
    [ "$(convert "$tmp/palette_empty.png" -format '%[fx:mean.b < mean.r - 0.2]' info:)" = 1 ] && break
    sleep 0.1
done
stop_editor
start_editor "$home" "$prefix/bin/QxTools" "$prefix/share/quarx/BASIC.DAT"
ok=""
for _ in $(seq 1 300); do
    if [ "$(xdotool getwindowname "$ewin" 2>/dev/null)" = "$prefix/share/quarx/BASIC.DAT" ]; then
        palette "$ewin" "$out/install_palette.png"
        d=$(compare -metric AE "$tmp/palette_empty.png" "$out/install_palette.png" null: 2>&1)
        [ "${d%% *}" -gt 2000 ] 2>/dev/null && { ok=1; break; }
    fi
    sleep 0.2
done
[ -n "$ok" ] || fail "the palette does not show the file's types (changed pixels: ${d:-none})"

# "読込" (496,320 65x25) opens the toolkit's file dialog, in Japanese.
# A small move after the jump, so that the button sees the pointer enter before the click;
# clicked again until the dialog shows (a click while it is up goes nowhere: it is modal).
dlg=""
for _ in $(seq 1 60); do
    xdotool mousemove --window "$ewin" 528 332
    xdotool mousemove_relative 1 0 mousemove_relative -- -1 0
    xdotool click 1
    for _ in $(seq 1 10); do
        # Names compared in the shell: xdotool's patterns miss Japanese outside a UTF-8 locale.
        for w in $(xdotool search --all --onlyvisible --pid "$epid" --name . 2>/dev/null); do
            [ "$(xdotool getwindowname "$w")" = "ファイルを開く" ] && dlg=$w
        done
        [ -n "$dlg" ] && break 2
        sleep 0.1
    done
done
[ -n "$dlg" ] || { import -window root "$out/install_failed.png"; fail "読込 did not open the file dialog"; }
shot_settled "$dlg" "$out/file_dialog_ja.png" || fail "no screenshot of the file dialog"
stop_editor
tree_listing "$prefix" >"$tmp/after2.txt"
diff "$tmp/before.txt" "$tmp/after2.txt" >&2 || fail "the install tree changed"

# Portable: a writable Quarx.ini beside an uninstalled game is used, and the home stays
# empty.
port="$tmp/portable"
home2="$tmp/home2"
mkdir -p "$port" "$home2"
cp "$build/Quarx" "$build/BASIC.DAT" "$port/" || fail "no game in $build"
printf '[Setting]\r\nFile=%s/BASIC.DAT\r\nSpeed=5\r\n' "$port" >"$port/Quarx.ini"
[ -n "$RUN_AS" ] && chown -R nobody:nogroup "$port" "$home2"
start_installed_game "$home2" "$port/Quarx"
check_ini "$port/Quarx.ini" Speed 5
check_ini "$port/Quarx.ini" File "$port/BASIC.DAT"
stop_game
[ -z "$(ls -A "$home2")" ] || fail "the portable game wrote into its home: $(ls -A "$home2")"
echo "install: ok"
