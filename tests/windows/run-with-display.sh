#!/bin/sh
# Usage: run-with-display.sh <xvfb-run> <program> [args...]
# Runs a Wine program on a virtual display. The prefix's wineserver and desktop
# process take the display of the program that starts them, so any earlier
# ones must be gone first, and these must end before the display does.
set -u
xvfb_run="$1"; shift
"$WINESERVER" -w
exec "$xvfb_run" -a -s "-screen 0 1280x800x24" sh -c '"$@"; status=$?; "$WINESERVER" -w; exit $status' sh "$@"
