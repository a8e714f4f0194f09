#!/bin/sh
# Command-line checks of qxstage: exit codes, get/set, check messages, dump.
# Usage: test_qxstage.sh QXSTAGE FIXTURE_DIR
set -u
Q=$1
DATA=$2
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0
expect() {  # expect NAME WANTED_RC GOT_RC [WANTED_OUT GOT_OUT]
    if [ "$2" != "$3" ]; then echo "FAIL $1: exit $3, wanted $2"; fails=$((fails + 1)); return; fi
    if [ $# -ge 5 ] && [ "$4" != "$5" ]; then
        printf 'FAIL %s: output\n%s\nwanted\n%s\n' "$1" "$5" "$4"; fails=$((fails + 1))
    fi
}

"$Q" >/dev/null 2>&1; expect no-arguments 2 $?
"$Q" frobnicate x >/dev/null 2>&1; expect unknown-command 2 $?
"$Q" get only-a-file >/dev/null 2>&1; expect get-too-few 2 $?
out=$("$Q" --help); expect help 0 $?
case $out in *"qxstage check FILE"*) ;; *) echo "FAIL help text"; fails=$((fails + 1)) ;; esac

out=$("$Q" get "$DATA/basic.dat" setting NAME); expect get-any-case 0 $? "Fixture Set" "$out"
out=$("$Q" get "$DATA/basic.dat" Setting Nope "the default"); expect get-default 0 $? "the default" "$out"
out=$("$Q" set "$T/new.dat" Screen 000 "First Stage"); expect set-new-file 0 $?
out=$("$Q" get "$T/new.dat" Screen 000); expect set-reads-back 0 $? "First Stage" "$out"
err=$("$Q" set "$T/no/such/folder/x.dat" S K V 2>&1 >/dev/null); rc=$?
expect set-missing-folder 1 $rc
[ -n "$err" ] || { echo "FAIL set-missing-folder: no message"; fails=$((fails + 1)); }

cp "$DATA/basic.dat" "$T/basic.dat"
out=$(cd "$T" && "$Q" check basic.dat); rc=$?
expect check-fixture 1 $rc "basic.dat: [First] 003 = 29,27,10 (a 16x16 block at (464, 432) reaches past the 480x440 field)
basic.dat: [First] 002 overlaps 001
basic.dat: [Second] 002 is missing (reads as a type-0 block at (0, 0))
basic.dat: [Screen] 002 = NoSuchSection (no section [NoSuchSection] with a Count: the stage plays empty)" "$out"

# A clean file; its sheet beside it is found from its own folder only.
mkdir "$T/set" "$T/elsewhere"
printf '[Setting]\r\nName=Clean\r\nImageFile=sheet.bmp\r\n[Block]\r\nCount=1\r\nInfo0=32,16,32,16,0,0,0,0,1,1,0,0\r\n[Screen]\r\nCount=0\r\n000=S\r\n[S]\r\nCount=2\r\n001=0,0,0\r\n002=2,0,0\r\n' >"$T/set/clean.dat"
printf 'BM' >"$T/set/sheet.bmp"
out=$(cd "$T/set" && "$Q" check clean.dat); expect check-clean 0 $? "" "$out"
out=$(cd "$T/elsewhere" && "$Q" check ../set/clean.dat); rc=$?
expect check-sheet-beside 1 $rc "clean.dat: [Setting] ImageFile = sheet.bmp (not found from the current folder $T/elsewhere; found beside the stage file as ../set/sheet.bmp, where the editor looks but the game does not)" "$out"

printf '[Setting]\nName=X\nImageFile=*NoData*\n[Block]\nCount=150\n[Screen]\nCount=0\n000=S\n[S]\nCount=2\n001=31,0,0\n002=1,1,101\n' >"$T/BASIC.DAT"
out=$(cd "$T" && "$Q" check BASIC.DAT); rc=$?
expect check-bounds 1 $rc "BASIC.DAT: [Block] Count = 150 (at most 101 block types)
BASIC.DAT: [S] 002 column 3 = 101 (block types are 0..100)
BASIC.DAT: [S] 001 = 31,0,0 (column 31 is outside 0..29)" "$out"
"$Q" dump "$T/BASIC.DAT" >/dev/null 2>&1; expect dump-rejected 1 $?

# Missing rows in a run are one line; a single one keeps its own.
printf '[Setting]\nName=R\nImageFile=*NoData*\n[Block]\nCount=1\n[Screen]\nCount=0\n000=S\n[S]\nCount=7\n001=1,1,0\n003=3,1,0\n' >"$T/runs.dat"
out=$(cd "$T" && "$Q" check runs.dat); rc=$?
expect check-missing-runs 1 $rc "runs.dat: [S] 002 is missing (reads as a type-0 block at (0, 0))
runs.dat: [S] 004..007 are missing (each reads as a type-0 block at (0, 0))" "$out"

out=$("$Q" dump "$DATA/basic.dat"); expect dump 0 $?
case $out in *"000 [First]: 3 blocks"*"001 at (48, 192) type 7 hits 7"*) ;; *) echo "FAIL dump text"; fails=$((fails + 1)) ;; esac

[ "$fails" -eq 0 ] && echo "qxstage: all checks passed"
exit "$fails"
