#!/usr/bin/env bash
# Runs a test on a private Xvfb display with a tray host: under_x11.sh TEST [ARGS...]
set -eu
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  trayer --edge top --align right --widthtype request --height 24 > /dev/null 2>&1 &
  tray=$!
  for i in $(seq 1 50); do xwininfo -root -tree 2>/dev/null | grep -q "\"panel\"" && break; sleep 0.1; done
  "$@"; code=$?
  kill $tray 2> /dev/null || true
  exit $code
' under_x11 "$@"
