#!/usr/bin/env bash
# Runs a command on a private X display with a real window manager: wm-session.sh COMMAND [ARGS...]
# Starts Xvfb on a free display, starts openbox on it, waits until openbox manages the screen, runs
# the command with DISPLAY set and QT_QPA_PLATFORM=xcb, and stops both servers again.
set -euo pipefail

scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the file descriptor it is given.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
if [ ! -s "$scratch/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$scratch/display")"

# A configuration of openbox's own defaults, so that nothing of the machine's changes the frames.
export HOME="$scratch"
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"
# The server may take a moment to accept clients under load; then openbox gets a few tries.
for _ in $(seq 1 100); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in 1 2 3; do
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do
    managed && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  managed && break
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=""
  sleep 0.2
done
if ! managed; then
  echo "openbox did not start on $DISPLAY:" >&2
  cat "$scratch/openbox.log" "$scratch/xvfb.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
"$@"
