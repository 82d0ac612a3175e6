#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, starting from the seeds under fuzz/corpus/,
# and prints the executions per target: tools/fuzz.sh FUZZ_BUILD SECONDS [SEED]
# With a SEED (as `make test` runs it) each target starts from the committed seeds alone, so a run walks
# the same inputs every time and only its length depends on the machine's speed.
# New inputs the fuzzer finds go to FUZZ_BUILD/corpus/ (the committed seeds stay as they are); an input
# that crashes, hangs or trips a sanitizer is kept as FUZZ_BUILD/findings/<target>-crash-... and fails the run.
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-5}
seed=${3:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/findings"
status=0
printf '%-20s %12s %10s\n' target executions exec/s
for exe in "$build"/fuzz/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  name=$(basename "$exe")
  work="$build/corpus/$name"
  seed_args=()
  if [ -n "$seed" ]; then
    work="$build/corpus-seeded/$name"
    rm -rf "$work"
    seed_args=(-seed="$seed")
  fi
  mkdir -p "$work"
  log="$build/findings/$name.log"
  # Texts longer than any control come from the targets themselves (they repeat short inputs);
  # -max_len lets the fuzzer also grow its own inputs past a text field's 255 characters.
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
       LSAN_OPTIONS=suppressions=$source_dir/tools/lsan.supp:print_suppressions=0 QT_QPA_PLATFORM=offscreen \
       "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
       -artifact_prefix="$build/findings/$name-" -print_final_stats=1 "${seed_args[@]}" \
       "$work" "$source_dir/fuzz/corpus/$name" >"$log" 2>&1; then
    echo "$name: FAILED, see $log" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  printf '%-20s %12s %10s\n' "$name" "$runs" "$speed"
done
exit $status
