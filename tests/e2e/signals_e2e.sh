#!/usr/bin/env bash
# End to end under Xvfb with a window manager: the end of the session at odd moments, sent as the
# system sends it. First, prefs.xml holds random bytes, and SIGTERM comes while the start-up box
# about it is shown: the program ends with status 0 after one save (prefs.xml rewritten, the damaged
# file kept as prefs.xml.unreadable) and its main window is never mapped. Then, with the window up
# and a dialog open in front of it, SIGHUP ends it the same way, once, with the data saved. Last, a
# second SIGTERM still reaches the program while the box telling a failed exit save holds the
# ending up: the box closes and the program ends. Then, in several runs, a second signal about 10 ms
# after the first while the start-up box is shown (SIGTERM+SIGTERM, SIGHUP+SIGTERM), and more until
# the program has gone: each one goes through the session end, however late in the ending it comes.
#   signals_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run signals "$1" "$2"

# Whether the main window was ever viewable while the program ran: polled until it ends, marked
# in $work/window-mapped.
watch_main_window() {
    rm -f "$work/window-mapped"
    (
        while kill -0 "$program_pid" 2>/dev/null; do
            if xdotool search --onlyvisible --name "$main_window_title" > /dev/null 2>&1; then
                touch "$work/window-mapped"
            fi
            sleep 0.05
        done
    ) &
    watcher_pid=$!
}

# Waits until the program has ended and checks that it ended by itself with status 0, with no
# sanitizer report.
expect_clean_end() {
    local status=0
    for _ in $(seq 200); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$program_pid" 2>/dev/null; then
        import -window root "$shots/signals-still-running.png"
        kill -KILL "$program_pid"
        fail "the program did not end after $1"
    fi
    wait "$program_pid" || status=$?
    if [ -n "${watcher_pid:-}" ]; then wait "$watcher_pid" || true; fi
    [ "$status" -eq 0 ] || fail "after $1 the program ended with status $status"
    if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$work/program.log"; then
        fail "sanitizer report"
    fi
}

# Counts the saves of prefs.xml (each replaces it by a rename) while the program runs, into
# $work/saves; started before the program, stopped by saves_counted (or the end of the script).
count_saves() {
    rm -f "$work/saves"
    python3 - "$data" "$work/saves" "$$" > /dev/null 2>&1 <<'PYTHON' &
import ctypes, os, select, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(os.O_NONBLOCK)
IN_MOVED_TO = 0x80
libc.inotify_add_watch(fd, sys.argv[1].encode(), IN_MOVED_TO)
saves = 0
ready = sys.argv[2] + ".ready"
open(ready, "w").close()
def drain():
    global saves
    while True:
        try:
            chunk = os.read(fd, 65536)
        except BlockingIOError:
            return
        at = 0
        while at < len(chunk):
            _, _, _, length = struct.unpack_from("iIII", chunk, at)
            name = chunk[at + 16:at + 16 + length].rstrip(b"\0")
            saves += name == b"prefs.xml"
            at += 16 + length
def script_runs():
    try:
        os.kill(int(sys.argv[3]), 0)
        return True
    except OSError:
        return False
while not os.path.exists(sys.argv[2] + ".stop"):
    if not script_runs():
        sys.exit(1)
    select.select([fd], [], [], 0.1)
    drain()
drain()
with open(sys.argv[2], "w") as out:
    out.write(str(saves))
PYTHON
    counter_pid=$!
    for _ in $(seq 100); do [ -e "$work/saves.ready" ] && break; sleep 0.05; done
    rm -f "$work/saves.ready" "$work/saves.stop"
}
# Sets $saves to the count, once the program has ended (not in a subshell: it waits for the
# counter).
take_saves_count() {
    touch "$work/saves.stop"
    wait "$counter_pid" || true
    rm -f "$work/saves.stop"
    saves=$(cat "$work/saves")
}

