#!/usr/bin/env bash
# Starts KlokkTime under Xvfb with openbox in a scratch program directory holding a sample week of
# records, opens the summary, runs Daily Hours and opens the chart, and writes a PNG of the chart
# window: tools/screenshot-chart.sh PROGRAM_DIR OUT.png
set -euo pipefail
program_dir=$(realpath "$1")
out=$(realpath -m "${2:-chart.png}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cp "$program_dir/klokk" "$program_dir"/*.ico "$program_dir"/*.qm "$program_dir/blank Klokk.mdb" "$program_dir/blank.mdb" \
   "$program_dir/Blank Jobs.mdb" "$scratch/"
user=$(id -un | tr '[:lower:]' '[:upper:]')
cp "$program_dir/blank.mdb" "$scratch/$user.mdb"

# A sample week in 1999, the year a first opening of the summary shows.
rec() { echo "('$1', '$2', '1999-06-$3 $4:00+02:00', '1999-06-$3 $5:00+02:00'),"; }
{
  echo "INSERT INTO Klokk (JobID, JobName, KlokkInTime, KlokkOutTime) VALUES"
  rec P100 'Design review' 14 08:00 11:30
  rec P220 'Customer support' 14 12:00 15:45
  rec P100 'Design review' 15 08:15 12:00
  rec P310 'Release planning' 15 12:30 14:00
  rec P220 'Customer support' 16 08:00 16:15
  rec P100 'Design review' 17 09:00 13:30
  rec P310 'Release planning' 17 14:00 16:30
  echo "('P220', 'Customer support', '1999-06-18 08:00:00+02:00', '1999-06-18 12:15:00+02:00');"
} | sqlite3 "$scratch/$user.mdb"

cd "$scratch"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  openbox & wm=$!
  sleep 1
  ./klokk & pid=$!
  wait_for() {
    for i in $(seq 1 50); do
      found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
      [ -n "$found" ] && { echo "$found"; return 0; }
      sleep 0.2
    done
    return 1
  }
  main=$(wait_for "Klokked Out") || { echo "no main window" >&2; kill $pid $wm; exit 1; }
  sleep 1
  xdotool windowactivate --sync "$main"; sleep 0.3
  xdotool key --window "$main" alt+s
  summary=$(wait_for "Klokk Summary") || { echo "no summary window" >&2; kill $pid $wm; exit 1; }
  sleep 0.8
  xdotool key --window "$summary" alt+d
  sleep 1
  xdotool key --window "$summary" alt+r
  chart=$(wait_for "Klokk Chart") || { echo "no chart window" >&2; kill $pid $wm; exit 1; }
  sleep 1.5
  import -window "$chart" -frame "'"$out"'"
  kill $pid $wm; wait $pid 2>/dev/null || true
'
echo "wrote $out"
