#!/usr/bin/env bash
# Runs every benchmark built under BUILD/bench: tools/bench.sh [BUILD]
set -euo pipefail
build=$(realpath "${1:-build}")
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
found=0
for exe in $(find "$build/bench" -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  found=1
  echo "== $(basename "$exe")"
  "$exe"
done
[ "$found" = 1 ] || echo "no benchmarks built under $build/bench"
