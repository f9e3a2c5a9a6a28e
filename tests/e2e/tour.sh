#!/usr/bin/env bash
# The user's tour: the built standalone application on its own virtual display and a JACK server
# with the dummy driver, a probe client playing a drum-and-tone loop into it and recording what
# comes out, and the window driven with xdotool through every page the way a musician would.
# Where to click comes from `vondmurv-cli ui-tree` at the window's size (the centre of the named
# control); after each step a picture of the real window lands in OUT/NN-step.png. The sound is
# checked all along (no NaN or infinity, no click at a step change, no xrun the application
# caused), and so are the files the application writes.
#
#     tour.sh APP PROBE CLI OUT
set -u
app="$1"; probe="$2"; cli="$3"; out="$4"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in xdotool xwd Xvfb jackd python3; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/test and scripts/tour install it)"; exit 1; }
done
e2e_name=tour
# As a musician runs it: the server and its clients scheduled in real time (where the system
# allows it), so a loaded machine does not drop cycles.
e2e_jack_realtime=--realtime
source "$here/common.sh"
tour="python3 $here/tour.py"
mkdir -p "$out"
rm -f "$out"/*.png
started=$SECONDS
step_name="start"

# step NAME: the next step, with the time so far.
step() { step_name="$1"; echo "tour: $((SECONDS - started)) s, step $1"; }

fail() {
    echo "tour, step $step_name: $*"
    [ -n "${window:-}" ] && xwd -id "$window" -silent > "$work/failure.xwd" 2> /dev/null \
        && $tour png "$work/failure.xwd" "$out/failure.png" 2> /dev/null && echo "the window then: $out/failure.png"
    echo "--- application log"; tail -n 40 "$work/app.log"
    echo "--- jackd log"; tail -n 20 "$work/jackd.log"
    exit 1
}

# ---- The application, its recording and its window -------------------------------------------

recording=""
runs=0
probe_pid=""
marks=()

# launch: starts the application and a new recording of it, and finds its window.
launch() {
    start_app "$app"
    runs=$((runs + 1))
    recording="$work/run$runs.f32"
    "$probe" VondMurv record "$recording" > "$work/probe$runs.log" 2>&1 &
    probe_pid=$!
    pids+=($probe_pid)
    for i in $(seq 100); do grep -q "recording" "$work/probe$runs.log" && break; sleep 0.1; done
    grep -q "recording" "$work/probe$runs.log" || fail "the probe did not connect: $(cat "$work/probe$runs.log")"
    find_window || fail "the main window did not appear"
    marks=()
    sleep 1.5   # the editor settles its start-up size
    measure_window
    # The server's log from here on tells of this run's xruns (the start-up is the machine's).
    jack_log_from=$(( $(wc -l < "$work/jackd.log") + 1 ))
}

# stop_recording: ends the probe and checks the recording as a whole.
stop_recording() {
    kill -TERM "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null || fail "the probe reported a fault: $(cat "$work/probe$runs.log")"
    local kept=() pid
    for pid in "${pids[@]}"; do [ "$pid" != "$probe_pid" ] && kept+=("$pid"); done
    pids=("${kept[@]}")
    "$probe" check "$recording" "${marks[@]}" > "$work/check$runs.log" 2>&1 \
        || fail "the output of run $runs: $(grep -v '^mark.*[0-9]$' "$work/check$runs.log")"
    grep "(reported)" "$work/check$runs.log" | sed "s/^/tour: reported, /"
    local xruns machine seconds allowed
    read -r xruns machine <<< "$(xruns_by_app)"
    seconds=$(( $(stat -c %s "$recording") / 8 / 48000 ))
    allowed=$((seconds / 30 > machine ? seconds / 30 : machine))
    echo "tour: run $runs lost $xruns cycles to the application alone and $machine to the machine in $seconds s"
    [ "$xruns" -le "$allowed" ] || fail "the application alone lost $xruns cycles in the $seconds s of run $runs (the machine $machine)"
    if [ "$random_to" -gt 0 ]; then
        echo "tour: reported, the application alone lost $(xruns_by_app "$random_from" "$random_to" | cut -d ' ' -f 1) cycles in ALL's random sound"
        random_from=0; random_to=0
    fi
}

# xruns_by_app: the cycles the server lost in this run while the application alone was still
# working on its block ("Running"). One where it had not even been woken ("Triggered"), where
# the probe was late too or where the server's own timer woke late was the machine's. On a
# machine shared with other work a busy moment can still stall the application now and then:
# stop_recording allows one such cycle in 30 seconds, or as many as the machine lost on its own
# (the second number), while an application too slow for its cycle loses one a cycle.
# Lines FROM to TO of the log (xruns_by_app LINE-FROM LINE-TO) count alone; without them, the
# lines of the run outside the random sound ALL made (random_from to random_to), whose load is
# whatever the dice chose: its lost cycles are reported, not failed.
random_from=0
random_to=0
xruns_by_app() {
    local skip_from="$random_from" skip_to="$random_to"
    [ $# -gt 0 ] && skip_from=0 && skip_to=0
    awk -v first="${1:-$jack_log_from}" -v last="${2:-999999999}" -v skip_from="$skip_from" -v skip_to="$skip_to" '
        NR < first || NR > last || (NR >= skip_from && NR <= skip_to) { next }
        /Process error/ { if (app && !other) n++; else m++; app = other = 0; next }
        /client = VondMurv was not finished, state = Running/ { app = 1; next }
        /was not finished|JackTimedDriver::Process XRun/ { other = 1 }
        END { print n + 0, m + 0 }' "$work/jackd.log"
}

# measure_window: the editor's size and where it sits inside the window (common.sh).
measure_window() { window_geometry || fail "the window is gone"; }

# tree PAGE [options]: the layout of the editor at the window's size for that page.
tree() {
    measure_window
    "$cli" ui-tree --page "$1" --size "${editor_w}x${editor_h}" "${@:2}" > "$work/tree.txt" 2> "$work/tree.err" \
        || fail "ui-tree: $(cat "$work/tree.err")"
}

# at KEY=VALUE...: the centre of that control in the last tree (sets x y w h).
at() {
    local found
    found=$($tour find "$work/tree.txt" "$@") || fail "no control with $* on the page"
    read -r x y w h <<< "$found"
}

# The pointer moves first and rests a moment, so the window has its position before the press.
point() { xdotool mousemove --window "$window" $((off_x + $1)) $((off_y + $2)); sleep 0.1; }
# The tour nudges (common.sh) after every gesture and while it waits for one's effect.
click_xy() { point "$1" "$2"; xdotool click "${3:-1}"; sleep 0.05; nudge; sleep 0.2; }
click() { at "$@"; click_xy "$x" "$y"; }
double_click() { at "$@"; point "$x" "$y"; xdotool click --repeat 2 --delay 80 1; sleep 0.05; nudge; sleep 0.25; }
# keys ARGS...: xdotool key or type with those arguments, then a nudge.
keys() { xdotool "$@"; sleep 0.05; nudge; }
# waits_for SECONDS COMMAND...: runs the command every 0.1 s (nudging) until it succeeds.
waits_for() {
    local i limit=$(awk -v s="$1" 'BEGIN { printf "%d", s * 10 }')
    shift
    for ((i = 0; i < limit; i++)); do
        "$@" && return 0
        nudge
        sleep 0.1
    done
    "$@"
}

# design_x ORIGIN OFFSET: a point OFFSET layout pixels from ORIGIN, in window pixels. The compact
# scaling mode (the first start's) lays out 1220 pixels wide and zooms that to the window.
design_x() { awk -v o="$1" -v d="$2" -v w="$editor_w" 'BEGIN { printf "%d", o + d * w / 1220 + 0.5 }'; }

# drag X1 Y1 X2 Y2: a press, a movement in steps and a release, in editor pixels.
drag() {
    local i steps=12
    point "$1" "$2"
    xdotool mousedown 1
    sleep 0.1
    for i in $(seq $steps); do
        xdotool mousemove --window "$window" $((off_x + $1 + ($3 - $1) * i / steps)) $((off_y + $2 + ($4 - $2) * i / steps))
        sleep 0.03
    done
    sleep 0.1
    xdotool mouseup 1
    sleep 0.05
    nudge
    sleep 0.25
}

# seen_click X Y AX AY AW AH [BUTTON]: a click at X Y that must show inside the area; on a busy
# machine the window now and then loses a press, so a click that showed nothing is made again.
# The window is read before the press with the pointer already resting there, so a hover alone
# does not count as the click's effect.
seen_click() {
    local try i
    for try in 1 2 3; do
        point "$1" "$2"
        sleep 0.2
        xwd -id "$window" -silent > "$work/unseen.xwd"
        click_xy "$1" "$2" "${7:-1}"
        for i in 1 2 3 4 5; do
            sleep 0.2
            xwd -id "$window" -silent > "$work/seen.xwd"
            $tour differ "$work/unseen.xwd" "$work/seen.xwd" $((off_x + $3)) $((off_y + $4)) "$5" "$6" && return 0
            nudge
        done
    done
    fail "a click at $1,$2 showed nothing"
}
# seen_click_on KEY=VALUE...: a seen click on the centre of that control, inside its own area.
seen_click_on() { at "$@"; seen_click "$x" "$y" $((x - w / 2)) $((y - h / 2)) "$w" "$h"; }


# shot NAME: a dump of the real window (kept for comparisons) and its picture OUT/NAME.png.
# The PNG is written beside the tour (pictures_written waits for them all).
pictures=()
shot() {
    sleep 0.2
    xwd -id "$window" -silent > "$work/$1.xwd" || fail "xwd could not read the window"
    $tour png "$work/$1.xwd" "$out/$1.png" &
    pictures+=($!)
}
pictures_written() {
    local job
    for job in "${pictures[@]}"; do wait "$job" || fail "a picture could not be written"; done
    pictures=()
}

# differs A B X Y W H: the two dumps differ inside the editor area.
differs() { $tour differ "$work/$1.xwd" "$work/$2.xwd" $((off_x + $3)) $((off_y + $4)) "$5" "$6"; }

# ---- The sound ---------------------------------------------------------------------------------

frames_now() { echo $(( $(stat -c %s "$recording") / 8 )); }
# mark [report]: a step change is made now (the recording is checked for a click around it;
# with "report" a click there is printed in the log but does not fail the tour).
mark() { marks+=("$(frames_now)${1:+:$1}"); }
# listen SECONDS: waits, then span holds the frames of the last 0.8 s.
listen() { sleep "$1"; local now; now=$(frames_now); span="$((now - 38400)) $now"; }
residual() { "$probe" residual "$recording" $span | awk '{ print $2 }'; }
# difference OTHER_SPAN: how far the last span differs from an earlier one (dB).
difference() { "$probe" difference "$recording" $span "${1%% *}" | awk '{ print $2 }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
expect_dry() { local r; r=$(residual); below "$r" -40 || fail "$1 (the output is $r dB from the input)"; }
expect_wet() { local r; r=$(residual); below "$r" -30 && fail "$1 (the output is only $r dB from the input)"; }
expect_changed_from() { local d; d=$(difference "$1"); below "$d" -30 && fail "$2 (only $d dB from before)"; }

# ---- The state and files -----------------------------------------------------------------------

app_data="$HOME/.config/VondMurv"
# settled NAME: the state the wrapper stored after the last gesture, listed in NAME.txt. The
# application stores the state about two seconds after the sound last changed: this waits for a
# stored state other than the last one read (five seconds at most, for a gesture that changed
# nothing) and for it to stay put. stored NAME: the state stored now.
stored_before="$work/none"
settled() {
    local i
    for i in $(seq 25); do
        sleep 0.25
        nudge
        $tour state "$settings" "$work/$1.state" 2> /dev/null && ! cmp -s "$work/$1.state" "$stored_before" && break
    done
    stored "$1"
}
stored() {
    local i
    $tour state "$settings" "$work/$1.state" 2> /dev/null
    for i in $(seq 20); do
        sleep 0.2
        $tour state "$settings" "$work/$1.again.state" 2> /dev/null && cmp -s "$work/$1.state" "$work/$1.again.state" && break
        cp "$work/$1.again.state" "$work/$1.state" 2> /dev/null
    done
    "$cli" state --in "$work/$1.state" > "$work/$1.txt" 2> "$work/$1.err" || fail "the stored state does not load: $(cat "$work/$1.err")"
    stored_before="$work/$1.state"
}
# click_stored NAME BUTTON KEY=VALUE...: a click on that control that must store a new state
# (settled into NAME). A press the loaded window lost, which stores nothing anew, is made again,
# up to three times; a press that stored the wrong state is left for the caller's check.
click_stored() {
    local name="$1" button="$2" before="$stored_before" try
    shift 2
    for try in 1 2 3; do
        at "$@"
        click_xy "$x" "$y" "$button"
        settled "$name"
        cmp -s "$work/$name.state" "$before" || return 0
    done
}
same_state() { cmp -s "$work/$1.txt" "$work/$2.txt"; }
value_of() { sed -n "s/^$2=//p" "$work/$1.txt"; }

# ---- Set-up ------------------------------------------------------------------------------------

start_display 2600x1700
start_jack

# The update manifest, served on this machine, announces a newer version.
mkdir -p "$work/site"
cat > "$work/site/manifest.json" <<JSON
{ "schemaVersion": 1, "products": { "VondMurv": [
  { "channel": "stable", "version": "1.9.0", "downloadPage": "https://example.invalid/vondmurv-1.9.0" } ] } }
JSON
python3 - "$work/site" "$work/port" > "$work/server.log" 2>&1 <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
pids+=($!)
for i in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the manifest server did not start: $(cat "$work/server.log")"
export VONDMURV_TEST_MANIFEST_URL="http://127.0.0.1:$(cat "$work/port")/manifest.json"

# A sound for step 10: slot 1's filter, low, with its mix moved by a slow LFO 1.
presets_dir=""
"$cli" state --out "$work/Slow Mix Sweep.vmpreset" --set slot01_aperture_cutoff=300 --set slot01_aperture_mix=0.5 \
    --set lfo1Mode=0 --set lfo1Rate=0.3 --set mod01Enabled=1 --set mod01Source=1 --set mod01Destination=55 \
    --set mod01Amount=0.5 > /dev/null || fail "vondmurv-cli state could not write the slow LFO preset"

# ---- 1. Start ----------------------------------------------------------------------------------
step "1 start"
launch
tree main
at name=root
[ "$editor_w" = "$w" ] && [ "$editor_h" = "$h" ] || fail "the window is ${editor_w}x${editor_h}, not the start-up size ${w}x${h}"
[ -f "$app_data/ui-settings.xml" ] || fail "no ui-settings.xml under HOME"
for n in 1 2 3 4; do grep -q "userPalette$n=" "$app_data/ui-settings.xml" || fail "factory palette $n is missing from ui-settings.xml"; done
listen 1.5
expect_dry "the default sound is not the input"
dry_span="$span"
shot 01-start

# ---- 2. Presets --------------------------------------------------------------------------------
step "2 presets"
seen_click_on name=loadButton
tree presets
previous="$dry_span"
# A preset replaces the whole sound at once: a jump at these step changes is reported in the
# log, not failed (an audition can click; the other gestures' changes must not).
for row in 0 1 3; do
    mark report
    seen_click_on class=RowComponent within=VondMurvPresetList nth=$row
    listen 1.6
    expect_changed_from "$previous" "factory preset row $row did not change the sound"
    previous="$span"
done
shot 02-browser
mark report
click name=cancelButton
listen 1.6
expect_dry "CANCEL did not bring the default sound back"
seen_click_on name=loadButton
tree presets
mark report
double_click class=RowComponent within=VondMurvPresetList nth=3
listen 1.6
expect_wet "the double-clicked preset did not stay"
kept_span="$span"
shot 02-presets
settled kept


# ---- 3. A card's type, a Deep Edit knob, Undo and Redo ----------------------------------------
step "3 card and Deep Edit"
tree main --state "$work/kept.state"
at class=EffectCard place=0
card_x=$x; card_title_y=$(design_x $((y - h / 2)) 15)
first_slot=$(( $(value_of kept effectOrder | cut -d, -f1) + 1 ))
old_type=$(value_of kept "slot$(printf %02d "$first_slot")Type")
at class=DeepEditor
deep_x=$((x - w / 2)); deep_y=$((y - h / 2)); deep_w=$w
shot 03-before-type
# The menu opens below the title, over the card.
seen_click "$card_x" "$card_title_y" $((card_x - 60)) $((card_title_y + 15)) 120 60 3
for i in $(seq 30); do xdotool search --onlyvisible --name '^menu$' > /dev/null 2>&1 && break; sleep 0.1; done
xdotool search --onlyvisible --name '^menu$' > /dev/null 2>&1 || fail "the type menu did not open"
mark
# The menu opens on the current type: the next one down is another.
keys key --delay 80 Down Return
settled typed
new_type=$(value_of typed "slot$(printf %02d "$first_slot")Type")
[ "$new_type" != "$old_type" ] || fail "the type menu left slot $first_slot at type $old_type"
shot 03-type
differs 03-before-type 03-type $((card_x - 100)) $((card_title_y - 12)) 200 24 || fail "the card's title did not change"
differs 03-before-type 03-type "$deep_x" "$deep_y" "$deep_w" 60 || fail "Deep Edit's title and tabs did not change"
tree main --state "$work/typed.state"
at class=SliderWithRightClick within=DeepEditor nth=0
mark
drag "$x" "$y" "$x" $((y - 70))
settled dragged
same_state dragged typed && fail "dragging the Deep Edit knob changed nothing"
shot 03-knob
mark
click_stored undone 1 name=undoButton
same_state undone typed || fail "Undo did not restore the knob: $(diff "$work/typed.txt" "$work/undone.txt" | head -4)"
mark
click_stored redone 3 name=undoButton
same_state redone dragged || fail "Redo did not bring the knob back: $(diff "$work/dragged.txt" "$work/redone.txt" | head -4)"
shot 03-undo-redo

# ---- 4. Reordering ----------------------------------------------------------------------------
step "4 reorder"
tree main --state "$work/redone.state"
at class=EffectCard place=2
from_x=$x; from_y=$(design_x $((y - h / 2)) 15)
at class=EffectCard place=6
mark
drag "$from_x" "$from_y" "$x" "$y"
settled moved
[ "$(value_of moved effectOrder)" != "$(value_of redone effectOrder)" ] || fail "dragging card 3 onto card 7 left the order $(value_of redone effectOrder)"
shot 04-reordered
mark
click_stored unmoved 1 name=undoButton
same_state unmoved redone || fail "one Undo did not put the order back: $(value_of unmoved effectOrder)"
shot 04-undone

# ---- 5. LFOs -----------------------------------------------------------------------------------
step "5 LFOs and the matrix"
click name=lfoButton
tree modulation:2 --state "$work/unmoved.state"
click class=TabBarButton text="LFO 2"
# The timing list opens on Sync: Free, above it, lets the LFO run while the transport stands.
at class=ComboBox within=LfoPanel nth=1
seen_click "$x" "$y" $((x - w / 2)) $((y + h / 2 + 2)) "$w" 40
for i in $(seq 30); do xdotool search --onlyvisible --name '^menu$' > /dev/null 2>&1 && break; sleep 0.1; done
keys key --delay 80 Up Return
settled free
[ "$(value_of free lfo2Mode)" = 0 ] || fail "LFO 2's timing did not turn to Free"
tree modulation:2 --state "$work/free.state"
at class=SliderWithRightClick within=LfoPanel tooltip="Rate*"
mark
drag "$x" "$y" $((x + w / 8)) "$y"
settled lfo
[ "$(value_of lfo lfo2Rate)" != "$(value_of free lfo2Rate)" ] || fail "dragging LFO 2's rate left it at $(value_of free lfo2Rate)"
shot 05-lfos
# LFO 2's tile onto the first matrix row, whose destination is slot 2's downsampling.
[ "$(value_of lfo mod01Destination)" != 0 ] || fail "the first matrix row has no destination to modulate"
click name=matrixButton
tree matrix --state "$work/lfo.state"
at class=ModSourceMiniDisplay within=MatrixPage nth=1
tile_x=$x; tile_y=$y
at class=MatrixRow nth=0
mark
drag "$tile_x" "$tile_y" "$x" "$y"
settled routed
[ "$(value_of routed mod01Source)" = 2 ] || fail "the first row's source is $(value_of routed mod01Source), not LFO 2"
shot 05-matrix
# The row's destination on MAIN: slot 2 in Deep Edit, its ring moving with LFO 2.
click name=mainButton
tree deep-edit:2 --state "$work/routed.state"
place=$(tr , '\n' <<< "$(value_of routed effectOrder)" | grep -n -x 1 | cut -d: -f1)
at class=EffectCard place=$((place - 1))
click_xy "$x" "$(design_x $((y - h / 2)) 15)"
at class=SliderWithRightClick within=DeepEditor tooltip="Downsample*"
ring_x=$((x - w / 2)); ring_y=$((y - h / 2)); ring_w=$w; ring_h=$h
shot 05-ring-a
sleep 0.3
shot 05-ring-b
sleep 0.3
shot 05-ring-c
differs 05-ring-a 05-ring-b "$ring_x" "$ring_y" "$ring_w" "$ring_h" || differs 05-ring-a 05-ring-c "$ring_x" "$ring_y" "$ring_w" "$ring_h" \
    || fail "the modulated control's ring did not move"

# ---- 6. Randomise everything, and one Undo -----------------------------------------------------
step "6 randomise all"
# save_preset NAME: SAVE, a click in the name field, the name typed over the proposed one,
# Return; the file must appear.
tree presets:save
at name=nameEditor
name_field_x=$x; name_field_y=$y
saved_file() { saved=$(find "$HOME" -name "$1.vmpreset" -type f | head -1); [ -n "$saved" ]; }
save_preset() {
    tree main
    seen_click_on name=saveButton
    xdotool windowfocus "$window" 2> /dev/null
    click_xy "$name_field_x" "$name_field_y"
    keys key ctrl+a
    keys type --delay 20 "$1"
    keys key Return
    waits_for 10 saved_file "$1" || fail "SAVE wrote no \"$1.vmpreset\""
}
save_preset "Tour Before"
before_file="$saved"
presets_dir="$(dirname "$before_file")"
listen 0.2
before_span="$span"
tree transmission
at name=transmissionOverlay
overlay_x=$((x - w / 2)); overlay_y=$((y - h / 2)); overlay_w=$w; overlay_h=$h
# The transmission comes from the logo's hidden spot, a right click at (205.5, 56) of the logo
# area in the layout's own pixels.
tree main
at name=logoArea
shot 06-before
seen_click "$(design_x "$((x - w / 2))" 205.5)" "$(design_x "$((y - h / 2))" 56)" "$overlay_x" "$overlay_y" "$overlay_w" "$overlay_h" 3
sleep 0.3
shot 06-transmission
# ALL and its Undo replace the whole sound at once too: a jump there is reported, not failed.
mark report
random_from=$(( $(wc -l < "$work/jackd.log") + 1 ))
click name=randomAllButton
listen 1.4
shot 06-randomised
expect_changed_from "$before_span" "ALL did not change the sound"
mark report
click name=undoButton
save_preset "Tour After"
random_to=$(wc -l < "$work/jackd.log")
"$cli" state --in "$before_file" > "$work/before-all.txt" && "$cli" state --in "$saved" > "$work/after-all.txt" \
    || fail "vondmurv-cli could not read the saved presets"
cmp -s "$work/before-all.txt" "$work/after-all.txt" \
    || fail "one Undo did not return the state from before ALL: $(diff "$work/before-all.txt" "$work/after-all.txt" | head -6)"

# ---- 7. A user preset --------------------------------------------------------------------------
step "7 user preset"
# Undo's change has been stored by now (two seconds after it, while "Tour After" was saved).
sleep 0.5
stored current
save_preset "Tour 1"
tour_file="$saved"
[ "$(dirname "$tour_file")" = "$presets_dir" ] || fail "\"Tour 1\" went to $(dirname "$tour_file"), not the presets folder"
"$cli" state --in "$tour_file" > "$work/tour1.txt" || fail "\"Tour 1\" does not read back"
cmp -s "$work/tour1.txt" "$work/current.txt" || fail "\"Tour 1\" holds other parameters than the sound"
mark report
click name=initButton
settled init
same_state init current && fail "INIT changed nothing"
# load_user_preset NAME STATE: LOAD, USER, a double click on that preset's row (the browser
# lists them in natural order, ignoring case); STATE is the stored state then.
load_user_preset() {
    local row
    row=$(ls "$presets_dir" | sed -n 's/\.vmpreset$//p' | sort -f -V | grep -n -x -F "$1" | cut -d: -f1)
    [ -n "$row" ] || fail "\"$1\" is not in the presets folder"
    tree main
    seen_click_on name=loadButton
    tree presets
    click name=userButton
    tree presets:user
    mark report
    double_click class=RowComponent within=VondMurvPresetList nth=$((row - 1))
    settled "$2"
}
load_user_preset "Tour 1" reloaded
same_state reloaded current || fail "\"Tour 1\" loaded back other parameters: $(diff "$work/current.txt" "$work/reloaded.txt" | head -4)"
shot 07-user-preset

# ---- 8. Settings -------------------------------------------------------------------------------
step "8 settings"
tree settings:ui
seen_click_on name=logoArea
shot 08-settings
click class=TextButton text=UI within=settingsLayer
hue_before=$(grep -o 'hueCyan="[^"]*"' "$app_data/ui-settings.xml")
at class=HueSlider nth=0
shot 08-before-hue
# The settings file takes the new hue a moment later; a press the loaded window lost is made again.
hue_moved() { ! grep -q "$hue_before" "$app_data/ui-settings.xml"; }
for try in 1 2 3; do
    click_xy $((x - w / 4 - 6 * (try - 1))) "$y"
    waits_for 3 hue_moved && break
done
grep -q "$hue_before" "$app_data/ui-settings.xml" && fail "the cyan hue slider did not move the cyan hue"
shot 08-hue
differs 08-before-hue 08-hue 0 0 "$editor_w" 30 || fail "the window did not re-tint"
click class=PaletteButton nth=5
waits_for 5 grep -q 'userPalette5=' "$app_data/ui-settings.xml" || fail "no palette was stored in the fifth slot"
click class=TextButton text=SAVE within=UiSettingsPage
xdotool windowfocus "$window" 2> /dev/null
keys key ctrl+a; keys type --delay 20 "Tour"; keys key Return
colour_profile_saved() { [ -n "$(find "$HOME" -name 'Tour.vmcolours' -type f)" ]; }
waits_for 10 colour_profile_saved || fail "no colour profile \"Tour\" was saved"
shot 08-ui
tree settings:random
click class=TextButton text=RANDOMISATION within=settingsLayer
at class=Slider within=ProfileSliderRow nth=0
drag $((x - w / 4)) "$y" $((x + w / 4)) "$y"
waits_for 5 grep -q . "$app_data/randomisation-settings.xml" 2> /dev/null || fail "moving a probability row wrote no randomisation-settings.xml"
shot 08-randomisation
click class=TextButton text=MIDI within=settingsLayer
shot 08-midi
tree settings:updates
click name=CLOSE within=settingsLayer
shot 08-no-notice
seen_click_on name=logoArea
click class=TextButton text=UPDATES within=settingsLayer
click class=TextButton text="CHECK FOR UPDATES"
sleep 1.2
shot 08-updates
click name=CLOSE within=settingsLayer
notice_shown() {
    xwd -id "$window" -silent > "$work/notice.xwd" \
        && differs 08-no-notice notice "$(design_x 0 20)" "$(design_x 0 128)" "$(design_x 0 252)" "$(design_x 0 17)"
}
waits_for 5 notice_shown || fail "CHECK against a newer version showed no notice in the header"
shot 08-notice



# ---- 9. The scaling modes ----------------------------------------------------------------------
step "9 scaling"
scaling_mode() { sed -n 's/.*scalingMode="\([0-9]\)".*/\1/p' "$app_data/ui-settings.xml"; }
in_mode() { [ "$(scaling_mode)" = "$wanted" ]; }
for mode in 0:-220:-120:compact 1:420:300:relaxed 2:-160:-90:classic; do
    IFS=: read -r wanted dx dy name <<< "$mode"
    if [ "$(scaling_mode)" != "$wanted" ]; then
        tree settings:ui
        seen_click_on name=logoArea
        click class=TextButton text=UI within=settingsLayer
        for i in 1 2 3; do
            [ "$(scaling_mode)" = "$wanted" ] && break
            # Each mode lays the window out anew (and may resize it): the button is looked up again.
            tree settings:ui
            click class=TextButton text="*WINDOW SCALING" within=UiSettingsPage
            waits_for 2 in_mode
            sleep 0.3   # the window takes the mode's size
        done
        [ "$(scaling_mode)" = "$wanted" ] || fail "the scaling button did not reach the $name mode"
        tree settings:ui
        click name=CLOSE within=settingsLayer
    fi
    # The window's size in this mode, and its corner: the main page's tree at that size.
    sleep 0.5
    tree main
    at class=ResizableCornerComponent
    before_size="${editor_w}x${editor_h}"
    drag "$x" "$y" $((x + dx)) $((y + dy))
    # The new size, once the window has held it for a moment.
    for j in $(seq 20); do
        sleep 0.15
        measure_window
        [ "${editor_w}x${editor_h}" != "$before_size" ] && break
    done
    sleep 0.2
    tree main
    [ "${editor_w}x${editor_h}" != "$before_size" ] || fail "dragging the corner left the $name window at $before_size"
    at name=root
    [ "$w" = "$editor_w" ] && [ "$h" = "$editor_h" ] || fail "the $name window is ${editor_w}x${editor_h}, its layout ${w}x${h}"
    $tour whole "$work/tree.txt" > "$work/whole.txt" || fail "the $name layout at ${editor_w}x${editor_h} is not whole: $(head -3 "$work/whole.txt")"
    shot "09-$name"
