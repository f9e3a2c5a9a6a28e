# Shared by the end-to-end scripts: a private HOME with the wrapper's settings (JACK as the
# device, input not muted, the window at a known place), a JACK server with the dummy driver,
# and the application on it. Everything started here is stopped on exit.
work="$(mktemp -d)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="vondmurv-e2e-$$"
settings="$XDG_CONFIG_HOME/VondMurv.settings"
mkdir -p "$XDG_CONFIG_HOME"

cat > "$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="windowX" val="20"/>
  <VALUE name="windowY" val="20"/>
</PROPERTIES>
XML

pids=()
app_pid=""
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    sleep 0.5
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

start_jack() {
    jackd --no-realtime -d dummy -r 48000 -p 256 -C 2 -P 2 > "$work/jackd.log" 2>&1 &
    pids+=($!)
    for i in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.2; done
    jack_lsp > /dev/null 2>&1 || { echo "jackd did not start"; cat "$work/jackd.log"; exit 1; }
}

# start_app APP: starts the application and waits until its JACK ports are there.
start_app() {
    "$1" >> "$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    for i in $(seq 100); do jack_lsp 2>/dev/null | grep -q "^VondMurv:out_1" && break; sleep 0.2; done
    if ! jack_lsp 2>/dev/null | grep -q "^VondMurv:out_1"; then
        echo "the application registered no JACK ports"; jack_lsp; cat "$work/app.log"; exit 1
    fi
}

# The application must still be running: one that crashed (or was stopped by a sanitizer
# report) has failed too.
expect_app_running() {
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "the application stopped during the test"; cat "$work/app.log"; exit 1
    fi
}
