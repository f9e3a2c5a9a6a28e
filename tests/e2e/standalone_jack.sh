#!/usr/bin/env bash
# End-to-end: the built standalone application, under a virtual display, on a JACK server with
# the dummy driver. A probe client plays a sine into the application and must hear it back, so
# the real device path has processed blocks. Everything started here is stopped here.
set -u
app="$1"; probe="$2"
work="$(mktemp -d)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="vondmurv-e2e-$$"
mkdir -p "$XDG_CONFIG_HOME"

# The wrapper's own settings: JACK as the device, input not muted.
cat > "$XDG_CONFIG_HOME/VondMurv.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    sleep 0.5
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

jackd --no-realtime -d dummy -r 48000 -p 256 -C 2 -P 2 > "$work/jackd.log" 2>&1 &
pids+=($!)
for i in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done
jack_lsp > /dev/null 2>&1 || { echo "jackd did not start"; cat "$work/jackd.log"; exit 1; }

"$app" > "$work/app.log" 2>&1 &
pids+=($!)

for i in $(seq 100); do jack_lsp 2>/dev/null | grep -q "^VondMurv:out_1" && break; sleep 0.2; done
if ! jack_lsp 2>/dev/null | grep -q "^VondMurv:out_1"; then
    echo "the application registered no JACK ports"; jack_lsp; cat "$work/app.log"; exit 1
fi

"$probe" VondMurv 3
status=$?

# The application must still be running: one that crashed (or was stopped by a sanitizer report)
# after the probe heard it has failed too.
if ! kill -0 "${pids[1]}" 2>/dev/null; then
    echo "the application stopped during the test"; cat "$work/app.log"; exit 1
fi
exit $status
