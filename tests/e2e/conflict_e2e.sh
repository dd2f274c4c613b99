#!/usr/bin/env bash
# End to end under Xvfb with a window manager: a file copied with Ctrl+C and pasted with Ctrl+V
# into a pane whose folder holds a file of that name brings up the name-conflict question. Once
# the progress window could have come too, the question still has the keyboard and stands above
# every other window of the program; it is answered with the keys (Replace), and the file on disk
# is the copied one. A screenshot of the question is taken; the program must exit with status 0
# and no sanitizer report.
#   conflict_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run conflict "$1" "$2" source target
echo copied > "$work/source/file1.txt"
echo kept > "$work/target/file1.txt"

start_program "$work/source"
activate_main_window

# The left pane shows the source; the right pane is sent to the target through the path box.
key_leads_to F1 "active pane 2"
xdotool key F12
xdotool key ctrl+a
xdotool type --delay 20 "$work/target"
key_leads_to Return "Changing pathbox path to [$work/target]"

# Clicks into the left or right pane below its items, so that its keys reach it, and waits until
# it is the active pane.
#   click_pane left|right
click_pane() {
    local x pane before
    read -r width height < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
    if [ "$1" = left ]; then x=$((width / 4)) pane=1; else x=$((width * 3 / 4)) pane=2; fi
    before=$(wc -l < "$work/program.log")
    xdotool mousemove --window "$window" "$x" $((height - 50)) click 1
    for _ in $(seq 100); do
        tail -n +"$((before + 1))" "$work/program.log" | grep -qF "active pane $pane" && return 0
        sleep 0.1
    done
    fail "the $1 pane did not become active"
}

click_pane left
xdotool key ctrl+a ctrl+c
click_pane right
xdotool key ctrl+v
wait_window shown "Name Conflict"
question=$(xdotool search --onlyvisible --name '^Name Conflict$' | head -n 1)

# The progress window comes half a second after the job starts, when the job still runs: give it
# the time to, so that it would cover the question now if it could.
sleep 2
import -window root "$shots/conflict.png"

active=$(xdotool getactivewindow)
[ "$active" = "$question" ] || fail "the keyboard is on \"$(xdotool getwindowname "$active")\", not on the question"

# The program's windows from bottom to top; the question must be the topmost of them.
stacking=$(xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
ours=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true)
topmost=
for id in $stacking; do
    if grep -qx "$((id))" <<< "$ours"; then topmost=$((id)); fi
done
[ "$topmost" = "$question" ] || fail "\"$(xdotool getwindowname "$topmost")\" stands above the question"

# The first control of the question is "Do this for all conflicts"; the next is Replace.
xdotool key Tab space
wait_window gone "Name Conflict"
for _ in $(seq 100); do [ "$(cat "$work/target/file1.txt")" = copied ] && break; sleep 0.1; done
[ "$(cat "$work/target/file1.txt")" = copied ] || fail "the file was not replaced: $(cat "$work/target/file1.txt")"
[ "$(cat "$work/source/file1.txt")" = copied ] || fail "the source changed"
wait_window gone "Copying"

close_and_expect_clean_exit "$program_pid" "$work/program.log"
echo "conflict e2e: passed, screenshot in $shots/conflict.png"
