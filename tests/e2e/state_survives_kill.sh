#!/usr/bin/env bash
# End-to-end: a change to the sound survives a killed process. The running application loads a
# state with the output 24 dB down through the wrapper's own menu ("Options", "Load a saved
# state...", with a stand-in for the system's file dialog that answers with that file), is
# killed with SIGKILL three seconds later, is started again and must sound 24 dB down.
set -u
app="$1"; probe="$2"; cli="$3"
command -v xdotool > /dev/null || { echo "xdotool is missing (scripts/run and scripts/test install it)"; exit 1; }
source "$(dirname "$0")/common.sh"

"$cli" state --out "$work/quieter.state" --set outputDb=-24 || exit 1
mkdir -p "$work/bin"
printf '#!/bin/sh\ntouch "%s"\necho "%s"\n' "$work/dialog-asked" "$work/quieter.state" > "$work/bin/zenity"
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"

start_jack
start_app "$app"
"$probe" VondMurv 2 || { echo "the default sound did not come through"; exit 1; }

# The wrapper's "Options" button sits in the title bar at (8, 6), 60 by 18 pixels. Its menu, in
# the framework's default look (a 2-pixel border, 22-pixel items, 10-pixel separators), reads
# "Audio/MIDI Settings...", a separator, "Save current state...", then "Load a saved state..."
# from 56 to 78 pixels down.
window=$(xdotool search --sync --onlyvisible --name '^VondMurv$' | head -1)
# A loaded machine may show the menu before it takes the hover: try the menu up to three times.
for attempt in 1 2 3; do
    xdotool mousemove --window "$window" 38 15 click 1
    nudge
    menu=""
    for i in $(seq 30); do menu=$(xdotool search --onlyvisible --name '^menu$' | head -1); [ -n "$menu" ] && break; sleep 0.1; nudge; done
    [ -n "$menu" ] || continue
    sleep 0.2
    xdotool mousemove --window "$menu" 100 67
    sleep 0.3
    xdotool click 1
    for i in $(seq 20); do [ -e "$work/dialog-asked" ] && break 2; sleep 0.1; nudge; done
    xdotool key Escape
    sleep 0.3
done
[ -n "$menu" ] || { echo "the Options menu did not open"; exit 1; }

sleep 3
[ -e "$work/dialog-asked" ] || { echo "\"Load a saved state...\" was not reached in the Options menu"; exit 1; }
expect_app_running
kill_app
grep -q 'name="filterState"' "$settings" || { echo "no state was stored before the kill"; exit 1; }

start_app "$app"
"$probe" VondMurv 2 quiet || { echo "the restarted application did not bring the change back"; exit 1; }
expect_app_running
