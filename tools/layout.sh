# The layout `make install` lays out and `make uninstall` removes, sourced by both scripts:
#   data_home      the user's data folder (XDG_DATA_HOME, default ~/.local/share)
#   target         the program directory (PROGRAM_DIR, default $data_home/KlokkTime), absolute
#   program_files  the files of the program directory that come from the build
#   entry          the desktop entry; the launcher icons are $data_home/icons/hicolor/SIZE/apps/klokktime.png
#   bin_link       klokkctl on the PATH: a link in the user's own bin folder (~/.local/bin) to the one installed
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
target=${PROGRAM_DIR:-$data_home/KlokkTime}
target=$(realpath -m -- "$target")
program_files=(klokk klokkctl "blank Klokk.mdb" blank.mdb "Blank Jobs.mdb" In.ico Out.ico Alert.ico klokk_da.qm qtbase_da.qm)
apps="$data_home/applications"
entry="$apps/klokktime.desktop"
bin_link="$HOME/.local/bin/klokkctl"
