# shellcheck shell=bash
# Sourced by the scripts that need a virtual X display of their own.
#
# start_xvfb WORKDIR [XVFB OPTION...]: starts Xvfb on a display number it picks itself (no
# guessing), waits until it accepts connections, and sets XVFB_PID and XVFB_DISPLAY (":N").
# Returns 1, with Xvfb's own log on stderr, when it does not start.
# stop_xvfb: stops it again; safe to call twice, or when none was started.

XVFB_PID=
XVFB_DISPLAY=

start_xvfb() {
    local work=$1
    shift
    # Xvfb writes its display number to fd 3 once it accepts connections; the read ends at that
    # line, or at end of file when Xvfb exits first.
    mkfifo "$work/xvfb-display"
    Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$work/xvfb-display" \
        </dev/null >"$work/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local number
    if ! read -r -t 20 number <"$work/xvfb-display"; then
        cat "$work/xvfb.log" >&2
        echo "Xvfb did not start" >&2
        return 1
    fi
    XVFB_DISPLAY=":$number"
}

stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}
