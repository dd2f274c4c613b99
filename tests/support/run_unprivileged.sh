#!/usr/bin/env bash
# Runs the permission cases of a test program, the tests named "Unprivileged…", as a user that
# file permissions bind. Run as root (as CI does), it drops to nobody: root reads and writes
# every file, so those cases would prove nothing. Run as anyone else, it runs them as that user.
#   run_unprivileged.sh PROGRAM
set -euo pipefail

program=$1
filter='--gtest_filter=*.Unprivileged*'

if [ "$(id -u)" -ne 0 ]; then
    exec "$program" "$filter"
fi

user=65534
group=65534
as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# A clone under a private folder (as /root) is out of the user's reach: run a copy then.
if ! "${as_user[@]}" test -x "$program"; then
    cp "$program" "$work/"
    chmod 755 "$work/$(basename "$program")"
    program="$work/$(basename "$program")"
fi

# A home and runtime folder of the user's own, and a working folder it may enter.
mkdir -m 700 "$work/home" "$work/runtime"
chown "$user:$group" "$work/home" "$work/runtime"
cd "$work"
env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR=/tmp "${as_user[@]}" -- "$program" "$filter"
