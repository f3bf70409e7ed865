#!/usr/bin/env bash
# The game on SDL's software renderer in a real window under Xvfb: what it draws reaches the
# window. The window's pixels, read back from the X server, match the game's own screenshot of
# the same moment (the spa's intro pop-up, with game time stopped), cell by cell.
# Usage: window-software.sh GLOW_SALON_BINARY. Exit 77 (skipped) without xvfb-run, xdotool,
# ImageMagick's import and convert, or python3.
set -u
binary=$1
# shellcheck source=../support/under-xvfb.sh
. "$(dirname "$0")/../support/under-xvfb.sh"
under_xvfb xvfb-run xdotool import convert python3 -- "$@"

work=$(mktemp -d)
game=
trap 'kill $game 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
    echo "$1"
    tail -5 "$work/out.log"
    exit 1
}

printf '%s\n' 'until timescale 0 5' 'wait 0.5' 'screenshot drawn.png' 'say drawn' 'wait 60' \
    >software.script
SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0 "$binary" --network offline \
    --data-dir "$work/data" --scene "2. Spa Scene" --window-size 960x540 \
    --script software.script >"$work/out.log" 2>&1 &
game=$!
for _ in $(seq 1 300); do
    grep -qx drawn "$work/out.log" && [ -s drawn.png ] && break
    kill -0 "$game" 2>/dev/null || fail "the game ended before its picture"
    sleep 0.1
done
[ -s drawn.png ] || fail "the script never took its picture"
window=$(xdotool search --sync --name "Glow Salon" | head -1)
import -window "$window" -depth 8 shown.ppm || fail "cannot read the window back"
convert drawn.png -depth 8 drawn.ppm || fail "cannot read the screenshot"

python3 - <<'PY' || fail "the window does not show what the game drew"
def ppm(path):
    """Width, height and the RGB bytes of a binary PPM with 8-bit samples."""
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    return int(fields[1]), int(fields[2]), data[at + 1:]

def cells(path, n=8):
    """Mean colour of each cell of an n x n grid."""
    width, height, rgb = ppm(path)
    sums = [[0, 0, 0, 0] for _ in range(n * n)]
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            cell = sums[y * n // height * n + x * n // width]
            at = (y * width + x) * 3
            for c in range(3):
                cell[c] += rgb[at + c]
            cell[3] += 1
    return (width, height), [[s[c] / s[3] for c in range(3)] for s in sums]

drawn_size, drawn = cells("drawn.ppm")
shown_size, shown = cells("shown.ppm")
assert drawn_size == shown_size == (960, 540), (drawn_size, shown_size)
assert max(max(c) for c in shown) > 64, "the window is dark"
worst = max(abs(a - b) for d, s in zip(drawn, shown) for a, b in zip(d, s))
assert worst < 12, f"a cell differs by {worst:.0f} of 255"
PY
echo "the software renderer's picture reached the window"
