#!/usr/bin/env bash
# The game on SDL's software renderer in a real window under Xvfb: what it draws reaches the
# window. The window's pixels, read back from the X server, match the game's own screenshot of
# the same moment (the spa's intro pop-up, with game time stopped), cell by cell.
# Usage: window-software.sh GLOW_SALON_BINARY. Exit 77 (skipped) without xvfb-run, xdotool,
# ImageMagick's import and stream, or python3.
set -u
binary=$1
# shellcheck source=../support/under-xvfb.sh
. "$(dirname "$0")/../support/under-xvfb.sh"
under_xvfb xvfb-run xdotool import stream python3 -- "$@"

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
    grep -qx drawn "$work/out.log" && break
    kill -0 "$game" 2>/dev/null || fail "the game ended before its picture"
    sleep 0.1
done
window=$(xdotool search --sync --name "Glow Salon" | head -1)
# Both as raw 8-bit RGB, 960 x 540; the screenshot once its writer has finished it.
import -window "$window" -depth 8 rgb:shown.rgb || fail "cannot read the window back"
for _ in $(seq 1 100); do
    stream -map rgb -storage-type char drawn.png drawn.rgb 2>/dev/null &&
        [ "$(stat -c %s drawn.rgb)" -eq $((960 * 540 * 3)) ] && break
    sleep 0.1
done

python3 - <<'PY' || fail "the window does not show what the game drew"
width, height, n = 960, 540, 8

def cells(path):
    """Mean colour of each cell of an n x n grid of a raw RGB picture."""
    rgb = open(path, "rb").read()
    assert len(rgb) == width * height * 3, (path, len(rgb))
    sums = [[0, 0, 0, 0] for _ in range(n * n)]
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            cell = sums[y * n // height * n + x * n // width]
            at = (y * width + x) * 3
            for c in range(3):
                cell[c] += rgb[at + c]
            cell[3] += 1
    return [[s[c] / s[3] for c in range(3)] for s in sums]

drawn, shown = cells("drawn.rgb"), cells("shown.rgb")
assert max(max(c) for c in shown) > 64, "the window is dark"
worst = max(abs(a - b) for d, s in zip(drawn, shown) for a, b in zip(d, s))
assert worst < 12, f"a cell differs by {worst:.0f} of 255"
PY
echo "the software renderer's picture reached the window"
