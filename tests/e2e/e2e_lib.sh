# Shared by the end-to-end scripts (sourced, not run): the program started on a temporary home
# with its trace on, and keys whose effect is read from that trace.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$e2e_dir/../../scripts/lib/x_session.sh"

# The main window's title, as xdotool's --name takes it.
main_window_title='kivroFile \(v2\.1\.2\)'

# Makes the work folder with a copy of the program in $work/bin, so that its data folder is a
# temporary one ($data), and the given folders below $work; then starts the X session.
#   prepare_run PROGRAM [FOLDER...]
prepare_run() {
    make_work_folder
    mkdir -p "$work/bin"
    local folder
    for folder in "${@:2}"; do mkdir -p "$work/$folder"; done
    cp "$1" "$work/bin/kivroFile2"
    data="$work/bin/data"
    start_x_session "$work"
}

# The usual start of a run: $program and $shots (made) from the command line, the work folder as
# prepare_run makes it, and a screenshot "NAME-failed.png" among the shots when the run fails.
#   prepare_shot_run NAME PROGRAM SCREENSHOT_DIR [FOLDER...]
prepare_shot_run() {
    program=$2
    shots=$3
    mkdir -p "$shots"
    prepare_run "$program" "${@:4}"
    failure_shot="$shots/$1-failed.png"
    on_failure() { import -window root "$failure_shot"; }
}

# Starts the copy of the program in $work/bin with the given arguments, its output (the trace
# included) appended to $program_log ($work/program.log unless set); sets program_pid.
#   start_program ARGUMENT...
start_program() {
    use_temp_home "$work"
    export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$e2e_dir/x11_leaks.supp" \
        QT_LOGGING_RULES="kivro.trace.debug=true"
    "$work/bin/kivroFile2" "$@" >> "${program_log:-$work/program.log}" 2>&1 &
    program_pid=$!
}

# Waits for the main window, activates it and sets $window.
activate_main_window() {
    window=$(xdotool search --sync --onlyvisible --name "$main_window_title" | head -n 1)
    xdotool windowactivate --sync "$window"
    sleep 1
}

# Fails the run with the message and the end of the program's log; a script may define
# on_failure to keep more (a screenshot).
fail() {
    echo "$1"
    if declare -F on_failure > /dev/null; then on_failure || true; fi
    tail -n 40 "$work/program.log"
    exit 1
}

# Sends a key and waits until the trace shows, after it, a line holding each given text.
#   key_leads_to KEY TEXT...
key_leads_to() {
    local key=$1 before text
    shift
    before=$(wc -l < "$work/program.log")
    xdotool key "$key"
    for text in "$@"; do
        for _ in $(seq 200); do
            if tail -n +"$((before + 1))" "$work/program.log" | grep -qF -- "$text"; then continue 2; fi
            sleep 0.05
        done
        fail "after $key the trace never showed \"$text\""
    done
}

# Waits until a window with exactly this title is shown or gone; fails after a generous time.
#   wait_window shown|gone TITLE
wait_window() {
    for _ in $(seq 100); do
        if xdotool search --onlyvisible --name "^$2\$" > /dev/null 2>&1; then
            [ "$1" = shown ] && return 0
        else
            [ "$1" = gone ] && return 0
        fi
        sleep 0.1
    done
    fail "the window \"$2\" never was $1"
}

# The number of windows the program shows (its popup menus among them).
shown_windows() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }

# Where the captions of the menu bar stand in the window (the bar starts its first line).
declare -A menu_bar_x=([File]=31 [Options]=82 [Help]=132)
menu_bar_y=14

# Opens a menu of the menu bar ("File", "Options" or "Help") and, once it is up, chooses its Nth
# item with the keys.
#   choose_menu_item MENU N
choose_menu_item() {
    local before
    [ -n "${menu_bar_x[$1]:-}" ] || fail "no menu \"$1\" on the menu bar"
    before=$(shown_windows)
    xdotool mousemove --window "$window" "${menu_bar_x[$1]}" "$menu_bar_y" click 1
    for _ in $(seq 100); do [ "$(shown_windows)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(shown_windows)" -gt "$before" ] || fail "the $1 menu did not open"
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}

# Waits for the window with exactly this title, activates it and sets $dialog to it.
#   activate_dialog TITLE
activate_dialog() {
    wait_window shown "$1"
    dialog=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
    xdotool windowactivate --sync "$dialog"
}