done

# ---- 10. A slow LFO on a mix -------------------------------------------------------------------
step "10 slow LFO"
cp "$work/Slow Mix Sweep.vmpreset" "$presets_dir/"
load_user_preset "Slow Mix Sweep" slow
[ "$(value_of slow mod01Destination)" = 55 ] || fail "the slow LFO preset did not load"
tree main --state "$work/slow.state"
at class=QuickControlSlider nth=1
shot 10-slow-a
sleep 1
shot 10-slow-b
differs 10-slow-a 10-slow-b $((x - w / 2)) $((y - h / 2)) "$w" "$h" || fail "the modulated MIX ring did not move in a second"
from=$(frames_now)
sleep 3.4
# The loop lasts one second, four of the probe's windows: windows a second apart hear the same
# part of it, so only the LFO moves them. A still mix keeps each such set within a few tenths of
# a dB; in 3.4 s this sweep has moved one set by 3.5 dB or more, and more than 2 dB is asked.
windows=$("$probe" windows "$recording" "$from" "$(frames_now)")
awk '{ best = 0
       for (k = 2; k <= 5; k++) {
           lo = hi = $k
           for (i = k + 4; i <= NF; i += 4) { if ($i < lo) lo = $i; if ($i > hi) hi = $i }
           if (hi - lo > best) best = hi - lo
       }
       exit !(best > 2) }' <<< "$windows" \
    || fail "the output did not follow the LFO ($windows)"

