#!/usr/bin/env bash
# End to end under Xvfb with a window manager, with a real tray host (trayer) and then without one:
# the icon in the tray, a left press that hides the window in front and brings it back, the menu of
# a right press, Alt+M and the window manager's minimise, the taskbar button both ways
# (_NET_WM_STATE_SKIP_TASKBAR), StartMinimized and CloseToTray with and without a tray host, and a
# host that goes away and comes back, and the end of the session that saves and quits whatever
# CloseToTray says. The switches are set by writing settings.xml before a start.
# Screenshots of the icon in the tray and of its menu are kept.
#   tray_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/tray_lib.sh"
# The checks stop reading the window tools' output at the first match (grep -q): the writer's
# broken pipe is no failure.
set +o pipefail

prepare_shot_run tray "$1" "$2" tree
trap 'stop_tray_host; stop_x_session; rm -rf "$work"' EXIT

start_tray_host

echo "with a tray host, the switches at their defaults"
start_with
wait_until "the window is shown" shown
wait_until "the icon is in the tray" icon_docked
wait_until "the icon takes the taskbar button's place" button_hidden
import -window root "$shots/tray-icon.png"
bring_in_front
icon_press 1
wait_until "a left press on the icon hides the window in front" hidden
icon_press 1
wait_until "a left press brings the hidden window back" shown
wait_until "the window comes back in front" in_front
sleep 0.3
menu_pick 1 "$shots/tray-menu.png"                         # Minimize
wait_until "the menu's Minimize hides the window" hidden
menu_pick 1                                                 # Restore
wait_until "the menu's Restore brings the window back" shown
bring_in_front
xdotool key alt+m
wait_until "Alt+M hides the window" hidden
icon_press 1
wait_until "the window comes back" shown
xdotool windowminimize "$(main_window)"
wait_until "the window manager's minimise hides the window to the tray" hidden
icon_press 1
wait_until "the window comes back after a minimise, not minimised" shown
rm "$data/settings.xml"
menu_pick 2                                                 # Exit
expect_end
[ -f "$data/settings.xml" ] || fail "the menu's Exit did not save"

echo "with a tray host and ShowTaskBarButton on"
start_with showtaskbarbutton
wait_until "the window is shown" shown
sleep 1
button_shown || fail "the taskbar button is hidden though the switch asks for it"
icon_docked && fail "the icon is in the tray while the window with its button is shown"
bring_in_front
xdotool key alt+m
wait_until "Alt+M hides the window" hidden
wait_until "the icon is in the tray while the window is hidden" icon_docked
icon_press 1
wait_until "the window comes back" shown
wait_until "the icon leaves the tray" not_docked
button_shown || fail "the taskbar button did not come back"
close_window
expect_end

echo "with a tray host and StartMinimized on"
start_with startminimized
wait_until "the icon is in the tray" icon_docked
sleep 1
hidden || fail "the window was shown though the program starts minimised"
icon_press 1
wait_until "the window comes up from the icon" shown
close_window
expect_end

echo "a tray host that goes away and comes back"
start_with
wait_until "the icon is in the tray" icon_docked
bring_in_front
xdotool key alt+m
wait_until "Alt+M hides the window" hidden
stop_tray_host
wait_until "the window comes back minimised when the tray goes" iconic
button_shown || fail "the window came back without its taskbar button"
start_tray_host
wait_until "the icon is back in the tray" icon_docked
wait_until "the icon takes the taskbar button's place again" button_hidden
icon_press 1
wait_until "the icon brings the minimised window back" shown
close_window
expect_end

stop_tray_host
echo "without a tray host"
start_with
wait_until "the window is shown" shown
sleep 1
button_shown || fail "without a tray the taskbar button was hidden"
bring_in_front
xdotool key alt+m
wait_until "without a tray Alt+M minimises" iconic
button_shown || fail "the minimised window lost its taskbar button"
xdotool windowactivate "$(main_window)"
wait_until "the minimised window comes back from the taskbar" shown
close_window
expect_end

echo "without a tray host, StartMinimized and CloseToTray on"
start_with startminimized closetotray
wait_until "the window starts minimised" iconic
button_shown || fail "the window started minimised without its taskbar button"
xdotool windowactivate "$(main_window)"
wait_until "the window comes back from the taskbar" shown
rm "$data/settings.xml"
close_window
expect_end
[ -f "$data/settings.xml" ] || fail "without a tray the close did not save"

start_tray_host
echo "with a tray host and CloseToTray on"
start_with closetotray
wait_until "the window is shown" shown
rm "$data/settings.xml"
close_window
wait_until "closing hides the window to the tray" hidden
sleep 0.5
kill -0 "$program_pid" || fail "closing to the tray ended the program"
[ -f "$data/settings.xml" ] && fail "closing to the tray saved"
icon_docked || fail "the icon left the tray"
kill -TERM "$program_pid"                                   # the desktop session ends
expect_end
[ -f "$data/settings.xml" ] || fail "the end of the session did not save"

echo "a start after the end of the session"
start_with
wait_until "the window is shown after the session's end" shown
close_window
expect_end

echo "tray e2e: passed, screenshots in $shots"
