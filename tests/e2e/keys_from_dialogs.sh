#!/bin/sh
# Keys that belong to a dialog stay there: Enter that dismisses the start-up message box,
# closes CONFIG at the title or while paused, or picks a stage in the stage list does not
# reach the game as a click when it is released. The message box is the one for a sheet
# picture that cannot be decoded. Run under scripts/with-xvfb.sh; $1 is the build folder.
# Leaves build/e2e/keys_message_box.png.
set -u
E2E_NAME=keys_from_dialogs
. "$(dirname "$0")/lib.sh"

cp "$build/Quarx" "$tmp/" || fail "no game at $build/Quarx"
echo "not a picture" > "$tmp/sheet.bmp"
sed "s|^ImageFile=.*|ImageFile=$tmp/sheet.bmp|" "$build/BASIC.DAT" > "$tmp/BASIC.DAT" || fail "no BASIC.DAT"
# A record, so that starting a game offers the stage list.
printf '[Setting]\r\nFile=%s/BASIC.DAT\r\nSpeed=2\r\n[CLEAR]\r\nQuarx Basic=1\r\n' "$tmp" > "$tmp/Quarx.ini"

# enter_on WINDOW: gives the window the keyboard and presses and releases Enter there.
enter_on() {
    xdotool windowfocus --sync "$1"
    xdotool key Return
}
# config_closes_with_enter: opens CONFIG with one press (so only a free pointer reaches
# it), gives "閉じる" the focus by pressing it and letting go elsewhere, and closes the
# dialog with Enter.
config_closes_with_enter() {
    click_config
    wait_for 30 has_window CONFIG || fail "$1: CONFIG did not open (the pointer is taken: a game runs)"
    dlg=$(window_named CONFIG)
    xdotool mousemove --window "$dlg" 268 220 mousedown 1 mousemove --window "$dlg" 150 20 mouseup 1
    has_window CONFIG || fail "$1: pressing 閉じる and letting go elsewhere closed CONFIG"
    enter_on "$dlg"
    wait_for 30 no_window CONFIG || fail "$1: Enter on 閉じる did not close CONFIG"
}

start_game

# The start-up message box, dismissed with Enter: the title stays, the pointer free.
wait_for 30 has_window ZezirOzu || fail "no message box for the broken sheet picture"
box=$(window_named ZezirOzu)
shot_settled "$box" "$out/keys_message_box.png" || fail "no screenshot"
enter_on "$box"
wait_for 30 no_window ZezirOzu || fail "Enter did not dismiss the message box"
config_closes_with_enter "after the message box"

# CONFIG closed with Enter at the title: still no game.
config_closes_with_enter "after CONFIG at the title"

# Enter in the stage list starts stage 1 and the game goes on: a held arrow key moves the
# captured pointer frame by frame, which a paused game would not do.
xdotool windowfocus --sync "$main"
click_field 240 400
wait_for 30 has_window "ステージ選択" || fail "starting a game did not open the stage list"
enter_on "$(window_named "ステージ選択")"
wait_for 30 no_window "ステージ選択" || fail "Enter did not pick a stage"
wait_for 30 pointer_in_zone || fail "the game did not take the pointer"
xdotool windowfocus --sync "$main"
eval "$(xdotool getmouselocation --shell)"; x0=$X
xdotool keydown Right
moved() { eval "$(xdotool getmouselocation --shell)"; [ "$X" -gt "$x0" ]; }
wait_for 30 moved || {
    xdotool keyup Right
    fail "the game is paused after Enter in the stage list (caption '$(xdotool getwindowname "$main")')"
}
xdotool keyup Right
caption_is Quarrix || fail "caption in play is '$(xdotool getwindowname "$main")'"

# Paused, CONFIG closed with Enter: the game stays paused.
xdotool click 1
wait_for 10 caption_is "Quarrix[待機中]" || fail "a click did not pause"
config_closes_with_enter "while paused"
caption_is "Quarrix[待機中]" || fail "Enter on 閉じる resumed the game"
echo "keys_from_dialogs: ok"
