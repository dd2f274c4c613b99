#!/usr/bin/env bash
# End to end under Xvfb with a window manager: the built program starts on a temporary tree, its
# window appears, keys open and close tabs and switch panes, and the tabs and the active pane each
# key leads to are read from the program's trace log; a screenshot is taken, the window is closed
# through the window manager, and the program must exit with status 0 and no sanitizer report.
#   window_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run window "$1" "$2" tree/alpha tree/beta
echo "hello" > "$work/tree/notes.txt"

start_program "$work/tree"

# The text of the last trace line holding the given words.
last_line_with() { grep -F -- "$1" "$work/program.log" | tail -n 1 | sed 's/^kivro\.trace: //'; }

activate_main_window

# Fails unless the last trace line holding the first text reads as the second.
expect_last() {
    local shown
    shown=$(last_line_with "$1")
    if [ "$shown" != "$2" ]; then fail "expected \"$2\", the trace has \"$shown\""; fi
}

computer='::{20D04FE0-3AEA-1069-A2D8-08002B30309D}'
# At start a new tab (My Computer) and one for the folder named on the command line, selected.
expect_last "trace: tabs " "tabs 2, selected 1"
expect_last "trace: changing to " "changing to $work/tree.."
expect_last "trace: active pane " "active pane 1"
# A new tab is selected, and the active pane goes to its folder.
key_leads_to alt+n "tabs 3, selected 2" "Changing pathbox path to [$computer]"
# The other pane shows My Computer: the first tab holding it is selected.
key_leads_to F1 "tabs 3, selected 0"
expect_last "trace: active pane " "active pane 2"
key_leads_to alt+n "tabs 4, selected 3"
# The selected tab closes and the last one is selected.
key_leads_to alt+c "tabs 3, selected 2"
expect_last "trace: active pane " "active pane 2"
import -window root "$shots/window.png"

close_and_expect_clean_exit "$program_pid" "$work/program.log"
echo "window e2e: passed, screenshot in $shots/window.png"
