# Shared by the end-to-end scripts: a private HOME with the wrapper's settings (JACK as the
# device, input not muted, the window at a known place), a JACK server with the dummy driver,
# and the application on it. Everything started here is stopped on exit.
work="$(mktemp -d)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" JACK_NO_AUDIO_RESERVATION=1
# The server runs without real-time scheduling unless the script sets e2e_jack_realtime=--realtime.
# One server name per build: if a server of an earlier run was killed outright, JACK reclaims its
# registry entry for a new server of the same name (and only then).
# A script that runs beside the others names its own server with e2e_name.
export JACK_DEFAULT_SERVER="vondmurv-e2e-$(printf '%s' "$app" | cksum | cut -d ' ' -f 1)${e2e_name:+-$e2e_name}"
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
jack_pid=""
# Stops what was started last first (the clients before their display) and the server last,
# giving each time to leave: a server that is killed outright keeps its entry in JACK's
# machine-wide registry, which holds eight servers.
cleanup() {
    local pid i
    local order=()
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do order+=("${pids[i]}"); done
    for pid in "${order[@]}" $jack_pid; do
        kill "$pid" 2>/dev/null
        for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    done
    # E2E_KEEP=1 keeps the work folder (logs, recordings, dumps) for a look after a run.
    [ -n "${E2E_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

run_jack() {
    jackd ${e2e_jack_realtime:---no-realtime} -d dummy -r 48000 -p 256 -C 2 -P 2 > "$work/jackd.log" 2>&1 &
    jack_pid=$!
    for i in $(seq 50); do jack_lsp > /dev/null 2>&1 && return 0; kill -0 "$jack_pid" 2>/dev/null || return 1; sleep 0.2; done
    return 1
}

start_jack() {
    run_jack && return 0
    # Servers killed outright under other names can fill the registry; with no server running,
    # the entries of the ones that are gone are freed, and the server is started once more.
    if grep -q "Too many servers" "$work/jackd.log" && ! pgrep -x jackd > /dev/null; then
        python3 "$(dirname "${BASH_SOURCE[0]}")/reclaim_jack_registry.py" && run_jack && return 0
    fi
    echo "jackd did not start"; cat "$work/jackd.log"; exit 1
}

# start_display WxH: a virtual X display of its own (DISPLAY points at it), for a script that
# must not share the display of the tests around it.
start_display() {
    local number
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
    pids+=($!)
    for i in $(seq 100); do number=$(cat "$work/display" 2>/dev/null); [ -n "$number" ] && break; sleep 0.1; done
    [ -n "$number" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$number"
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

# kill_app: SIGKILL, as a crash or a power cut would end it; the process is then forgotten.
kill_app() {
    kill -9 "$app_pid"
    wait "$app_pid" 2>/dev/null
    local kept=() pid
    for pid in "${pids[@]}"; do [ "$pid" != "$app_pid" ] && kept+=("$pid"); done
    pids=("${kept[@]}")
    app_pid=""
}

# find_window: waits up to ten seconds for the application's main window (sets window).
find_window() {
    local i
    window=""
    for i in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^VondMurv$' 2>/dev/null | head -1)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

# window_geometry: the window's size (win_w win_h) and the editor's inside it (editor_w editor_h,
# at off_x off_y): a 4-pixel frame around it and the wrapper's 26-pixel title bar above it.
window_geometry() {
    local geometry frame=4
    geometry=$(xdotool getwindowgeometry --shell "$window") || return 1
    win_w=$(sed -n 's/^WIDTH=//p' <<< "$geometry"); win_h=$(sed -n 's/^HEIGHT=//p' <<< "$geometry")
    editor_w=$((win_w - 2 * frame)); editor_h=$((win_h - 2 * frame - 26))
    off_x=$frame; off_y=$((frame + 26))
}

# nudge: the pointer one pixel to the right and back. The framework's X event loop waits for the
# connection to become readable; when a repaint has read the connection first, a press or a key
# can sit in the client library's queue, unhandled until more input arrives. A hand on the mouse
# always sends more; a script that drives the window with xdotool nudges after a gesture.
nudge() { xdotool mousemove_relative -- 1 0 mousemove_relative -- -1 0; }

# The application must still be running: one that crashed (or was stopped by a sanitizer
# report) has failed too.
expect_app_running() {
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "the application stopped during the test"; cat "$work/app.log"; exit 1
    fi
}
