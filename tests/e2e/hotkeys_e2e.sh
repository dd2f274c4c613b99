#!/usr/bin/env bash
# End to end under Xvfb with a window manager: Options > Hotkeys opens the hotkeys dialog, where
# Cycle View is given Ctrl+Q by typing it into the shortcut box; after Ok, Ctrl+Q cycles the view of
# the active pane. After a restart Ctrl+Q still cycles it and F2 no longer does. The view a pane
# shows is read from its saved view states after each run; a screenshot of the dialog is kept.
#   hotkeys_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run hotkeys "$1" "$2" tree/alpha

start() {
    start_program "$work/tree"
    activate_main_window
}

close() { close_and_expect_clean_exit "$program_pid" "$work/program.log"; }

# The view the left pane last had in the tree, from its saved view states.
saved_view() { awk -v name="$work/tree" '$1 == name { view = $2 } END { print view }' "$data/states1.dat"; }

start
choose_menu_item Options 1  # "Hotkeys"
activate_dialog "Customize Hotkeys"
# The list takes the focus first: typing picks the entry, Tab goes on to the shortcut box.
xdotool type --delay 30 "Cycle V"
xdotool key Tab ctrl+a
xdotool type --delay 30 "Ctrl+Q"
sleep 0.3
import -window root "$shots/hotkeys_dialog.png"
xdotool key Tab space   # Ok
wait_window gone "Customize Hotkeys"
xdotool windowactivate --sync "$window"
xdotool key ctrl+q
close

grep -q '<hotkey name="Cycle View" hotkey="Ctrl+Q" />' "$data/hotkeys.xml" || {
    cat "$data/hotkeys.xml"
    fail "Cycle View's new shortcut was not saved"
}
! grep -q 'hotkey="F2"' "$data/hotkeys.xml" || fail "F2 is still saved for an action"
after_first=$(saved_view)
[ "$after_first" = 3 ] || fail "Ctrl+Q did not cycle the view from List (2) to Details (3): $after_first"

# F2 now belongs to the pane (a rename of the focused item, taken back by Escape); Ctrl+Q cycles.
start
xdotool key F2 Escape ctrl+q
close
after_second=$(saved_view)
[ "$after_second" = 4 ] || fail "after the restart Ctrl+Q alone should cycle Details (3) to Thumbnails (4): $after_second"

echo "hotkeys e2e: passed, screenshot in $shots"
