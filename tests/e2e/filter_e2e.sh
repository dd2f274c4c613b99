#!/usr/bin/env bash
# End to end under Xvfb with a window manager: a filter typed into the filter box and applied by
# Enter leaves only the fitting items in the pane (all selected and copied, the clipboard holds
# only those); an invalid filter shows its message and the pane keeps its items; the other pane,
# showing the same folder, lists a new file that the active pane's filter would hide. A screenshot
# of the filtered pane is taken; the program must exit with status 0 and no sanitizer report.
#   filter_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run filter "$1" "$2" tree/apples tree/berries
for name in apple.txt avocado.txt banana.txt cherry.log; do echo "$name" > "$work/tree/$name"; done

start_program "$work/tree"

activate_main_window

# Clicks into the left or right pane below its items, so that its keys reach it.
click_pane() {
    local x
    read -r width height < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
    if [ "$1" = left ]; then x=$((width / 4)); else x=$((width * 3 / 4)); fi
    xdotool mousemove --window "$window" "$x" $((height - 50)) click 1
}

# The names of the files on the clipboard, sorted, one a line.
clipboard_names() {
    xclip -selection clipboard -o -t text/uri-list 2>/dev/null | tr -d '\r' | sed 's|.*/||' | sort | tr '\n' ' '
}

# Selects everything in the pane and copies it until the clipboard holds exactly the names given.
#   pane_lists left|right NAME...
pane_lists() {
    local pane=$1 expected
    shift
    expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    for _ in $(seq 100); do
        click_pane "$pane"
        xdotool key ctrl+a ctrl+c
        if [ "$(clipboard_names)" = "$expected" ]; then return 0; fi
        sleep 0.1
    done
    fail "the $pane pane never listed only: $expected (clipboard: $(clipboard_names))"
}

# The right pane shows the same folder: it becomes active, the tab strip's next tab holds the
# folder, and the left pane becomes active again.
key_leads_to F1 "active pane 2"
key_leads_to F3 "Changing pathbox path to [$work/tree]"
key_leads_to F1 "active pane 1"
pane_lists right apple.txt apples avocado.txt banana.txt berries cherry.log

# A filter typed and applied with Enter, in the left pane.
key_leads_to F1 "active pane 1"
xdotool key F11
xdotool type --delay 20 "a*e"
key_leads_to Return "Applying mask a*e.."
pane_lists left apple.txt apples
import -window root "$shots/filter.png"

# An invalid filter: its message, in a box and in the trace, and the pane keeps its items.
xdotool key F11
xdotool key ctrl+a
xdotool type --delay 20 "[abc"
key_leads_to Return "Applying mask [abc.." "'*[abc*' is an invalid mask at (7)"
box=$(xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
import -window root "$shots/filter-invalid.png"
# Enter closes the box, and its release in the filter box applies nothing again.
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 50); do
    if ! xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; then break; fi
    sleep 0.1
done
if xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; then fail "the message box stayed open"; fi
pane_lists left apple.txt apples
told=$(grep -cF "'*[abc*' is an invalid mask at (7)" "$work/program.log" || true)
[ "$told" -eq 1 ] || fail "the invalid filter was told $told times"

# New files while the left pane is active: the right pane, unfiltered, lists both; the left one
# only the one that fits its own filter.
echo new > "$work/tree/avenue.txt"
echo new > "$work/tree/blueberry.txt"
pane_lists left apple.txt apples avenue.txt
pane_lists right apple.txt apples avenue.txt avocado.txt banana.txt berries blueberry.txt cherry.log

close_and_expect_clean_exit "$program_pid" "$work/program.log"
echo "filter e2e: passed, screenshots in $shots/filter.png and $shots/filter-invalid.png"
