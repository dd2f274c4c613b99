#!/usr/bin/env bash
# End to end under Xvfb with a window manager: the built program starts on a fresh data folder,
# F9 turns long paths on and a layout is saved from the layouts tool bar; after a restart the
# layout is in the list and opens with its tabs (saved again under a second name to show it), and
# the switch is still on. The stored size is the window's outer size, frame included: the designed
# 598 by 448 on the first run, and the same again after the restart. Screenshots of both runs are
# kept.
#   settings_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run settings "$1" "$2" tree/alpha

# Starts the program, waits for its window and sets X and Y to the window's position.
start() {
    start_program "$@"
    activate_main_window
    eval "$(xdotool getwindowgeometry --shell "$window")"
}

# Closes the window through the window manager and checks that the program ends cleanly.
close() { close_and_expect_clean_exit "$program_pid" "$work/program.log"; }

# The window's outer size, WIDTHxHEIGHT, from its inside and the frame the window manager drew.
outer_size() {
    local extents left right top bottom
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r left right top bottom <<< "${extents:-0,0,0,0}"
    echo "$((WIDTH + left + right))x$((HEIGHT + top + bottom))"
}

# Places on the layouts tool bar, from the window's position at its first-run size.
click_at() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.4; }
layouts_box() { click_at 415 54; }
layouts_arrow() { click_at 463 54; }
save_layout() { click_at 361 54; }

start "$work/tree"
first_size=$(outer_size)
[ "$first_size" = 598x448 ] || { echo "the first run's window is $first_size, not 598x448 with its frame"; exit 1; }
xdotool key F9          # long paths on
sleep 0.5
layouts_box
xdotool type work
save_layout
import -window root "$shots/settings-first-run.png"
close

grep -q 'showlongpaths value="True"' "$data/settings.xml" || { echo "the switch was not saved"; exit 1; }
grep -q '<layout name="work">' "$data/layouts.xml" || { echo "the layout was not saved"; exit 1; }
grep -q 'width="598" height="448"' "$data/settings.xml" || { echo "the outer size was not stored"; exit 1; }

start
[ "$(outer_size)" = "$first_size" ] || { echo "the window came back as $(outer_size), not $first_size"; exit 1; }
layouts_arrow
click_at 400 73         # the first (only) entry opens the layout
layouts_box
xdotool key ctrl+a
xdotool type again
save_layout
import -window root "$shots/settings-second-run.png"
close

grep -q 'showlongpaths value="True"' "$data/settings.xml" || { echo "the switch did not come back"; exit 1; }
tabs_of_again=$(sed -n '/<layout name="again">/,/<\/layout>/p' "$data/layouts.xml")
echo "$tabs_of_again" | grep -q "longname=\"$work/tree\"" || {
    echo "the saved layout did not open after the restart"
    cat "$data/layouts.xml"
    exit 1
}
if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$work/program.log"; then
    echo "sanitizer report"
    cat "$work/program.log"
    exit 1
fi
echo "settings e2e: passed, screenshots in $shots"