# 1. SIGTERM while the start-up box about the damaged prefs.xml is shown.
mkdir -p "$data"
head -c 4096 /dev/urandom > "$data/prefs.xml"
cp "$data/prefs.xml" "$work/prefs.damaged"
count_saves
start_program
watch_main_window
wait_window shown "kivroFile 2"
import -window root "$shots/signals-start-up-box.png"
kill -TERM "$program_pid"
expect_clean_end "SIGTERM during the start-up box"
[ ! -e "$work/window-mapped" ] || fail "the main window was shown after SIGTERM during the start-up box"
! grep -q 'Form1->FirstTimeTimer' "$work/program.log" || fail "the start-up went on to its second stage"
take_saves_count
[ "$saves" -eq 1 ] || fail "prefs.xml was saved $saves times, not once"
head -c 12 "$data/prefs.xml" | grep -q '^<preferences' || fail "prefs.xml was not rewritten"
cmp -s "$data/prefs.xml.unreadable" "$work/prefs.damaged" || fail "the damaged prefs.xml was not kept"
[ -s "$data/settings.xml" ] || fail "settings.xml was not saved"

# 2. SIGHUP while a dialog is open in front of the window.
watcher_pid=
count_saves
start_program
activate_main_window
choose_menu_item Options 3  # "Preferences"
activate_dialog "Customize Preferences"
rm -f "$data/launcher.dat"
kill -HUP "$program_pid"
expect_clean_end "SIGHUP with a dialog open"
take_saves_count
[ "$saves" -eq 1 ] || fail "prefs.xml was saved $saves times, not once"
[ -e "$data/launcher.dat" ] || fail "the launcher bar was not saved"
# 3. A first SIGTERM at the start-up box, a second one while the exit save tells that a file
# (launcher.dat, a folder here) could not be written: the second closes that box and the program
# ends; prefs.xml is still saved once.
rm -f "$data/launcher.dat"
mkdir "$data/launcher.dat"
watcher_pid=
count_saves
start_program
wait_window shown "kivroFile 2"
first_box=$(xdotool search --onlyvisible --name '^kivroFile 2$' | head -n 1)
kill -TERM "$program_pid"
failure_box=
for _ in $(seq 100); do
    failure_box=$(xdotool search --onlyvisible --name '^kivroFile 2$' 2>/dev/null | grep -vx "$first_box" | head -n 1 || true)
    [ -n "$failure_box" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$failure_box" ] || fail "the failed save of launcher.dat was not told"
import -window root "$shots/signals-failed-save-box.png"
kill -TERM "$program_pid"
expect_clean_end "a second SIGTERM while the failed save was told"
take_saves_count
[ "$saves" -eq 1 ] || fail "prefs.xml was saved $saves times, not once"

# Whether every XML data file is whole (it parses).
xml_files_whole() {
    python3 - "$data" <<'PYTHON'
import glob, sys, xml.etree.ElementTree as tree
for name in glob.glob(sys.argv[1] + "/*.xml"):
    tree.parse(name)
PYTHON
}

# 4. Signals that keep coming while the program ends, from a start-up box on: the first, a second
# one about 10 ms later, then one every 20 ms until the program has gone. Some land in the save,
# some after the main window has gone; none may kill the program. Runs alternate SIGTERM and SIGHUP
# as the first signal.
for run in $(seq 8); do
    first=TERM
    [ $((run % 2)) -eq 0 ] && first=HUP
    rm -rf "$data"
    mkdir -p "$data"
    head -c 4096 /dev/urandom > "$data/prefs.xml"
    cp "$data/prefs.xml" "$work/prefs.damaged"
    watcher_pid=
    count_saves
    start_program
    wait_window shown "kivroFile 2"
    kill -"$first" "$program_pid"
    sleep 0.01
    while kill -TERM "$program_pid" 2>/dev/null; do sleep 0.02; done
    expect_clean_end "SIG$first and SIGTERM 10 ms apart at the start-up box (run $run)"
    take_saves_count
    [ "$saves" -eq 1 ] || fail "run $run: prefs.xml was saved $saves times, not once"
    xml_files_whole || fail "run $run: a data file was left damaged"
    cmp -s "$data/prefs.xml.unreadable" "$work/prefs.damaged" || fail "run $run: the damaged prefs.xml was not kept"
done
echo "signals e2e: passed, screenshots in $shots"
