#!/usr/bin/env bash
# End to end under Xvfb with a window manager: the built program starts on a temporary tree, its
# window appears, keys open and close tabs and switch panes, a screenshot is taken, the window is
# closed through the window manager, and the program must exit with status 0 and no sanitizer
# report.
#   window_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/x_session.sh"

program=$1
shots=$2
make_work_folder

# A copy of the program, so that its data folder is a temporary one.
mkdir -p "$work/bin" "$work/tree/alpha" "$work/tree/beta" "$shots"
cp "$program" "$work/bin/kivroFile2"
echo "hello" > "$work/tree/notes.txt"

start_x_session "$work"

export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$(dirname "$0")/x11_leaks.supp"
"$work/bin/kivroFile2" "$work/tree" > "$work/program.log" 2>&1 &
program_pid=$!

window=$(xdotool search --sync --onlyvisible --name 'kivroFile \(v2\.1\.2\)' | head -n 1)
xdotool windowactivate --sync "$window"
sleep 1
xdotool key alt+n       # new tab
sleep 0.5
xdotool key F1          # the other pane
sleep 0.5
xdotool key alt+n
sleep 0.5
xdotool key alt+c       # close the selected tab
sleep 0.5
import -window root "$shots/window.png"
xdotool key alt+F4      # closed by the window manager

status=0
for _ in $(seq 100); do
    if ! kill -0 "$program_pid" 2>/dev/null; then break; fi
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "the program did not end after its window was closed"
    kill "$program_pid"
    exit 1
fi
wait "$program_pid" || status=$?
cat "$work/program.log"
if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status"
    exit 1
fi
if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$work/program.log"; then
    echo "sanitizer report"
    exit 1
fi
echo "window e2e: passed, screenshot in $shots/window.png"
