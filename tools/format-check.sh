#!/usr/bin/env bash
# Fails on a tracked C++ file that differs from the committed .clang-format, naming each one.
set -u
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
    if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
        echo "not formatted: $file (clang-format -i $file)"
        status=1
    fi
done < <(git ls-files '*.cpp' '*.h')
[ $status -eq 0 ] && echo "format: every C++ file follows .clang-format"
exit $status
