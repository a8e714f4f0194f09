#!/bin/sh
# Command-line checks of qxstage: exit codes, get/set, check messages, dump.
# Usage: test_qxstage.sh QXSTAGE FIXTURE_DIR
set -u
Q=$1
DATA=$2
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0
# Little-endian bytes and a 24-bit BMP: bmp FILE WIDTH HEIGHT PIXEL_BYTES
le() { v=$1; n=$2; s=0; while [ "$s" -lt "$n" ]; do printf "\\$(printf %03o $(((v >> (8 * s)) & 255)))"; s=$((s + 1)); done; }
bmp() {
    { printf 'BM'; le $((54 + $4)) 4; le 0 4; le 54 4; le 40 4; le "$2" 4; le "$3" 4; le 1 2; le 24 2
      le 0 4; le "$4" 4; le 0 16; head -c "$4" /dev/zero; } >"$1"
}
contains() {  # contains NAME TEXT WANTED
    case $2 in *"$3"*) ;; *) printf 'FAIL %s: output\n%s\nlacks\n%s\n' "$1" "$2" "$3"; fails=$((fails + 1)) ;; esac
}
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
bmp "$T/set/sheet.bmp" 1 1 4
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

# A file that does not exist: check and dump say so and fail; get prints the default and warns.
err=$("$Q" dump "$T/nothere.dat" 2>&1 >/dev/null); expect dump-missing 1 $?
contains dump-missing-message "$err" "nothere.dat: the file does not exist"
out=$("$Q" check "$T/nothere.dat"); expect check-missing 1 $?
contains check-missing-message "$out" "nothere.dat: the file does not exist"
out=$("$Q" get "$T/nothere.dat" S K "the default" 2>"$T/err"); expect get-missing 0 $? "the default" "$out"
contains get-missing-warning "$(cat "$T/err")" "does not exist"

# Rows with the wrong separator, a stage refused whole, plurals.
printf '[Setting]\nName=P\nImageFile=*NoData*\n[Item]\nInfo2=48;16;16;16;0;320;0;0;5\n[Block]\nCount=1\nInfo0=16,16,16,16,0,0,0,0,1,x,0,0\n[Screen]\nCount=1\n000=S\n001=Big\n[S]\nCount=1\n001=1;2;0\n[Big]\nCount=900\n' >"$T/rows.dat"
out=$(cd "$T" && "$Q" check rows.dat); rc=$?
expect check-rows 1 $rc "rows.dat: [Item] Info2 = 48;16;16;16;0;320;0;0;5 (column 1 is not a number; the row reads as 48,0,0,0,0,0,0,0,0)
rows.dat: [Block] Info0 = 16,16,16,16,0,0,0,0,1,x,0,0 (column 10 is not a number; the row reads as 16,16,16,16,0,0,0,0,1,0,0,0)
rows.dat: [S] 001 = 1;2;0 (column 1 is not a number; the row reads as 1,0,0)
rows.dat: [Big] Count = 900 (at most 840 blocks): the stage is refused and plays empty" "$out"
out=$("$Q" dump "$T/rows.dat" 2>/dev/null)
contains dump-one-block "$out" "000 [S]: 1 block
"

# 840 stacked blocks: each overlapping block is one line, not one per pair.
{ printf '[Setting]\nName=O\nImageFile=*NoData*\n[Block]\nCount=1\n[Screen]\nCount=0\n000=S\n[S]\nCount=840\n'
  i=1; while [ $i -le 840 ]; do printf '%03d=1,1,0\n' $i; i=$((i + 1)); done; } >"$T/stack.dat"
out=$(cd "$T" && "$Q" check stack.dat); expect check-stacked 1 $?
expect check-stacked-lines 839 "$(printf '%s\n' "$out" | wc -l)"
contains check-stacked-last "$out" "stack.dat: [S] 840 overlaps 839 earlier blocks, the first 001"

# Sheet pictures are read with the programs' reader and limits.
printf 'not a picture\n' >"$T/text.bmp"
printf '\211PNG\r\n\032\nbroken beyond repair' >"$T/corrupt.png"
bmp "$T/claims.bmp" 1000000 1000000 16
bmp "$T/wide.bmp" 4097 1 12292
bmp "$T/fine.bmp" 4096 1 12288
for pic in text.bmp corrupt.png claims.bmp wide.bmp fine.bmp; do
    sed "s/ImageFile=sheet.bmp/ImageFile=$pic/" "$T/set/clean.dat" >"$T/pic.dat"
    out=$(cd "$T" && "$Q" check pic.dat 2>/dev/null); rc=$?
    case $pic in
        fine.bmp) expect "check-picture-$pic" 0 $rc "" "$out" ;;
        *) expect "check-picture-$pic" 1 $rc; contains "check-picture-$pic" "$out" "ImageFile = $pic (the picture cannot be used: " ;;
    esac
done
contains check-picture-wide "$(cd "$T" && sed 's/ImageFile=sheet.bmp/ImageFile=wide.bmp/' set/clean.dat >w.dat && "$Q" check w.dat)" \
    "1100:Picture too large (4097 x 1 pixels)"

out=$("$Q" dump "$DATA/basic.dat"); expect dump 0 $?
case $out in *"000 [First]: 3 blocks"*"001 at (48, 192) type 7 hits 7"*) ;; *) echo "FAIL dump text"; fails=$((fails + 1)) ;; esac

[ "$fails" -eq 0 ] && echo "qxstage: all checks passed"
exit "$fails"
