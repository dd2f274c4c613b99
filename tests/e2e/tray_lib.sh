# Shared by the end-to-end scripts that run with a tray host (sourced after e2e_lib.sh, not run):
# trayer as the tray host, presses on the program's icon and its menu, and the main window's state
# as the window manager sees it. Uses $work, $data and $program_pid of e2e_lib.sh.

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
    for found in $(xdotool search --pid "$program_pid" --name "$main_window_title"); do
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
