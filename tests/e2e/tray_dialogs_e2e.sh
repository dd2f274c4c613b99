#!/usr/bin/env bash
# End to end under Xvfb with openbox and a real tray host (trayer), where the main window has no
# taskbar button (the default with a tray) and the window manager gives the keyboard back only to
# windows that have one:
# - after the properties window, the switches and hotkeys dialogs and a message box close, the
#   main window has the keyboard again and its shortcuts work; so after Ctrl+B hides the pane that
#   had the keyboard;
# - a dialog minimised through the window manager does not send the main window to the tray, and
#   the icon answers left and right presses while the dialog is open; the menu's Exit closes the
#   dialog and ends the program, saving;
# - with Always On Top the window keeps its hidden taskbar button at the start, through Shift+F1
#   and through hiding to the tray and coming back.
#   tray_dialogs_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/tray_lib.sh"
# The checks stop reading the window tools' output at the first match (grep -q): the writer's
# broken pipe is no failure.
set +o pipefail

prepare_shot_run tray_dialogs "$1" "$2" tree/alpha tree/beta
trap 'stop_tray_host; stop_x_session; rm -rf "$work"' EXIT

has_keyboard() { [ "$(xdotool getwindowfocus)" = "$(main_window)" ]; }
# The main window has the keyboard again and a shortcut of the window reaches its command.
#   keys_work_after WHAT
keys_work_after() {
    wait_until "the window has the keyboard after $1" has_keyboard
    key_leads_to alt+n "Form1.SpawnNewTab"
}
# Closes the dialog with the given title by Escape, from the keyboard as a user does.
#   escape_from TITLE
escape_from() {
    activate_dialog "$1"
    xdotool key Escape
    wait_window gone "$1"
}
dialog_shown() { xdotool search --onlyvisible --name "^$1\$" > /dev/null; }
state_of() { xprop -id "$(main_window)" _NET_WM_STATE; }
above_without_button() { state_of | grep -q _NET_WM_STATE_ABOVE && button_hidden; }
not_above_without_button() { ! state_of | grep -q _NET_WM_STATE_ABOVE && button_hidden; }
traced() { grep -qF -- "$1" "$work/program.log"; }

start_tray_host

echo "the keyboard comes back to the window after each dialog"
start_with
wait_until "the window is shown" shown
wait_until "the icon takes the taskbar button's place" button_hidden
window=$(main_window)
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 150 300 click 1  # empty space in the left pane, on "tree"
wait_until "the window has the keyboard" has_keyboard
xdotool key Home shift+Delete                          # "Delete ... for good?"
escape_from "Confirm"
[ -d "$work/tree/alpha" ] || fail "Escape in the question deleted the folder"
keys_work_after "a message box"
xdotool key F8                                          # the active pane's folder
escape_from ".* Properties"
keys_work_after "the properties window"
choose_menu_item Options 2
escape_from "Customize Settings"
keys_work_after "the switches dialog"
choose_menu_item Options 1
escape_from "Customize Hotkeys"
keys_work_after "the hotkeys dialog"

echo "hiding the pane that has the keyboard"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH - 60)) 300 click 1  # the right pane
wait_until "a press in the right pane makes it the active one" traced "active pane 2"
xdotool key ctrl+b
wait_until "the window keeps the keyboard when the pane is hidden" has_keyboard
xdotool key ctrl+b                                      # shows the pane again
keys_work_after "the right pane was hidden and shown"
close_window
expect_end
grep -q '<dualpanes value="True"' "$data/settings.xml" || fail "the second Ctrl+B did not show the right pane"

echo "a dialog minimised through the window manager, and the icon while a dialog is open"
start_with
wait_until "the window is shown" shown
window=$(main_window)
xdotool windowactivate --sync "$window"
choose_menu_item Options 2
activate_dialog "Customize Settings"
xdotool windowminimize "$dialog"
wait_until "the dialog is minimised" eval '! dialog_shown "Customize Settings"'
sleep 1  # a minimise handler would hide the window now
hidden && fail "minimising the dialog hid the main window to the tray"
icon_press 1
wait_until "a left press on the icon reaches the program" traced "AppManager.TrayClick"
wait_until "the left press brings the dialog back" dialog_shown "Customize Settings"
wait_until "the main window is back under it" shown
rm "$data/settings.xml"
menu_pick 2 "$shots/tray-menu-over-dialog.png"     # Exit
expect_end
[ -f "$data/settings.xml" ] || fail "the menu's Exit over the dialog did not save"

echo "Always On Top keeps the taskbar button hidden"
start_with alwaysontop
wait_until "the window is shown" shown
wait_until "the window starts above others without a taskbar button" above_without_button
window=$(main_window)
xdotool windowactivate --sync "$window"
xdotool key shift+F1
wait_until "after Shift+F1 the window is no longer above, still without a button" not_above_without_button
xdotool key shift+F1
wait_until "after a second Shift+F1 the window is above again, still without a button" above_without_button
bring_in_front
xdotool key alt+m
wait_until "Alt+M hides the window" hidden
icon_press 1
wait_until "the window comes back" shown
wait_until "the window comes back above others without a taskbar button" above_without_button
close_window
expect_end

echo "tray dialogs e2e: passed"
