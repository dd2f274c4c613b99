#!/usr/bin/env bash
# Start-up benchmark: time from launch until the main window is mapped and viewable, and the peak
# resident memory once it has settled, for kivroFile 2 and for pcmanfm-qt, started the same way on
# the same empty folder under one Xvfb with a window manager, alternating between the two.
#   bench/startup.sh [RUNS]          (default 10; builds the Release program in build/release)
# Prints the median and the ratio of the medians. Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/x_session.sh

runs=${1:-10}
scripts/ensure-packages g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libicu-dev \
    xvfb openbox xdotool pcmanfm-qt dbus-daemon
# pcmanfm-qt quietly ends without a session bus, so both programs run on a private one.
if [ -z "${STARTUP_BENCH_BUS:-}" ]; then
    STARTUP_BENCH_BUS=1 exec dbus-run-session -- "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
build_release_program

make_work_folder

# A copy of the program so that its data folder is a temporary one; a temporary home so that
# neither program finds settings of an earlier run.
mkdir -p "$work/bin" "$work/empty" "$work/home"
cp build/release/src/kivroFile2 "$work/bin/kivroFile2"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"

start_x_session "$work" 1280x800x24
export QT_QPA_PLATFORM=xcb

# Launches the command, waits for a viewable window of its process, prints "MICROSECONDS KIB".
measure() {
    local start pid elapsed peak
    start=$(now_us)
    "$@" > "$work/program.log" 2>&1 &
    pid=$!
    wait_for_window "$pid" "$work/program.log"
    elapsed=$(( $(now_us) - start ))
    sleep 1
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$elapsed $peak"
}

# One unmeasured start of each, so that both find their libraries in the page cache.
measure "$work/bin/kivroFile2" "$work/empty" >/dev/null
measure pcmanfm-qt "$work/empty" >/dev/null

: > "$work/ours"
: > "$work/theirs"
for _ in $(seq "$runs"); do
    measure "$work/bin/kivroFile2" "$work/empty" >> "$work/ours"
    measure pcmanfm-qt "$work/empty" >> "$work/theirs"
done

ours_time=$(cut -d' ' -f1 "$work/ours" | median)
theirs_time=$(cut -d' ' -f1 "$work/theirs" | median)
ours_peak=$(cut -d' ' -f2 "$work/ours" | median)
theirs_peak=$(cut -d' ' -f2 "$work/theirs" | median)

awk -v ot="$ours_time" -v tt="$theirs_time" -v op="$ours_peak" -v tp="$theirs_peak" -v n="$runs" 'BEGIN {
    printf "%-12s %14s %16s\n", "program", "window shown", "peak resident"
    printf "%-12s %11.1f ms %12d KiB\n", "kivroFile2", ot / 1000, op
    printf "%-12s %11.1f ms %12d KiB\n", "pcmanfm-qt", tt / 1000, tp
    printf "ratio (kivroFile2 / pcmanfm-qt): time %.2f, peak resident %.2f  (median of %d runs)\n", ot / tt, op / tp, n
}'
