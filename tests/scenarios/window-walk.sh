#!/usr/bin/env bash
# The game in a real window under Xvfb, played with real mouse clicks: the main menu's first
# start, Play, the loading screen, the spa and its first tool, Home from its settings panel, and
# back to the menu; then the makeover scene in a second run, an item picked in every group, the
# tick and Next into the dress-up scene, a pick in every group there, the tick and the camera: a
# 1280 x 720 PNG photo in the data folder's screenshots/.
# Usage: window-walk.sh GLOW_SALON_BINARY. Exit 77 (skipped) without xvfb-run or xdotool.
set -u
binary=$1
# shellcheck source=../support/under-xvfb.sh
. "$(dirname "$0")/../support/under-xvfb.sh"
under_xvfb xvfb-run xdotool -- "$@"

work=$(mktemp -d)
game=
trap 'kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
# Starts the game in its window with a fresh trace and these further options.
start() {
    [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
    trace="$work/trace-$#.jsonl"
    ASAN_OPTIONS=detect_leaks=0 "$binary" --network online --data-dir "$work/data" --trace "$trace" \
        --max-seconds 120 "$@" >"$work/out.log" 2>&1 &
    game=$!
}
start

# How many trace records hold the text $1.
seen() {
    local n
    n=$(grep -cF -- "$1" "$trace" 2>/dev/null)
    echo "${n:-0}"
}

fail() {
    echo "$1"
    tail -5 "$trace"
    tail -5 "$work/out.log"
    exit 1
}

# Clicks a point given in design pixels from the centre (x right, y up); the window is
# 1280x720, two thirds of the design size.
click() {
    local x=$((640 + $1 * 2 / 3)) y=$((360 - $2 * 2 / 3))
    xdotool search --sync --name "Glow Salon" mousemove --window %1 "$x" "$y" click 1 >/dev/null
}

# Clicks ($1, $2) once a second until the trace holds the text $3 at least $4 times; a slow
# machine may still be animating the control in.
click_until() {
    for _ in $(seq 1 20); do
        [ "$(seen "$3")" -ge "$4" ] && return 0
        click "$1" "$2"
        for _ in $(seq 1 10); do
            [ "$(seen "$3")" -ge "$4" ] && return 0
            sleep 0.1
        done
    done
    fail "clicking ($1, $2) never brought $3"
}

# Drags with the left button held from ($1, $2) to ($3, $4) in ten steps (design pixels, as
# click), a finger moving a tool.
drag() {
    local x0=$((640 + $1 * 2 / 3)) y0=$((360 - $2 * 2 / 3))
    local x1=$((640 + $3 * 2 / 3)) y1=$((360 - $4 * 2 / 3))
    local window
    window=$(xdotool search --sync --name "Glow Salon" | head -1)
    xdotool mousemove --window "$window" "$x0" "$y0" mousedown 1
    for i in $(seq 1 10); do
        sleep 0.05
        xdotool mousemove --window "$window" $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))
    done
    sleep 0.2
    xdotool mouseup 1
}

# Waits up to 15 s for the trace to hold the text $1 at least $2 times.
wait_for() {
    for _ in $(seq 1 150); do
        [ "$(seen "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    fail "never saw $1 ($2 times) in the trace"
}

wait_for '"name":"1. Main Menu Scene"' 1
wait_for '"kind":"timescale","value":0.0' 1           # the privacy pop-up is up
click_until -190 -220 '"key":"Consent","value":1' 1     # I agree
click_until 389 -186 '"name":"LoadingScene"' 1          # Play
wait_for '"name":"2. Spa Scene"' 1
wait_for '"kind":"timescale","value":0.0' 2           # the spa's intro pop-up is up
resumed=$(seen '"kind":"timescale","value":1.0')
click_until 0 -214 '"kind":"timescale","value":1.0' $((resumed + 1))   # Start
# The pimple remover, once it is up in the tool row, dragged tip first onto a cheek pimple.
for _ in $(seq 1 10); do
    [ "$(seen 'sounds/spa/complete.json')" -ge 1 ] && break
    sleep 0.6
    drag 513 -324 187 -26
    sleep 1.5
done
[ "$(seen 'sounds/spa/complete.json')" -ge 1 ] || fail "the remover never took a pimple off"
click_until 840 420 'Spa Scene Paused' 1                # the settings button
click_until 0 -250 '"name":"LoadingScene"' 2            # Home
wait_for '"name":"1. Main Menu Scene"' 2

# A play scene's intro pop-up (the $1-th stop of time in this run), closed with its Start.
close_intro() {
    wait_for '"kind":"timescale","value":0.0' "$1"
    local resumed
    resumed=$(seen '"kind":"timescale","value":1.0')
    click_until 0 -208 '"kind":"timescale","value":1.0' $((resumed + 1))
    sleep 1.5
}

# Each group of the column on the left, then an item of its panel on the right once the panel
# has slid in and its first showing has scrolled by; each argument is a group's y and its item's
# y, and each pick celebrates.
picks=0
pick_in_every_group() {
    local rows groupY itemY
    for rows in "$@"; do
        read -r groupY itemY <<<"$rows"
        picks=$((picks + 1))
        click -822 "$groupY"
        sleep 2.5
        click_until 758 "$itemY" 'sounds/spa/complete.json' "$picks"
    done
}

start --scene "3. Makeover Scene"
wait_for '"name":"3. Makeover Scene"' 1
close_intro 1
# The first item of each group, but for the lipsticks, whose first is worn already.
pick_in_every_group "303 299" "102 299" "-98 299" "-299 109"
click_until 418 -399 'sounds/spa/task-complete.json' 1  # the tick
click_until 600 -321 '"name":"LoadingScene"' 1          # Next
wait_for '"name":"4. DressUp Scene"' 1
grep -qF '"key":"CheekShades","value":1' "$trace" || fail "the blush picked with a click was not saved"

# The dress-up scene, laid out as the makeover: the first crown, as the second waits behind a
# video, and the second of the others, whose first may be worn already; the tick, and the camera
# button where the tick was.
close_intro 2
pick_in_every_group "303 299" "102 109" "-98 109" "-299 109"
click_until 418 -399 'sounds/spa/task-complete.json' 2  # the tick
click_until 418 -399 '"kind":"photo"' 1                 # the camera
photo=$(grep -o '"kind":"photo","file":"[^"]*"' "$trace" | head -1 | sed 's/.*"file":"//; s/"$//')
case "$photo" in
    "$work/data/screenshots/"*.png) ;;
    *) fail "the photo $photo is not a PNG in the data folder's screenshots/" ;;
esac
# The PNG signature, then the header's width and height, big-endian: 1280 = 5 * 256 and
# 720 = 2 * 256 + 208.
[ "$(od -An -tx1 -N8 "$photo" | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$photo is not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$photo" | tr -s ' ')" = " 0 0 5 0 0 0 2 208" ] ||
    fail "$photo is not 1280 x 720"
echo "walked menu, loading, spa (a pimple off), Home, loading, menu; makeover picks, Next, dress-up"
echo "picks, the tick and the camera: $photo"
