#!/usr/bin/env bash
# The window on a real X server: starts the program on a problem file under
# Xvfb, solves the first problem through the window's own key (F5), waits for
# the result and grabs the screen before and after.  It passes when the
# program log names the file's stated key as the finished solve's answer.
#
#   real-window.sh TORVALE PROBLEMS.cp SCREENS_DIR
#
# Exit status: 0 passed, 1 failed, 77 skipped (no X server could be started,
# or a tool it needs is missing).
set -u

readonly SKIPPED=77
if [ $# -ne 3 ]; then
    echo "usage: $0 TORVALE PROBLEMS.cp SCREENS_DIR" >&2
    exit 2
fi
program=$(realpath "$1")
problems=$(realpath "$2")
screens=$3

for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit $SKIPPED
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    if [ -f "$work/run/zadodERO.log" ]; then
        echo "--- program log"
        cat "$work/run/zadodERO.log"
    fi
    if [ -f "$work/torvale.out" ]; then
        echo "--- program output"
        tail -n 40 "$work/torvale.out"
    fi
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while [ $tries -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# The server picks a free display itself and writes its number once it
# accepts clients.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
pids+=($xvfb)
server_settled() { test -s "$work/display" || ! kill -0 "$xvfb" 2>/dev/null; }
wait_for 20 server_settled
if ! test -s "$work/display"; then
    echo "skipped: Xvfb did not start"
    cat "$work/xvfb.err"
    exit $SKIPPED
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# A window manager gives the keyboard focus as a desktop does; without one
# the script sets the focus itself.
# The program starts only once the manager has taken the screen: a window
# mapped while the manager is still starting up can be left unmapped.
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    if command -v xprop >/dev/null; then
        wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
        wait_for 20 wm_ready || echo "note: the window manager did not announce itself within 20 s"
    fi
fi

# The program keeps its settings, logs and records in its working folder and
# its single-instance lock in the runtime folder: both the script's own.
mkdir -p "$work/run" "$work/xdg"
chmod 700 "$work/xdg"
cp "$problems" "$work/run/problems.cp"
expected=$(sed -n 's/^[[:space:]]*ANSWER:[[:space:]]*//p' "$problems" | head -n 1 | tr -d '\r')
[ -n "$expected" ] || fail "the first problem of $problems states no ANSWER"

(
    cd "$work/run" || exit 1
    unset QT_QPA_PLATFORM
    export XDG_RUNTIME_DIR="$work/xdg"
    exec "$program" problems.cp
) >"$work/torvale.out" 2>&1 &
torvale=$!
pids+=($torvale)

# The title names the file once the problems are read and the window takes
# commands.
window=""
find_window() {
    window=$(xdotool search --onlyvisible --name 'problems\.cp' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
wait_for 60 find_window || fail "no window showed the problem file within 60 s"
kill -0 "$torvale" 2>/dev/null || fail "the program ended at start"

mkdir -p "$screens"
grab() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$screens/$1.png"
}
sleep 1
grab real_window_loaded

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers F5

solved() { grep -q "Engine has completed" "$work/run/zadodERO.log" 2>/dev/null; }
wait_for 120 solved || fail "no solve was logged within 120 s of F5"
# The key is played on the board once the result is shown.
sleep 2
grab real_window_solved

line=$(grep -m 1 "Engine has completed" "$work/run/zadodERO.log")
echo "$line"
case "$line" in
*"Engine has completed: $expected "*) ;;
*) fail "the solve's answer is not the stated key $expected" ;;
esac
kill -0 "$torvale" 2>/dev/null || fail "the program ended during the solve"
echo "passed: the window solved problem 1 with $expected; grabs in $screens"
exit 0
