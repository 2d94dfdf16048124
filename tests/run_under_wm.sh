#!/usr/bin/env bash
# Runs a test program in a real X session with a window manager (Xvfb and openbox): what
# only a framed window shows (outer sizes, placement by the frame) and keys composed by
# the keyboard layout are tested there, as users meet them.
#   run_under_wm.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
program="$1"
shift

for tool in Xvfb openbox xprop xdotool wmctrl; do
    command -v "$tool" >/dev/null || { echo "manca $tool: installare le dipendenze dei test (tools/install-deps.sh --tests)"; exit 1; }
done

work=$(mktemp -d)
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../tools/start-xvfb.sh"
start_xvfb "$work" 1600x1000x24

HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox non parte"; cat "$work/openbox.log"; exit 1; }

export QT_QPA_PLATFORM=xcb
export LANG=C.UTF-8
"$program" "$@"
