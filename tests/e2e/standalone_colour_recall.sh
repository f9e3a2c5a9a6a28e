#!/usr/bin/env bash
# End-to-end: colour recall in the built standalone application with no editor of its own open.
# The wrapper restores a saved state that carries colours while PRESET RECALL is on; the
# application must apply them, which leaves them in "ui-settings.xml". Everything started here
# is stopped here.
set -u
app="$1"; make_state="$2"
work="$(mktemp -d)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
settings_dir="$HOME/.config/VondMurv"   # the per-user application data folder
mkdir -p "$settings_dir"

pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    sleep 0.3
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cat > "$settings_dir/ui-settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<VondMurvUiSettings colourPresetRecall="1" hueCyan="198.18184" huePurple="256.53845" hueMagenta="313.29544"
    hueBackground="228.57141" factoryPalettesSeeded="1"/>
XML

"$make_state" "$HOME/.config/VondMurv.settings" "12.50,200.00,300.00,100.00,1.200,1.000,1.000,0.500" || {
    echo "could not write the wrapper's settings"; exit 1; }

"$app" > "$work/app.log" 2>&1 &
pid=$!

# Up to a minute: a sanitizer build starts slowly.
for i in $(seq 300); do
    grep -q 'hueCyan="12.5"' "$settings_dir/ui-settings.xml" 2>/dev/null && break
    sleep 0.2
done
if ! grep -q 'hueCyan="12.5"' "$settings_dir/ui-settings.xml"; then
    echo "the recalled colours did not reach ui-settings.xml"; cat "$settings_dir/ui-settings.xml"; cat "$work/app.log"; exit 1
fi
grep -q 'brightCyan="1.2' "$settings_dir/ui-settings.xml" && grep -q 'hueBackground="100.0"' "$settings_dir/ui-settings.xml" || {
    echo "ui-settings.xml holds other colours"; cat "$settings_dir/ui-settings.xml"; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "the application stopped"; cat "$work/app.log"; exit 1; }
exit 0
