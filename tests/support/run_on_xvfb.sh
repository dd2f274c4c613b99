#!/usr/bin/env bash
# Runs a test program on a private X display with a window manager, for the tests that need a real
# X server; the display ends with the program.
#   run_on_xvfb.sh PROGRAM [ARGUMENT...]
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/x_session.sh"
make_work_folder
start_x_session "$work"
status=0
"$@" || status=$?
exit "$status"
