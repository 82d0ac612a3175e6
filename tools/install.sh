#!/usr/bin/env bash
# Lays out KlokkTime's program directory for the user who runs it, with a desktop entry and the
# launcher icon: tools/install.sh BUILT_PROGRAM_DIR LAUNCHER_ICON_DIR
#   PROGRAM_DIR   where the program directory goes (default: ~/.local/share/KlokkTime)
# The program, the three blank databases, the icons and the Danish catalogues are copied; a database
# file already in the program directory (the user's own, or a blank one) is never replaced.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILT_PROGRAM_DIR LAUNCHER_ICON_DIR" >&2
  exit 2
fi
built=$1
icons=$2
# shellcheck source=tools/layout.sh
. "$(dirname -- "$0")/layout.sh"
case $target in
  *$'\n'* | *$'\t'*) echo "install: a program directory with a tab or line break in its name cannot be launched" >&2; exit 1 ;;
esac

for f in "${program_files[@]}"; do
  [ -f "$built/$f" ] || { echo "install: $built/$f is missing; build first" >&2; exit 1; }
done

mkdir -p -- "$target"
for f in "${program_files[@]}"; do
  if [[ $f == *.mdb ]] && [ -e "$target/$f" ]; then
    echo "kept $target/$f"
    continue
  fi
  # A new file renamed into place: a copy of the program running from here keeps its own file.
  mode=644
  [ "$f" = klokk ] || [ "$f" = klokkctl ] && mode=755
  install -m "$mode" -- "$built/$f" "$target/.$f.new"
  mv -f -- "$target/.$f.new" "$target/$f"
done

# klokkctl on the PATH: ~/.local/bin is on it in Debian's profile once it exists. A klokkctl there that
# is not a link of an install is the user's own and stays.
mkdir -p -- "$(dirname -- "$bin_link")"
if [ -L "$bin_link" ] || [ ! -e "$bin_link" ]; then
  ln -sfn -- "$target/klokkctl" "$bin_link"
else
  echo "kept $bin_link, which is not a link to an installed klokkctl"
fi

# The icon in the hicolor theme, in every size drawn.
for png in "$icons"/klokktime-*.png; do
  [ -f "$png" ] || { echo "install: no launcher icons in $icons; build first" >&2; exit 1; }
  size=${png##*-}
  size=${size%.png}
  dir="$data_home/icons/hicolor/${size}x${size}/apps"
  mkdir -p -- "$dir"
  install -m 644 -- "$png" "$dir/klokktime.png"
done

# Desktop entry strings escape backslashes; an Exec argument is quoted, with " ` $ \ escaped inside
# the quotes, and a literal % is written %%.
entry_string() { local s=${1//\\/\\\\}; printf '%s' "$s"; }
exec_argument() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//\`/\\\`}
  s=${s//\$/\\\$}
  s=${s//%/%%}
  entry_string "\"$s\""
}

mkdir -p -- "$apps"
cat > "$entry.new" <<EOF
[Desktop Entry]
Type=Application
Version=1.4
Name=KlokkTime
GenericName=Time Recorder
Comment=Record the time you spend on jobs
Exec=$(exec_argument "$target/klokk")
Path=$(entry_string "$target")
Icon=klokktime
Terminal=false
Categories=Office;ProjectManagement;
Keywords=time;timesheet;hours;jobs;
StartupWMClass=KlokkTime
EOF
mv -f -- "$entry.new" "$entry"

# Menus and icon caches pick the new files up at once where their tools are installed.
if command -v update-desktop-database > /dev/null; then update-desktop-database -q "$apps" || true; fi
if command -v gtk-update-icon-cache > /dev/null && [ -f "$data_home/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q -t "$data_home/icons/hicolor" || true
fi

echo "installed KlokkTime in $target"
echo "desktop entry $entry"
echo "klokkctl on the PATH as $bin_link"
