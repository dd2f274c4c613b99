#!/usr/bin/env bash
# End to end under Xvfb with real processes on one data folder: with OneInstance on, two copies
# started at once give exactly one window, and the other copy ends with status 0, without a
# window and without touching a data file; the copy that runs is killed with SIGKILL and the next
# start shows its window at once. With OneInstance off, two copies started at once both show
# their windows.
#   instance_guard_e2e.sh PROGRAM
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

program=$1
prepare_run "$program"
touch "$work/program.log"
on_failure() { tail -n 20 "$work"/copy-*.log; }

# Starts a copy with its own log, $work/copy-NAME.log; sets pid_NAME.
start_copy() {
    program_log="$work/copy-$1.log" start_program
    printf -v "pid_$1" '%s' "$program_pid"
}

log_of() { echo "$work/copy-$1.log"; }

# Closes the copy's window through the window manager; it must end cleanly.
close_copy() {
    local pid=$1 name=$2
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --pid "$pid" | head -n 1)"
    close_and_expect_clean_exit "$pid" "$(log_of "$name")"
}

# Sets a switch in the data folder's settings.xml, as the switches dialog would have saved it.
#   set_switch NAME True|False
set_switch() {
    sed -i -E "s/<$1 value=\"(True|False)\"/<$1 value=\"$2\"/" "$data/settings.xml"
    grep -q "<$1 value=\"$2\"" "$data/settings.xml" || fail "settings.xml has no switch $1"
}

main_windows() { xdotool search --onlyvisible --name "$main_window_title" 2>/dev/null | wc -l; }

# Every file of the data folder with its size, change time and inode: a file written anew (also
# through a rename) shows.
data_snapshot() { stat -c '%n %s %z %i' "$data"/* | sort; }

# Waits until one of the two copies has ended; sets refused to its name and running to the other.
#   first_to_end NAME NAME
first_to_end() {
    local first="pid_$1" second="pid_$2"
    for _ in $(seq 600); do
        if ! kill -0 "${!first}" 2>/dev/null; then refused=$1 running=$2; return; fi
        if ! kill -0 "${!second}" 2>/dev/null; then refused=$2 running=$1; return; fi
        sleep 0.1
    done
    fail "neither copy ended: both passed the guard"
}

# A first run makes every data file.
start_copy first
wait_for_window "$pid_first" "$(log_of first)"
close_copy "$pid_first" first
set_switch oneinstance True
before=$(data_snapshot)

start_copy a
start_copy b
first_to_end a b
refused_pid="pid_$refused"
running_pid="pid_$running"
status=0
wait "${!refused_pid}" || status=$?
[ "$status" -eq 0 ] || fail "the refused copy ended with status $status"
if grep -qF "Form1->FirstTimeTimer" "$(log_of "$refused")"; then fail "the refused copy ran its second stage"; fi
if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$(log_of "$refused")"; then
    cat "$(log_of "$refused")"
    fail "sanitizer report from the refused copy"
fi
[ "$(data_snapshot)" = "$before" ] || fail "a data file was written while the refused copy ran"
wait_for_window "${!running_pid}" "$(log_of "$running")"
[ "$(main_windows)" -eq 1 ] || fail "$(main_windows) windows with OneInstance on"

# A copy that dies without a word frees the data folder at once.
kill -KILL "${!running_pid}"
wait "${!running_pid}" || true
start_copy after_kill
wait_for_window "$pid_after_kill" "$(log_of after_kill)"
close_copy "$pid_after_kill" after_kill

set_switch oneinstance False
start_copy c
start_copy d
wait_for_window "$pid_c" "$(log_of c)"
wait_for_window "$pid_d" "$(log_of d)"
[ "$(main_windows)" -eq 2 ] || fail "$(main_windows) windows with OneInstance off"
close_copy "$pid_c" c
close_copy "$pid_d" d
echo "instance guard e2e: passed"
