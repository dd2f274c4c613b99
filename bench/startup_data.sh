#!/usr/bin/env bash
# Start-up with a large data folder: time from launch until the main window is mapped and
# viewable, with a data folder holding 1,000 layouts and 1,000 favourites against one holding only
# what a first run writes, alternating between the two under one Xvfb with a window manager.
#   bench/startup_data.sh [RUNS]     (default 10; builds the Release program in build/release)
# Prints the medians and their ratio. Not a test: the figures depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/x_session.sh

runs=${1:-10}
scripts/ensure-packages g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libicu-dev \
    xvfb openbox xdotool
build_release_program

make_work_folder

# Two copies of the program, each with a data folder of its own beside it.
mkdir -p "$work/plain" "$work/full" "$work/empty" "$work/home"
cp build/release/src/kivroFile2 "$work/plain/kivroFile2"
cp build/release/src/kivroFile2 "$work/full/kivroFile2"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"

start_x_session "$work" 1280x800x24
export QT_QPA_PLATFORM=xcb

# Launches the program, waits for its viewable window, prints the microseconds it took. The
# program is ended as a session end ends it (it saves and quits).
measure() {
    local start pid elapsed
    start=$(now_us)
    "$1" "$work/empty" > "$work/program.log" 2>&1 &
    pid=$!
    wait_for_window "$pid" "$work/program.log"
    elapsed=$(( $(now_us) - start ))
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$elapsed"
}

# First runs write the default data files (and warm the page cache).
measure "$work/plain/kivroFile2" >/dev/null
measure "$work/full/kivroFile2" >/dev/null

# 1,000 layouts of three tabs and 1,000 favourites, on folders that exist.
mkdir -p "$work/tree"
{
    printf '<layouts>\r\n'
    for i in $(seq 1000); do
        mkdir -p "$work/tree/project $i"
        printf ' <layout name="layout %d">\r\n' "$i"
        printf '  <tab shortname="My Computer" longname="::{20D04FE0-3AEA-1069-A2D8-08002B30309D}" />\r\n'
        printf '  <tab shortname="tree" longname="%s" />\r\n' "$work/tree"
        printf '  <tab shortname="project %d" longname="%s/project %d" />\r\n' "$i" "$work/tree" "$i"
        printf ' </layout>\r\n'
    done
    printf '</layouts>\r\n'
} > "$work/full/data/layouts.xml"
{
    printf '<favorites>\r\n'
    for i in $(seq 1000); do
        printf ' <favorite name="favourite %d" shortname="project %d" longname="%s/project %d" />\r\n' \
            "$i" "$i" "$work/tree" "$i"
    done
    printf '</favorites>\r\n'
} > "$work/full/data/favorites.xml"

: > "$work/plain.times"
: > "$work/full.times"
for _ in $(seq "$runs"); do
    measure "$work/plain/kivroFile2" >> "$work/plain.times"
    measure "$work/full/kivroFile2" >> "$work/full.times"
done
grep -c '<layout name' "$work/full/data/layouts.xml" | grep -qx 1000 || { echo "the layouts file changed" >&2; exit 1; }

plain=$(median < "$work/plain.times")
full=$(median < "$work/full.times")
awk -v p="$plain" -v f="$full" -v n="$runs" 'BEGIN {
    printf "%-34s %12s\n", "data folder", "window shown"
    printf "%-34s %9.1f ms\n", "first-run files only", p / 1000
    printf "%-34s %9.1f ms\n", "1,000 layouts and 1,000 favourites", f / 1000
    printf "ratio (large / first-run): %.2f  (median of %d runs)\n", f / p, n
}'
