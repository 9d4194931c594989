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
# Sources that the naming check (readability-identifier-naming) leaves out
# for now, as paths or globs: every other check still runs on them. For a
# file that is being rewritten elsewhere; empty when every file keeps the
# project's names. A header's findings show wherever it is included.
naming_pending=()

pending() {
  local pattern
  for pattern in "${naming_pending[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}

mapfile -t product < <(git ls-files 'src/*.cpp')
checked=()
unnamed=()
web=()
for source in "${product[@]}"; do
  if [[ $source == src/platform/web/* ]]; then
    web+=("$source")
  elif pending "$source"; then
    unnamed+=("$source")
  else
    checked+=("$source")
  fi
done
echo "clang-tidy: $((${#product[@]} - ${#web[@]})) files (${#unnamed[@]} without the naming check)"
if [ ${#checked[@]} -gt 0 ]; then
  printf '%s\n' "${checked[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null
fi
if [ ${#unnamed[@]} -gt 0 ]; then
  printf '%s\n' "${unnamed[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet \
      --checks=-readability-identifier-naming 2>/dev/null
fi
# The browser build's own code: in the native build's commands above it
# compiles to nothing, so it is checked once more as emscripten compiles it
# (em++'s own flags: its target and C library), with SIMD and bulk memory.
web_only=(src/sieve/sieve_wasm.cpp)
echo "clang-tidy: ${#web_only[@]} files as WebAssembly"
read -r -a web_flags <<<"$(NODE_PATH=/usr/share/nodejs em++ --cflags)"
for source in "${web_only[@]}"; do
  clang-tidy --quiet "$source" -- "${web_flags[@]}" -msimd128 -mbulk-memory -std=c++20 -Isrc 2>/dev/null
done
# The browser's layer (src/platform/web) compiles only for WebAssembly: it
# is checked with the same flags, without SIMD, as the platform library is
# compiled, and it is left out of the native commands.
if [ ${#web[@]} -gt 0 ]; then
  echo "clang-tidy: ${#web[@]} files of the browser's layer as WebAssembly"
  for source in "${web[@]}"; do
    clang-tidy --quiet "$source" -- "${web_flags[@]}" -std=c++20 -Isrc 2>/dev/null
  done
fi
# The manual page: mandoc's checks, warnings and above.
echo "mandoc: doc/sievebench.1"
mandoc -T lint -W warning doc/sievebench.1
# JavaScript: node's syntax check of the ES modules (.mjs, and the page's
# modules, modules by their use though named .js) and of the worker's
# scripts (worker.js, and page_bridge.js, which emscripten links in).
mapfile -t modules < <(git ls-files '*.mjs')
page_modules=(src/platform/web/keys.js src/platform/web/page.js src/platform/web/screen_model.js)
scripts=(src/platform/web/worker.js src/platform/web/page_bridge.js)
echo "node --check: $((${#modules[@]} + ${#page_modules[@]})) modules, ${#scripts[@]} scripts"
for module in "${modules[@]}"; do node --check "$module"; done
for module in "${page_modules[@]}"; do node --input-type=module --check <"$module"; done
for script in "${scripts[@]}"; do node --check "$script"; done
echo "lint: clean"
