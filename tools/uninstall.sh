#!/usr/bin/env bash
# Removes what tools/install.sh laid out for the user who runs it: tools/uninstall.sh
#   PROGRAM_DIR   the program directory given to the install (default: ~/.local/share/KlokkTime)
# The program, its icons and catalogues, the launcher icons and the desktop entry go. Every database file
# in the program directory stays (the user's records, notes and settings, and the blank databases, which
# the user may have changed): each is named, and the directory stays while it holds any.
set -euo pipefail

if [ $# -ne 0 ]; then
  echo "usage: $0" >&2
  exit 2
fi
# shellcheck source=tools/layout.sh
. "$(dirname -- "$0")/layout.sh"

if [ -d "$target" ]; then
  for f in "${program_files[@]}"; do
    [[ $f == *.mdb ]] && continue
    rm -f -- "$target/$f"
  done
  shopt -s nullglob
  kept=("$target"/*.mdb "$target"/*.mdb-journal)
  shopt -u nullglob
  for f in "${kept[@]}"; do echo "kept $f"; done
  if rmdir -- "$target" 2> /dev/null; then
    echo "removed $target"
  else
    echo "kept $target: it still holds files of the user's; remove it by hand when they are no longer wanted"
  fi
else
  echo "no program directory at $target"
fi

if [ -L "$bin_link" ] && [ "$(readlink -- "$bin_link")" = "$target/klokkctl" ]; then
  rm -f -- "$bin_link"
  echo "removed $bin_link"
fi

shopt -s nullglob
for png in "$data_home"/icons/hicolor/*/apps/klokktime.png; do
  rm -f -- "$png"
done
shopt -u nullglob
if [ -e "$entry" ]; then
  rm -f -- "$entry"
  echo "removed desktop entry $entry"
fi

if command -v update-desktop-database > /dev/null && [ -d "$apps" ]; then update-desktop-database -q "$apps" || true; fi
if command -v gtk-update-icon-cache > /dev/null && [ -f "$data_home/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q -t "$data_home/icons/hicolor" || true
fi
