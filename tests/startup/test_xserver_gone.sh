#!/usr/bin/env bash
# The program on an X server that goes away: it ends without a crash, and its files are whole and free.
# test_xserver_gone.sh PROGRAM_DIR
set -u
program_dir=$1
work=$(mktemp -d)
trap 'kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
# The program, its templates and icons only: never a database the program directory may hold.
for f in klokk "blank Klokk.mdb" blank.mdb "Blank Jobs.mdb" In.ico Out.ico Alert.ico; do
    cp "$program_dir/$f" "$work/"
done

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb

cd "$work"
./klokk > "$work/out.log" 2>&1 &
klokk=$!
for _ in $(seq 1 100); do xwininfo -root -tree 2> /dev/null | grep -q '"Klokk' && break; sleep 0.1; done
xwininfo -root -tree 2> /dev/null | grep -q '"Klokk' || { echo "FAIL: the main window never showed"; cat "$work/out.log"; exit 1; }

kill $xvfb
wait $klokk
code=$?
if [ $code -ge 128 ]; then
    echo "FAIL: the program died of signal $((code - 128)) when the X server went away"
    cat "$work/out.log"
    exit 1
fi
for f in "$work"/*.mdb; do
    result=$(sqlite3 "$f" 'PRAGMA integrity_check;' 2>&1)
    [ "$result" = ok ] || { echo "FAIL: $f: $result"; exit 1; }
    # A file the program still held would refuse this write.
    sqlite3 "$f" 'BEGIN IMMEDIATE; COMMIT;' 2>&1 || { echo "FAIL: $f is still locked"; exit 1; }
done
echo "1 passed, 0 failed"
