#!/usr/bin/env bash
# The game's desktop manners in a real window under Xvfb: away (minimised, or unmapped where no
# window manager runs) it runs no frames, so its trace's `focus lost` and `focus back` fall on
# one frame and one real time however long it was away; a resized window, then F11 and
# Alt+Enter (where a window manager can make it fullscreen) keep the picture letterboxed to 16:9
# at the window's size, in screenshots the game's own script takes; an Escape tap sent through
# the X server opens the exit pop-up.
# Usage: window-manners.sh GLOW_SALON_BINARY; with GLOW_MANNERS_PICTURES=DIR the pictures are
# kept there. Exit 77 (skipped) without xvfb-run, xdotool or python3. Uses openbox if installed.
set -u
binary=$1
# shellcheck source=../support/under-xvfb.sh
. "$(dirname "$0")/../support/under-xvfb.sh"
under_xvfb xvfb-run xdotool python3 -- "$@"

work=$(mktemp -d)
game=
wm=
trap 'kill $game $wm 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
trace="$work/trace.jsonl"

fail() {
    echo "$1"
    tail -5 "$trace"
    tail -5 "$work/out.log"
    exit 1
}

# Waits up to 20 s for a trace record holding the text $1.
wait_for() {
    for _ in $(seq 1 200); do
        grep -qF -- "$1" "$trace" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "never saw $1 in the trace"
}

# Waits up to 20 s for the game's script to write the picture $1.
wait_for_picture() {
    for _ in $(seq 1 200); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    fail "the script never took $1"
}

if command -v openbox >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1 # a window mapped while the manager starts up can wait for its map event forever
fi

# The script photographs each window change the shell makes, once the trace shows it. Consent
# is given before, so no privacy pop-up keeps the back key from the menu.
printf '%s\n' 'pref-set Consent 1' \
    'until trace focus state=back 60' 'wait 0.5' 'screenshot resized.png' \
    'until trace log "text=fullscreen on" 60' 'wait 0.5' 'screenshot fullscreen.png' \
    'until trace log "text=fullscreen off" 60' 'wait 0.5' 'screenshot windowed.png' \
    'until trace log "text=Exit Button Pressed" 60' >manners.script
ASAN_OPTIONS=detect_leaks=0 "$binary" --network offline --data-dir "$work/data" --trace "$trace" \
    --script manners.script --max-seconds 90 >"$work/out.log" 2>&1 &
game=$!
wait_for '"name":"1. Main Menu Scene"'
window=$(xdotool search --sync --name "Glow Salon" | head -1)
xdotool windowfocus --sync "$window"
sleep 1
xdotool windowsize --sync "$window" 960 600

# Away for two seconds: no frames run, and game and real time do not take the gap.
if [ -n "$wm" ]; then
    xdotool windowminimize --sync "$window"
else
    xdotool windowunmap --sync "$window"
fi
wait_for '"kind":"focus","state":"lost"'
sleep 2
if [ -n "$wm" ]; then
    xdotool windowactivate --sync "$window"
else
    xdotool windowmap --sync "$window"
    xdotool windowfocus --sync "$window"
fi
wait_for '"kind":"focus","state":"back"'
python3 - "$trace" <<'PY' || fail "frames ran while the window was away"
import json, sys
focus = [r for r in map(json.loads, open(sys.argv[1])) if r["kind"] == "focus"]
assert [r["state"] for r in focus] == ["lost", "back"], focus
lost, back = focus
assert back["frame"] == lost["frame"], (lost, back)
assert abs(back["real"] - lost["real"]) < 0.1 and back["time"] == lost["time"], (lost, back)
PY

# Fullscreen over the whole screen and back to the smaller window, then Escape.
wait_for_picture resized.png
xdotool key F11
wait_for_picture fullscreen.png
xdotool key alt+Return
wait_for_picture windowed.png
xdotool key Escape
wait "$game"
status=$?
game=
[ "$status" -eq 0 ] || fail "the script did not end well (status $status)"
grep -qF '"text":"Exit Button Pressed"' "$trace" || fail "Escape did not open the exit pop-up"
[ -n "${GLOW_MANNERS_PICTURES:-}" ] && cp ./*.png "$GLOW_MANNERS_PICTURES"/

# Each picture is the window's size with black bars above and below a 16:9 picture (the X
# server's screen is 16:10).
python3 - "$wm" <<'PY' || fail "the picture does not fill the window as it should"
import struct, sys, zlib

def rows(path):
    """The brightest channel of each pixel, row by row, of an 8-bit RGB(A) PNG."""
    data = open(path, "rb").read()
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    assert depth == 8 and colour in (2, 6), (depth, colour)
    step = 3 if colour == 2 else 4
    packed, at = b"", 8
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            packed += data[at + 8:at + 8 + size]
        at += 12 + size
    raw = zlib.decompress(packed)
    stride = width * step
    previous, out = bytearray(stride), []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up, corner = previous[x], previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                near = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + near) & 255
        out.append([max(line[i:i + 3]) for i in range(0, stride, step)])
        previous = line
    return width, height, out

pictures = [("resized.png", (960, 600), 30)]
if sys.argv[1]:
    pictures += [("fullscreen.png", (1280, 800), 40), ("windowed.png", (960, 600), 30)]
for name, size, bar in pictures:
    width, height, picture = rows(name)
    assert (width, height) == size, (name, width, height)
    for y in (0, bar - 2, height - bar + 1, height - 1):
        assert max(picture[y]) < 16, (name, y, "is not a black bar")
    for y in (bar + 1, height // 2, height - bar - 2):
        assert max(picture[y]) > 64, (name, y, "is not the picture")
PY
echo "away without frames; resized${wm:+, fullscreen and back}, letterboxed; Escape opened the exit pop-up"
