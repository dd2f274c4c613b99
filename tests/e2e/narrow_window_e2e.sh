#!/usr/bin/env bash
# End to end under Xvfb with a window manager: at the narrowest window the filter box stays on its
# bar, so Focus Filter (F11) puts the keys into it and a filter typed there is applied. The box
# turns yellow and its drop-down list of earlier filters does not. Screenshots of the narrow window
# are kept.
#   narrow_window_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run narrow_window "$1" "$2" tree/apples tree/berries
for name in apple.txt avocado.txt banana.txt; do echo "$name" > "$work/tree/$name"; done

start_program "$work/tree"
activate_main_window

# The window manager keeps the window at its minimum width of 400.
xdotool windowsize --sync "$window" 300 500
for _ in $(seq 100); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -le 400 ] && break
    sleep 0.05
done
[ "$WIDTH" -eq 400 ] || fail "the window is $WIDTH wide, not at its minimum width of 400"
sleep 0.5  # the tool bars settle into the new width
import -window root "$shots/narrow_window.png"

# The filter's yellow in a picture of the screen: the box's place as WIDTHxHEIGHT+X+Y, and the
# number of yellow pixels in a part of the picture.
yellow_place() { convert "$1" -fill black +opaque '#FFFF00' -trim -format '%wx%h%X%Y' info:; }
yellow_pixels_in() {
    convert "$1" -crop "$2" +repage -fill black +opaque '#FFFF00' -fill white -opaque '#FFFF00' \
        -format '%[fx:round(mean*w*h)]' info:
}

key_leads_to F1 "active pane 2"
key_leads_to F1 "active pane 1"
xdotool key F11
xdotool type --delay 20 "a*e"
key_leads_to Return "Applying mask a*e.."
xdotool key ctrl+a
xdotool type --delay 20 "b*"
key_leads_to Return "Applying mask b*.."
import -window root "$shots/narrow_window-filtered.png"
place=$(yellow_place "$shots/narrow_window-filtered.png")
read -r box_w box_h box_x box_y < <(echo "$place" | tr 'x+' '  ')
[ "$box_w" -gt 30 ] && [ "$box_h" -gt 10 ] || fail "the filter box did not turn yellow ($place)"

# The list of earlier filters opens below the box; the entry not chosen shows the list's colour.
before=$(shown_windows)
xdotool key alt+Down
for _ in $(seq 100); do [ "$(shown_windows)" -gt "$before" ] && break; sleep 0.05; done
[ "$(shown_windows)" -gt "$before" ] || fail "the filter box's list did not open"
sleep 0.3  # drawn
import -window root "$shots/narrow_window-list.png"
below="$((box_w + 40))x80+$((box_x - 5))+$((box_y + box_h + 1))"
yellow=$(yellow_pixels_in "$shots/narrow_window-list.png" "$below")
[ "$yellow" -eq 0 ] || fail "the open list is yellow too ($yellow yellow pixels below the box, in $below)"
xdotool key Escape

close_and_expect_clean_exit "$program_pid" "$work/program.log"
echo "narrow window e2e: passed, screenshots in $shots/narrow_window*.png"
