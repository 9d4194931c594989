#!/usr/bin/env bash
# Lint: clang-format over every C++ file the project tracks, clang-tidy (the
# root .clang-tidy) over the product's sources, against the compile commands
# of a configure of its own, and mandoc over the manual page. Any finding
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-lint}
jobs=$(nproc)

mapfile -t cxx < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#cxx[@]} files"
clang-format --dry-run --Werror "${cxx[@]}"

cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DSIEVEBENCH_TESTS=OFF \
  -DSIEVEBENCH_BENCH=OFF >/dev/null
mapfile -t product < <(git ls-files 'src/*.cpp' | grep -v '^src/platform/windows/')
echo "clang-tidy: ${#product[@]} files"
printf '%s\n' "${product[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null
# The manual page: mandoc's checks, warnings and above.
echo "mandoc: doc/sievebench.1"
mandoc -T lint -W warning doc/sievebench.1
echo "lint: clean"
