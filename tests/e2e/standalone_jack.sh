#!/usr/bin/env bash
# End-to-end: the built standalone application, under a virtual display, on a JACK server with
# the dummy driver. A probe client plays a sine into the application and must hear it back, so
# the real device path has processed blocks.
set -u
app="$1"; probe="$2"
source "$(dirname "$0")/common.sh"

start_jack
start_app "$app"
"$probe" VondMurv 3
status=$?
expect_app_running
exit $status
