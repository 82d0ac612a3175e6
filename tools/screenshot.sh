#!/usr/bin/env bash
# Starts KlokkTime under Xvfb in a scratch program directory with a few sample records and writes a
# PNG of its main window: tools/screenshot.sh PROGRAM_DIR OUT.png
set -euo pipefail
program_dir=$(realpath "$1")
out=$(realpath -m "${2:-klokk.png}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cp "$program_dir/klokk" "$program_dir"/*.ico "$program_dir"/*.qm "$program_dir/blank Klokk.mdb" "$program_dir/blank.mdb" \
   "$program_dir/Blank Jobs.mdb" "$scratch/"
user=$(id -un | tr '[:lower:]' '[:upper:]')
cp "$program_dir/blank.mdb" "$scratch/$user.mdb"
cp "$program_dir/Blank Jobs.mdb" "$scratch/Jobs.mdb"

# Sample work of the last days, stored as the program stores times.
stamp() { date -d "$1" '+%Y-%m-%d %H:%M:%S%:z'; }
{
  for d in 3 2 1; do
    echo "INSERT INTO Klokk (JobID, JobName, KlokkInTime, KlokkOutTime) VALUES
      ('P100', 'Design review', '$(stamp "$d days ago 08:00")', '$(stamp "$d days ago 11:30")'),
      ('P220', 'Customer support', '$(stamp "$d days ago 12:00")', '$(stamp "$d days ago 15:45")');"
  done
  echo "INSERT INTO Klokk (JobID, JobName, KlokkInTime, KlokkOutTime) VALUES
      ('P310', 'Release planning', '$(stamp "today 08:15")', '$(stamp "today 09:40")');"
} | sqlite3 "$scratch/$user.mdb"
sqlite3 "$scratch/Jobs.mdb" "INSERT INTO Projects (JobID, JobName) VALUES
  ('P100','Design review'),('P220','Customer support'),('P310','Release planning'),('P400','Office');"

cd "$scratch"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  ./klokk & pid=$!
  for i in $(seq 1 50); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -E "\"(Klokk|.*Klokked Out|.*Klokket ud)\"" | head -n1 | awk "{print \$1}")
    [ -n "$id" ] && break
    sleep 0.2
  done
  sleep 1.5
  if [ -z "$id" ]; then echo "no window found" >&2; kill $pid; exit 1; fi
  import -window "$id" "'"$out"'"
  kill $pid; wait $pid 2>/dev/null || true
'
echo "wrote $out"