# ---- 11. Quit, start again; a kill, start again ------------------------------------------------
step "11 restart"
stored last
cp "$app_data/ui-settings.xml" "$work/ui-settings-before.xml"
size_before="${win_w}x${win_h}"
stop_recording
click_xy $((win_w - 19 - off_x)) $((17 - off_y))
for i in $(seq 100); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2> /dev/null && fail "the close button did not quit the application"
wait "$app_pid"
status=$?
[ "$status" = 0 ] || fail "the application quit with status $status"
launch
measure_window
[ "${win_w}x${win_h}" = "$size_before" ] || fail "the window came back at ${win_w}x${win_h}, not $size_before"
for attribute in scalingMode hueCyan huePurple hueMagenta hueBackground userPalette5; do
    [ "$(grep -o "$attribute=\"[^\"]*\"" "$app_data/ui-settings.xml")" = "$(grep -o "$attribute=\"[^\"]*\"" "$work/ui-settings-before.xml")" ] \
        || fail "$attribute did not come back"
done
stored restarted
same_state restarted last || fail "the sound did not come back: $(diff "$work/last.txt" "$work/restarted.txt" | head -4)"
shot 11-restarted
listen 0.5
expect_wet "the restarted application lost its sound"
sleep 1
stop_recording
kill_app
launch
expect_app_running
shot 11-after-kill
# Nothing it wrote is damaged: every settings file reads, the state loads, every preset loads.
for file in "$app_data/ui-settings.xml" "$settings" "$app_data/randomisation-settings.xml"; do
    python3 -c 'import sys, xml.etree.ElementTree as ET; ET.parse(sys.argv[1])' "$file" 2> /dev/null || fail "$file is damaged"
done
grep -Eq '^[0-9]+ *x *[0-9]+' "$app_data/editor-size.txt" || fail "editor-size.txt is damaged: $(head -c 80 "$app_data/editor-size.txt")"
stored after-kill
same_state after-kill last || fail "the state after the kill is not the last one"
for preset in "$presets_dir"/*.vmpreset; do
    "$cli" state --in "$preset" > /dev/null 2>&1 || fail "$(basename "$preset") does not load"
done
stop_recording
xdotool mousemove --window "$window" $((win_w - 19)) 17 click 1

pictures_written
# The time is reported, not held against the tour: a slow or busy machine is no fault of the
# application (the ctest timeout still stops a tour that hangs).
if [ $((SECONDS - started)) -le 180 ]; then
    echo "tour: $((SECONDS - started)) s, within three minutes"
else
    echo "tour: $((SECONDS - started)) s, over three minutes (reported)"
fi
