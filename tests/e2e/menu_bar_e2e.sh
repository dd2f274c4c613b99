#!/usr/bin/env bash
# End to end under Xvfb with a window manager: the menu bar acts as the desktop's menu bars do.
# With File open, moving the pointer onto Options opens Options in its place, and so does Right;
# Left goes back; Alt with a menu's underlined letter opens it; Esc closes the open menu and a
# second Esc leaves the bar, after which the keys reach the panes again. Which menu is open is read
# from the title of the shown menu window; screenshots of the open menus are kept.
#   menu_bar_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run menu_bar "$1" "$2" tree/alpha

start_program "$work/tree"
activate_main_window

# The titles of the bar's menus now shown, one a line.
open_menus() {
    local menu
    for menu in File Options Help; do
        if xdotool search --onlyvisible --name "^$menu\$" > /dev/null 2>&1; then echo "$menu"; fi
    done
}

# Waits until the menus shown are exactly these (none for an empty text), or fails with the message.
#   expect_menus_shown TITLES MESSAGE
expect_menus_shown() {
    for _ in $(seq 100); do
        [ "$(open_menus)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2"
}

# Waits until the menu with this title is the one shown, and no other menu of the bar is.
#   expect_open File|Options|Help
expect_open() { expect_menus_shown "$1" "the $1 menu was not the one open"; }

# Waits until no menu of the bar is shown.
expect_none_open() { expect_menus_shown "" "a menu stayed open"; }

# With File open, the pointer moved onto Options opens Options in its place: the keys then choose
# from it, and its first item, Hotkeys, opens its dialog (not File's Exit).
before=$(shown_windows)
xdotool mousemove --window "$window" "${menu_bar_x[File]}" "$menu_bar_y" click 1
for _ in $(seq 100); do [ "$(shown_windows)" -gt "$before" ] && break; sleep 0.05; done
[ "$(shown_windows)" -gt "$before" ] || fail "the File menu did not open"
xdotool mousemove --window "$window" "${menu_bar_x[Options]}" "$menu_bar_y"
xdotool key Down Return
wait_window shown "Customize Hotkeys"
xdotool key Escape
wait_window gone "Customize Hotkeys"
xdotool windowactivate --sync "$window"

# The pointer moves between the open menus of the bar.
xdotool mousemove --window "$window" "${menu_bar_x[File]}" "$menu_bar_y" click 1
expect_open File
xdotool mousemove --window "$window" "${menu_bar_x[Options]}" "$menu_bar_y"
expect_open Options
import -window root "$shots/menu_bar-options.png"
xdotool mousemove --window "$window" "${menu_bar_x[Help]}" "$menu_bar_y"
expect_open Help
# So do the arrow keys, round the ends of the bar.
xdotool key Right
expect_open File
xdotool key Left
expect_open Help
xdotool key Left
expect_open Options
# A menu opened by the keys has its first item chosen, as on the desktop; Return runs it.
xdotool key Return
expect_none_open
wait_window shown "Customize Hotkeys"
xdotool key Escape
wait_window gone "Customize Hotkeys"
xdotool windowactivate --sync "$window"

# Alt with the underlined letter opens a menu; Esc closes it, a second Esc leaves the bar, and the
# keys reach the window's commands again.
xdotool key alt+h
expect_open Help
import -window root "$shots/menu_bar-help.png"
xdotool key Escape
expect_none_open
xdotool key Escape
key_leads_to F1 "active pane 2"
xdotool key alt+o
expect_open Options
xdotool key Escape Escape
expect_none_open
key_leads_to F1 "active pane 1"
# Alt+F stays the command New Folder's: the command's key comes before the menu's letter.
xdotool key alt+f
for _ in $(seq 100); do [ -d "$work/tree/New Folder" ] && break; sleep 0.05; done
[ -d "$work/tree/New Folder" ] || fail "Alt+F made no new folder"
for menu in File Options Help; do
    if xdotool search --onlyvisible --name "^$menu\$" > /dev/null 2>&1; then fail "Alt+F opened the $menu menu"; fi
done
xdotool key Escape  # ends the new folder's rename

close_and_expect_clean_exit "$program_pid" "$work/program.log"
echo "menu bar e2e: passed, screenshots in $shots/menu_bar-options.png and $shots/menu_bar-help.png"
