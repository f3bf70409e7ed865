# Sourced by the window tests: `under_xvfb TOOL... -- "$@"` skips the test (exit 77) when a tool
# is missing, else runs the sourcing script again inside its own Xvfb screen, once.
under_xvfb() {
    local tool
    while [ "$1" != "--" ]; do
        tool=$1
        shift
        command -v "$tool" >/dev/null 2>&1 || { echo "needs $tool"; exit 77; }
    done
    shift
    if [ -z "${GLOW_UNDER_XVFB:-}" ]; then
        GLOW_UNDER_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$@"
    fi
}
