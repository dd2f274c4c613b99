#!/usr/bin/env bash
# End to end under Xvfb with a window manager: Options > Preferences puts the tab strip on the left
# at once and gives the inactive pane another colour at Ok; after a restart both are kept. Then
# Options > Switches turns Show Long Paths on and the tab captions change. The pane's colour and the
# tab strip are read from pictures of the window; screenshots of both dialogs are kept.
#   dialogs_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run dialogs "$1" "$2" tree/alpha tree/beta

start() {
    start_program "$work/tree"
    activate_main_window
}
close() { close_and_expect_clean_exit "$program_pid" "$work/program.log"; }

# Saves a picture of the main window's inside as NAME.png in the work folder.
picture() {
    sleep 0.5
    import -window "$window" "$work/$1.png"
}
# The colour of a point of a picture, as RRGGBB in capitals.
#   colour_at NAME X Y
colour_at() { convert "$work/$1.png" -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info: | cut -c1-6 | tr a-f A-F; }
# A point of the right pane (inactive: the left pane is the active one) and one where the left
# pane starts while the tabs are on top, which the tab strip covers once it is on the left.
right_pane=(450 300)
left_edge=(8 160)

# The inactive colour the preferences hold, as RRGGBB (the file keeps red in the low byte).
stored_colour() {
    local number
    number=$(sed -n 's/.*<inactivebrowsercolor value="\([0-9]*\)".*/\1/p' "$work/bin/data/prefs.xml")
    [ -n "$number" ] || fail "prefs.xml holds no inactive colour"
    printf '%02X%02X%02X' $((number & 255)) $(((number >> 8) & 255)) $(((number >> 16) & 255))
}

start
picture before
[ "$(colour_at before "${left_edge[@]}")" = FFFFFF ] || fail "the left pane does not start at the window's left edge"

choose_menu_item Options 3  # "Preferences"
activate_dialog "Customize Preferences"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" 29 313 click 1             # "Left"
picture tabs-left
[ "$(colour_at tabs-left "${left_edge[@]}")" != FFFFFF ] || fail "the tab strip did not move to the left at once"
xdotool mousemove --window "$dialog" $((WIDTH - 52)) 191 click 1  # the colour shape
activate_dialog "Select Color"
xdotool key Right space Return  # the next basic colour
wait_window gone "Select Color"
activate_dialog "Customize Preferences"
import -window root "$shots/preferences_dialog.png"
[ "$(colour_at tabs-left "${right_pane[@]}")" = EEEEEE ] || fail "the inactive pane was not light grey before Ok"
xdotool mousemove --window "$dialog" $((WIDTH - 51)) 352 click 1  # Ok
wait_window gone "Customize Preferences"
picture after-ok
close
chosen=$(stored_colour)
[ "$chosen" != EEEEEE ] || fail "no other colour was stored"
[ "$(colour_at after-ok "${right_pane[@]}")" = "$chosen" ] || fail "the inactive pane did not take $chosen at Ok"

start
picture restarted
[ "$(colour_at restarted "${right_pane[@]}")" = "$chosen" ] || fail "the inactive colour was not kept across the restart"
[ "$(colour_at restarted "${left_edge[@]}")" != FFFFFF ] || fail "the tab strip was not on the left after the restart"

# The tab strip on the left shows the captions; long paths make them longer.
choose_menu_item Options 2  # "Switches"
activate_dialog "Customize Settings"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool type --delay 30 "Show L"                                  # the list takes the focus first
xdotool mousemove --window "$dialog" 29 404 click 1               # "True"
import -window root "$shots/switches_dialog.png"
xdotool mousemove --window "$dialog" $((WIDTH - 51)) 443 click 1  # Ok
wait_window gone "Customize Settings"
picture long-paths
for name in restarted long-paths; do convert "$work/$name.png" -crop 40x300+0+60 +repage "$work/$name-tabs.png"; done
compare -metric AE "$work/restarted-tabs.png" "$work/long-paths-tabs.png" null: 2> "$work/difference" || true
[ "$(cat "$work/difference")" != 0 ] || fail "the tab captions did not change"
close
grep -q 'showlongpaths value="True"' "$work/bin/data/settings.xml" || fail "Show Long Paths was not saved on"

echo "dialogs e2e: passed, screenshots in $shots"
