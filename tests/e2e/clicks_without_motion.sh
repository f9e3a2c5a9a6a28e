#!/usr/bin/env bash
# End-to-end: a click with no movement after it is handled at once. The standalone runs on its
# own virtual display and JACK server; the MAIN and LFOs tabs are clicked in turn (150 times by
# default), the pointer resting on each before its press and not moving after it, and each click
# must switch the page within a few seconds. A press left in the display library's queue would
# wait for the next movement of the pointer: here, forever.
#
#     clicks_without_motion.sh APP CLI [CLICKS]
set -u
app="$1"; cli="$2"; clicks="${3:-150}"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xdotool xwd Xvfb jackd python3; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/test installs it)"; exit 1; }
done
e2e_name=clicks
source "$here/common.sh"
tour="python3 $here/tour.py"

start_display 1800x1200
start_jack
start_app "$app"
find_window || { echo "the main window did not appear"; exit 1; }
sleep 1.5   # the editor settles its start-up size
window_geometry || { echo "the window is gone"; exit 1; }
"$cli" ui-tree --page main --size "${editor_w}x${editor_h}" > "$work/tree.txt" || { echo "ui-tree failed"; exit 1; }
read -r main_x main_y _ <<< "$($tour find "$work/tree.txt" name=mainButton)"
read -r lfo_x lfo_y _ <<< "$($tour find "$work/tree.txt" name=lfoButton)"
[ -n "$main_x" ] && [ -n "$lfo_x" ] || { echo "the page buttons are not in the layout"; exit 1; }

# The pages differ below the header; the click must change that area.
late=0
for ((n = 1; n <= clicks; n++)); do
    if ((n % 2)); then x=$lfo_x; y=$lfo_y; else x=$main_x; y=$main_y; fi
    xdotool mousemove --window "$window" $((off_x + x)) $((off_y + y))
    sleep 0.3
    xwd -id "$window" -silent > "$work/before.xwd"
    xdotool click 1
    switched=""
    for i in $(seq 40); do
        sleep 0.1
        xwd -id "$window" -silent > "$work/after.xwd"
        $tour differ "$work/before.xwd" "$work/after.xwd" "$off_x" $((off_y + editor_h / 3)) "$editor_w" $((editor_h / 3)) \
            && switched=1 && break
    done
    [ -n "$switched" ] || { late=$((late + 1)); echo "click $n at $x,$y: the page did not switch within 4 s"; }
done
expect_app_running
echo "$clicks clicks, $late not handled within 4 s"
[ "$late" = 0 ]
