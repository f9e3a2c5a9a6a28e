#!/usr/bin/env bash
# Runs an end-to-end script, and once more if it failed. A window driven with xdotool on a busy
# machine now and then loses a press, which no retry inside a step can tell from a fault in every
# case. The first run's failure is printed either way, so a fault that comes back is seen, and
# a fault that shows in both runs fails.
set -u
script="$1"; shift
bash "$script" "$@" && exit 0
echo "--- $(basename "$script") failed once (above); running it again"
bash "$script" "$@"
