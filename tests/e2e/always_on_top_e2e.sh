#!/usr/bin/env bash
# End to end under Xvfb with a window manager: Shift+F1 puts the main window above other windows
# and takes it back, and each time the window stays where it was, as large as it was, and shown.
#   always_on_top_e2e.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

program=$1
prepare_run "$program" tree
start_program "$work/tree"

main_window() { xdotool search --onlyvisible --name "$main_window_title" | head -n 1; }
geometry() { xdotool getwindowgeometry "$(main_window)" | tail -n 2 | tr -s ' ' | sed 's/ (screen: 0)//'; }
on_top() { xprop -id "$(main_window)" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

xdotool search --sync --onlyvisible --name "$main_window_title" > /dev/null
xdotool windowactivate --sync "$(main_window)"
sleep 1
placed=$(geometry)

# Whether the window is shown and its state is the wanted one.
#   reached above|back
reached() {
    [ -n "$(main_window)" ] || return 1
    if [ "$1" = above ]; then on_top; else ! on_top; fi
}

for wanted in above back; do
    xdotool key shift+F1
    for _ in $(seq 100); do
        if reached $wanted; then break; fi
        sleep 0.05
    done
    if ! reached $wanted; then
        echo "after Shift+F1 the window is not shown, or the window manager was not told to keep it $wanted"
        exit 1
    fi
    if [ "$(geometry)" != "$placed" ]; then
        echo "after Shift+F1 ($wanted) the window moved: was \"$placed\", is \"$(geometry)\""
        exit 1
    fi
done

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
echo "always on top e2e: passed"
