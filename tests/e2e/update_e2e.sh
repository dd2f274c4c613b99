#!/usr/bin/env bash
# End to end under Xvfb with a window manager: Help > Check For Update asks a web server on
# 127.0.0.1 (started here) for the version file, which names a newer version; the question is
# kept as a screenshot and answered Yes. While the server holds the updater back, the window is
# shown again (kept as a screenshot too). The stand-in updater, fetched and checked against the
# version file's checksum, records how it was started; the program saves its data files and ends.
#   update_e2e.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/e2e_lib.sh"

prepare_shot_run update "$1" "$2" tree

site="$work/site"
mkdir -p "$site/files/kivroFile" "$site/files/kivroUpdater" "$work/tmp"
updater="$site/files/kivroUpdater/kivroUpdater.exe"
printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$@" > "%s.part" && mv "%s.part" "%s"\n' \
    "$work/started" "$work/started" "$work/started" > "$updater"
printf '[kivroFile]\nVERSION=2.2.0\nSHA256=%s\n' "$(sha256sum "$updater" | cut -d' ' -f1)" \
    > "$site/files/kivroFile/kivroFile2.upd"

release="$work/release-updater"
printf '{"/files/kivroUpdater/kivroUpdater.exe": {"hold": "%s"}}' "$release" > "$site/behaviour.json"

/usr/bin/python3 "$e2e_dir/../support/update_server.py" "$site" > "$work/port" 2> "$work/server.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; stop_x_session; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the web server did not start"

export KIVROFILE_UPDATE_SITE="http://127.0.0.1:$(head -n 1 "$work/port")" TMPDIR="$work/tmp"

# The first shown window whose title matches the pattern, waited for up to 20 seconds; empty when
# none came.
shown_window_named() {
    local window=""
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    echo "$window"
}

start_program "$work/tree"
activate_main_window

choose_menu_item Help 3  # "Check For Update"

question=$(shown_window_named '^Information$')
[ -n "$question" ] || fail "the update question never came"
sleep 0.5
import -window root "$shots/update_question.png"
xdotool windowactivate --sync "$question"
xdotool key alt+y

for _ in $(seq 200); do grep -q kivroUpdater "$site/requests.log" 2>/dev/null && break; sleep 0.1; done
grep -q kivroUpdater "$site/requests.log" || fail "the updater was never asked for"
shown=$(shown_window_named "$main_window_title")
[ -n "$shown" ] || fail "the window is hidden while the updater comes"
sleep 0.5
import -window root "$shots/update_downloading.png"
touch "$release"

for _ in $(seq 300); do [ -f "$work/started" ] && break; sleep 0.1; done
[ -f "$work/started" ] || fail "the updater was not started"
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after starting the updater"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error' "$work/program.log"; then
    cat "$work/program.log"
    fail "sanitizer report"
fi

mapfile -t started < "$work/started"
[ "${#started[@]}" -eq 4 ] || fail "the updater got ${#started[@]} arguments: ${started[*]}"
case "${started[0]}" in
    "$work/tmp/"*/kivroUpdater.exe) ;;
    *) fail "the updater was not started from a private folder: ${started[0]}" ;;
esac
[ "${started[1]}" = "$KIVROFILE_UPDATE_SITE/files/kivroFile/" ] || fail "first argument: ${started[1]}"
[ "${started[2]}" = "kivroFile2.exe" ] || fail "second argument: ${started[2]}"
[ "${started[3]}" = "kivroFile2" ] || fail "third argument: ${started[3]}"
# filters.dat is written only when the filter history holds an entry.
for file in settings.xml prefs.xml toolbars.ini hotkeys.xml states1.dat states2.dat launcher.dat; do
    [ -f "$data/$file" ] || fail "$file was not saved"
done
echo "update e2e: passed"
