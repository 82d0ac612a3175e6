#!/usr/bin/env bash
# test_install.sh INSTALL_SCRIPT BUILT_PROGRAM_DIR LAUNCHER_ICON_DIR
# Installs into a temporary HOME, as `make install` does, and checks the program directory, the desktop
# entry (desktop-file-validate) and the icon; a second install must leave every database file alone.
# The uninstall script beside the install script removes the rest and keeps and names the database files.
set -euo pipefail
install_script=$1
built=$2
icons=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# The build's program directory as `make run` leaves it: with the developer's own databases in it.
source_dir="$scratch/built"
mkdir "$source_dir"
cp "$built/klokk" "$built/klokkctl" "$built/blank Klokk.mdb" "$built/blank.mdb" "$built/Blank Jobs.mdb" "$built"/*.ico "$built"/*.qm \
  "$source_dir/"
echo "developer's records" > "$source_dir/DEV.mdb"
echo "developer's local database" > "$source_dir/Klokk.mdb"

expected_files=$(printf '%s\n' "Alert.ico" "Blank Jobs.mdb" "In.ico" "Out.ico" "blank Klokk.mdb" "blank.mdb" "klokk" \
  "klokkctl" "klokk_da.qm" "qtbase_da.qm")

run_install() { env -u XDG_DATA_HOME HOME="$1" ${2:+PROGRAM_DIR="$2"} "$install_script" "$source_dir" "$icons" > /dev/null; }

entry_value() { sed -n "s/^$2=//p" "$1"; }

# 1. The default place.
home="$scratch/home"
mkdir "$home"
run_install "$home" ""
program="$home/.local/share/KlokkTime"
entry="$home/.local/share/applications/klokktime.desktop"
check "program directory holds exactly the program, the blank databases, the icons and the catalogues" \
  test "$(cd "$program" && ls -A | sort)" = "$(sort <<< "$expected_files")"
check "klokk is executable" test -x "$program/klokk"
check "klokkctl is executable" test -x "$program/klokkctl"
check "klokkctl is on the PATH" test "$(readlink -- "$home/.local/bin/klokkctl")" = "$program/klokkctl"
check "klokkctl runs from the PATH" env PATH="$home/.local/bin:$PATH" klokkctl --help > /dev/null
for f in klokk klokkctl "blank Klokk.mdb" blank.mdb "Blank Jobs.mdb" In.ico Out.ico Alert.ico klokk_da.qm qtbase_da.qm; do
  check "$f is the built one" cmp -s "$program/$f" "$built/$f"
done
check "desktop entry written" test -f "$entry"
if ! out=$(desktop-file-validate "$entry" 2>&1) || [ -n "$out" ]; then fail "desktop-file-validate: $out"; fi
check "entry starts in the program directory" test "$(entry_value "$entry" Path)" = "$program"
check "entry runs the program" test "$(entry_value "$entry" Exec)" = "\"$program/klokk\""
check "entry names the icon" test "$(entry_value "$entry" Icon)" = klokktime
for size in 16 32 48 256; do
  png="$home/.local/share/icons/hicolor/${size}x${size}/apps/klokktime.png"
  check "icon of $size pixels" test "$(head -c 8 "$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a
done

# 2. Installing again over a directory in use: the user's databases and even a changed blank one stay.
echo "my klokk records" > "$program/AB.mdb"
echo "my local database" > "$program/Klokk.mdb"
echo "a blank database changed by hand" > "$program/blank.mdb"
echo "an old program" > "$program/klokk"
before=$(cd "$program" && md5sum AB.mdb Klokk.mdb blank.mdb)
run_install "$home" ""
check "database files untouched by a second install" test "$(cd "$program" && md5sum AB.mdb Klokk.mdb blank.mdb)" = "$before"
check "the program itself is renewed" cmp -s "$program/klokk" "$built/klokk"

# 3. PROGRAM_DIR elsewhere, for instance a company share whose path needs quoting in the entry.
home2="$scratch/home2"
mkdir "$home2"
share="$scratch/Company Share/KlokkTime \$100%"
run_install "$home2" "$share"
entry2="$home2/.local/share/applications/klokktime.desktop"
check "program directory laid out in PROGRAM_DIR" \
  test "$(cd "$share" && ls -A | sort)" = "$(sort <<< "$expected_files")"
check "nothing laid out in the default place" test ! -e "$home2/.local/share/KlokkTime"
if ! out=$(desktop-file-validate "$entry2" 2>&1) || [ -n "$out" ]; then fail "desktop-file-validate (share): $out"; fi
check "entry starts in PROGRAM_DIR" test "$(entry_value "$entry2" Path)" = "$share"
check "entry quotes the program's path" \
  test "$(entry_value "$entry2" Exec)" = "\"$scratch/Company Share/KlokkTime \\\\\$100%%/klokk\""

# 4. The installed program starts from its directory and finds itself there (it creates its database).
rm -f "$program/Klokk.mdb" "$program/AB.mdb"
cp "$built/blank.mdb" "$program/blank.mdb"
runtime="$scratch/runtime"
mkdir -m 700 "$runtime"
(cd "$program" && XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen timeout 4 ./klokk > /dev/null 2>&1 || true)
check "the installed program made its local database" test -f "$program/Klokk.mdb"

# 5. Uninstalling keeps every database file, names each, and removes all else that was laid out.
uninstall_script="$(dirname -- "$install_script")/uninstall.sh"
echo "my records" > "$program/AB.mdb"
out=$(env -u XDG_DATA_HOME HOME="$home" "$uninstall_script")
for f in klokk klokkctl In.ico Out.ico Alert.ico klokk_da.qm qtbase_da.qm; do
  check "uninstall removes $f" test ! -e "$program/$f"
done
for f in AB.mdb Klokk.mdb "blank Klokk.mdb" blank.mdb "Blank Jobs.mdb"; do
  check "uninstall keeps $f" test -f "$program/$f"
  check "uninstall names $f as kept" grep -qxF "kept $program/$f" <<< "$out"
done
check "uninstall removes the desktop entry" test ! -e "$entry"
check "uninstall removes klokkctl from the PATH" test ! -e "$home/.local/bin/klokkctl"
check "uninstall removes the launcher icons" \
  test -z "$(find "$home/.local/share/icons" -name klokktime.png 2> /dev/null)"
check "uninstall says the program directory stays" grep -qF "kept $program:" <<< "$out"
# Emptied of its databases by hand, a second uninstall removes the directory itself.
rm -f "$program"/*.mdb "$program"/*.mdb-journal
out=$(env -u XDG_DATA_HOME HOME="$home" "$uninstall_script")
check "an empty program directory is removed" test ! -e "$program"
# PROGRAM_DIR elsewhere is found as the install found it; the other user's layout is not touched.
env -u XDG_DATA_HOME HOME="$home2" PROGRAM_DIR="$share" "$uninstall_script" > /dev/null
check "uninstall from PROGRAM_DIR removes the program" test ! -e "$share/klokk"
check "uninstall from PROGRAM_DIR keeps the blank databases" test -f "$share/blank.mdb"
check "uninstall from PROGRAM_DIR removes its entry" test ! -e "$entry2"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all install checks passed"
