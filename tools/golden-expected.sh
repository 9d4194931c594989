#!/usr/bin/env bash
# Writes tests/golden/golden_expected.h, the golden test's expected digests
# and sample texts, with the program's x87 code: the number text, clock and
# elapsed time of commit ef428ea, where each 80-bit step was the processor's
# own instruction (long double). Run on x86 only; the result is checked in.
set -euo pipefail
cd "$(dirname "$0")/.."

commit=ef428ea
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git archive "$commit" src | tar -x -C "$work"

mapfile -t sources < <(ls "$work"/src/{app,console,clock,keyboard}/*.cpp \
  "$work"/src/platform/linux/*.cpp | grep -v '/src/app/main\.cpp$')
g++ -std=c++20 -O2 -I "$work/src" -I tests tools/golden/write_expected.cpp "${sources[@]}" \
  -pthread -o "$work/write_expected"
"$work/write_expected" | clang-format --assume-filename=golden_expected.h \
  >tests/golden/golden_expected.h
echo "tests/golden/golden_expected.h written from $commit"
