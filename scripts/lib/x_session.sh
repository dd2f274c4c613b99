# Shared by the end-to-end tests and the start-up benchmarks (sourced, not run): a private X
# display with a window manager, and small timing helpers.

# Makes a temporary folder, $work, that goes away with the X session when the script ends.
make_work_folder() {
    work=$(mktemp -d)
    trap 'stop_x_session; rm -rf "$work"' EXIT
}

# Builds the Release program in build/release.
build_release_program() {
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/release --target kivroFile2 --parallel "$(nproc)" >/dev/null
}

# Starts Xvfb and openbox, logging into the folder; sets DISPLAY, xvfb_pid and wm_pid.
#   start_x_session FOLDER [SCREEN]      (SCREEN default 1024x700x24)
start_x_session() {
    local folder=$1 screen=${2:-1024x700x24}
    exec 3> "$folder/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp > "$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$folder/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$folder/display")"
    openbox > "$folder/wm.log" 2>&1 &
    wm_pid=$!
    sleep 1
}

# Points HOME and the XDG base folders into the folder, so that the user's own folders, settings
# and drives stay out of the run.
#   use_temp_home FOLDER
use_temp_home() {
    mkdir -p "$1/home/Desktop"
    export HOME="$1/home" XDG_CONFIG_HOME="$1/home/config" XDG_DATA_HOME="$1/home/data" \
        XDG_CACHE_HOME="$1/home/cache" XDG_STATE_HOME="$1/home/state"
}

# Closes the program's window through the window manager and checks that the program ends, with
# status 0 and no sanitizer report; otherwise shows the end of its log and fails.
#   close_and_expect_clean_exit PID LOG
close_and_expect_clean_exit() {
    local pid=$1 log=$2 status=0
    xdotool key alt+F4
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program did not end after its window was closed"
        kill "$pid"
        tail -n 40 "$log"
        exit 1
    fi
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "the program ended with status $status"
        tail -n 40 "$log"
        exit 1
    fi
    if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$log"; then
        cat "$log"
        echo "sanitizer report"
        exit 1
    fi
}

stop_x_session() { kill "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; }

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# Waits until the process shows a viewable window; fails with its log when it ends first.
#   wait_for_window PID LOG
wait_for_window() {
    until xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1; do
        if ! kill -0 "$1" 2>/dev/null; then
            echo "the program ended before its window appeared:" >&2
            cat "$2" >&2
            exit 1
        fi
    done
}

# The median of the numbers on standard input, one per line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
