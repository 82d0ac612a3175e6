#!/usr/bin/env bash
# Starts KlokkTime under Xvfb with openbox, turns on the layout edit mode (Ctrl+E) and opens the layout
# editor on the Summary button; writes PNGs of the edit mode and of the editor:
#   tools/screenshot-editor.sh PROGRAM_DIR EDITMODE.png EDITOR.png
set -euo pipefail
program_dir=$(realpath "$1")
editmode=$(realpath -m "${2:-editmode.png}")
editor=$(realpath -m "${3:-editor.png}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cp "$program_dir/klokk" "$program_dir"/*.ico "$program_dir/blank Klokk.mdb" "$program_dir/blank.mdb" \
   "$program_dir/Blank Jobs.mdb" "$scratch/"
cp "$program_dir/Blank Jobs.mdb" "$scratch/Jobs.mdb"
sqlite3 "$scratch/Jobs.mdb" "INSERT INTO Projects (JobID, JobName) VALUES
  ('P100','Design review'),('P220','Customer support'),('P310','Release planning'),('P400','Office');"

cd "$scratch"
export QT_QPA_PLATFORM=xcb EDITMODE_PNG="$editmode" EDITOR_PNG="$editor"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  openbox & wm=$!
  sleep 1
  ./klokk & pid=$!
  id=""
  for i in $(seq 1 50); do
    id=$(xdotool search --onlyvisible --name "Klokk" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  if [ -z "$id" ]; then echo "no window found" >&2; kill $pid $wm; exit 1; fi
  sleep 1.5
  xdotool windowactivate --sync "$id"
  sleep 0.5
  # Where the client area lies on the screen, and its size.
  X=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {print \$4}")
  Y=$(xwininfo -id "$id" | awk "/Absolute upper-left Y/ {print \$4}")
  WIDTH=$(xwininfo -id "$id" | awk "/Width:/ {print \$2}")
  HEIGHT=$(xwininfo -id "$id" | awk "/Height:/ {print \$2}")
  # Ctrl+E, then a press on the bare background (between the buttons and the users) shows the hidden
  # controls too.
  xdotool key --window "$id" ctrl+e
  sleep 0.5
  xdotool mousemove $((X + 480)) $((Y + 40)) click 1
  sleep 0.8
  import -window root -crop "$((WIDTH + 16))x$((HEIGHT + 40))+$((X - 8))+$((Y - 32))" "$EDITMODE_PNG"
  # A press on the Summary button opens the editor over it; drag it a little and type into its caption.
  xdotool mousemove $((X + 428)) $((Y + 14)) click 1
  sleep 0.8
  xdotool mousedown 1 mousemove $((X + 434)) $((Y + 18)) sleep 0.2 mousemove $((X + 440)) $((Y + 22)) mouseup 1
  sleep 0.3
  xdotool key End
  xdotool type "!"
  sleep 0.5
  import -window root -crop "$((WIDTH + 16))x$((HEIGHT + 40))+$((X - 8))+$((Y - 32))" "$EDITOR_PNG"
  xdotool key Escape
  sleep 0.3
  kill $pid $wm; wait $pid 2>/dev/null || true
'
echo "wrote $editmode and $editor"
