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
# The checks stop reading the window tools' output at the first match (grep -q): the writer's
# broken pipe is no failure.
set +o pipefail

program=$1
shots=$2
mkdir -p "$shots"
prepare_run "$program" tree
trap 'stop_tray_host; stop_x_session; rm -rf "$work"' EXIT

start_tray_host() {
    trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
        > "$work/trayer.log" 2>&1 &
    tray_pid=$!
    wait_until "the tray host is up" tray_panel
}
stop_tray_host() {
    [ -n "${tray_pid:-}" ] || return 0
    kill "$tray_pid" 2>/dev/null || true
    wait "$tray_pid" 2>/dev/null || true
    tray_pid=
}
tray_panel() { xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { print $1; exit }' | grep .; }
# The icon is the one named window inside the panel (the panel's own are nameless).
icon_line() { local panel; panel=$(tray_panel) && xwininfo -tree -id "$panel" | grep -E '^ +0x[0-9a-f]+ "'; }
icon_docked() { icon_line > /dev/null; }
# Presses are kept apart by more than a double click's time: a second press sooner would be the
# double click that the program ignores. The pointer comes from elsewhere, as a user's does.
icon_press() {
    local at
    xdotool mousemove 0 0
    sleep 0.6
    at=$(icon_line | awk '{ split($NF, p, "+"); print p[2] + 8, p[3] + 8; exit }')
    # shellcheck disable=SC2086
    xdotool mousemove $at click "$1"
}

# Waits up to ten seconds for the command to succeed; fails with the description otherwise.
#   wait_until DESCRIPTION COMMAND...
wait_until() {
    local what=$1
    shift
    for _ in $(seq 100); do "$@" > /dev/null 2>&1 && return 0; sleep 0.1; done
    fail "never reached: $what"
}

# Writes settings.xml with the given switches on, then starts the program and waits until it has
# made its main window (shown or not).
#   start_with SWITCH...
start_with() {
    mkdir -p "$data"
    {
        echo "<settings>"
        local switch
        for switch in "$@"; do echo " <$switch value=\"True\" />"; done
        echo "</settings>"
    } > "$data/settings.xml"
    : > "$work/program.log"
    # A fresh host for each start: trayer does not always pass presses to an icon that takes the
    # place of the last program's.
    if [ -n "${tray_pid:-}" ]; then
        stop_tray_host
        start_tray_host
    fi
    xdotool mousemove 0 0
    start_program "$work/tree"
    wait_until "the main window exists" main_window
}
# The program's main window, shown or not: of the windows with its caption, the one of its size
# (the toolkit makes small helper windows with the same caption).
main_window() {
    local found width
    for found in $(xdotool search --pid "$program_pid" --name 'kivroFile \(v2\.1\.2\)'); do
        width=$(xwininfo -id "$found" 2>/dev/null | awk '/Width:/ { print $2 }')
        if [ "${width:-0}" -ge 400 ]; then echo "$found"; return 0; fi
    done
    return 1
}

# Each test looks the window up again; xwininfo and xprop without a window would wait for a click.
shown() { local w; w=$(main_window) && xwininfo -id "$w" | grep -q 'IsViewable'; }
hidden() { local w; w=$(main_window) && ! xwininfo -id "$w" | grep -q 'IsViewable' && ! iconic; }
iconic() { local w; w=$(main_window) && xprop -id "$w" WM_STATE | grep -q 'Iconic'; }
button_hidden() { local w; w=$(main_window) && xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
button_shown() { local w; w=$(main_window) && ! xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
not_docked() { ! icon_docked; }
in_front() { [ "$(xdotool getactivewindow)" = "$(main_window)" ]; }
# A popup menu of the program is shown: an unmanaged window of its own that is neither the
# embedded icon nor a tooltip.
menu_open() {
    local shown
    for shown in $(xdotool search --onlyvisible --pid "$program_pid"); do
        xwininfo -id "$shown" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        xprop -id "$shown" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -qE 'TOOLTIP|_KDE_NET_WM_WINDOW_TYPE_OVERRIDE' || return 0
    done
    return 1
}

bring_in_front() {
    xdotool windowactivate "$(main_window)"
    wait_until "the window is in front" in_front
    sleep 0.3  # a foreground tick records it
}

# Opens the icon's menu and picks the item by its place (1 is the first).
#   menu_pick PLACE SCREENSHOT
menu_pick() {
    icon_press 3
    wait_until "the tray menu opens" menu_open
    [ -z "${2:-}" ] || import -window root "$2"
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
}

expect_end() {
    local status=0
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program_pid" 2>/dev/null && fail "the program did not end"
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
    if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$work/program.log"; then
        cat "$work/program.log"
        fail "sanitizer report"
    fi
}
# Through the window manager, as a user's Alt+F4: a key sent to the window itself leaves the
# window manager a close for whatever window it focuses next, and Alt held for later clicks.
close_window() {
    xdotool windowactivate --sync "$(main_window)" 2>/dev/null || true
    sleep 0.3
    xdotool key alt+F4
}

on_failure() { import -window root "$shots/tray-failure.png"; }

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
