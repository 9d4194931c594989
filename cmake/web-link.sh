#!/usr/bin/env bash
# Links a browser program (the command after the first argument) and keeps
# Asyncify's report of the functions it instruments in the file named by
# the first argument, for tests/web/asyncify_test.mjs. The link's other
# output is shown only when it fails.
set -uo pipefail
report=$1
shift
output=$("$@" 2>&1)
status=$?
if [ $status -ne 0 ]; then
  printf '%s\n' "$output" >&2
  exit $status
fi
printf '%s\n' "$output" | grep '^\[asyncify\]' >"$report"
printf '%s\n' "$output" | grep -v '^\[asyncify\]' >&2 || true
