#!/usr/bin/env bash
# The Windows build in Wine's console, in a real terminal (tmux):
#   wine_console_test.sh PROGRAM.exe CASE
# CASE is one of:
#   typed-line     both result lines on consecutive rows; "abc", Backspace
#                  twice, "x", Enter shows "ax"; exit code 0
#   control-keys   Ctrl+C during the passes does not stop the run; Ctrl+C,
#                  Esc and Tab typed into the line add nothing
#   redirected     standard output to a file: the lines appear on the
#                  console and the file stays empty
#   narrow         a 10-column window wraps every line cell by cell,
#                  Backspace goes back across a row start
#
# Wine runs a console program started from a terminal in a console of its
# own that draws its screen buffer on that terminal (no X display needed;
# wineconsole, by contrast, wants a window and shows nothing here). Where it
# differs from a Windows console, and what the cases allow for:
# - Ctrl+C stays a terminal signal: the terminal keeps ISIG, so Wine turns
#   Ctrl+C into a CTRL_C_EVENT for the control handler even with processed
#   input off, where Windows would queue a key with character 3. Both end
#   the same way (handled, or ignored by line input), so the screen is the
#   same.
# - Until the program first reads console input, Wine leaves the terminal in
#   canonical mode with echo, so a key typed during the passes is echoed by
#   the terminal driver ("^C") at the terminal's cursor, outside Wine's
#   screen buffer, and Wine's later drawing is off by those cells. A Windows
#   console echoes nothing. control-keys therefore turns the terminal's echo
#   off first (as a Windows console would be) and keeps the exact screen.
# - A lone Esc arrives as VK_ESCAPE with character 0 (Windows: 27), and Esc
#   followed at once by a key becomes Alt+that key; control-keys sends Esc
#   on its own.
# - Ctrl+Break cannot be typed into a terminal; it is not tested here.
# Each case starts a tmux server on a socket of its own with a fixed window
# size and polls the screen with a deadline. A test fails with the screen.
set -euo pipefail

program=$(realpath "$1")
case_name=$2
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine_run=$repo/tools/wine-run.sh

# The passes take several seconds, longer on a loaded two-core machine with
# other tests beside; the deadline is for a hang, not for speed.
passes_deadline=${SIEVEBENCH_E2E_PASSES_DEADLINE:-240}
screen_deadline=${SIEVEBENCH_E2E_SCREEN_DEADLINE:-20}

work=$(mktemp -d)
socket=sievebench-wine-$$
tmux_() { tmux -L "$socket" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The Wine prefix is made before the clock starts, not inside a deadline.
"$wine_run" --init

fail() {
  echo "FAIL ($case_name): $*" >&2
  echo "--- screen ---" >&2
  tmux_ capture-pane -p -t t >&2 2>/dev/null || true
  echo "--------------" >&2
  exit 1
}

# start WIDTH HEIGHT SHELL_COMMAND: runs the command in a new pane of that
# size and writes its exit status to a file. The pane then stays as the
# program left it, whatever is typed after (tmux's own remain-on-exit would
# scroll it by a row to write its message).
status_file=$work/status
start() {
  tmux_ -f /dev/null new-session -d -s t -x "$1" -y "$2" \
    "$3; s=\$?; trap '' INT; echo \$s >$(printf %q "$status_file"); exec sleep 3600"
}

screen() { tmux_ capture-pane -p -t t; }
# row N (from 0), trailing blanks dropped by capture-pane.
row() { screen | sed -n "$(($1 + 1))p"; }

ended() { [ -s "$status_file" ]; }

# wait_for DEADLINE DESCRIPTION COMMAND...: polls until COMMAND succeeds;
# fails at the deadline, or at once when the program has ended without it.
wait_for() {
  local deadline=$((SECONDS + $1)) description=$2
  shift 2
  until "$@"; do
    if [ "$*" != ended ] && ended; then
      "$@" || fail "the program ended (exit code $(cat "$status_file")) before $description"
      return 0
    fi
    ((SECONDS < deadline)) || fail "timed out waiting for $description"
    sleep 0.2
  done
}

row_is() { [ "$(row "$1")" = "$2" ]; }
row_matches() { [[ "$(row "$1")" =~ $2 ]]; }
expect_row() {
  local actual
  actual=$(row "$1")
  [ "$actual" = "$2" ] || fail "row $1 is '$actual', expected '$2'"
}

expect_exit_zero() {
  wait_for "$screen_deadline" "the program to end" ended
  local status
  status=$(cat "$status_file")
  [ "$status" = 0 ] || fail "exit code $status, expected 0"
}

# send KEYS... one tmux key each, waiting for nothing.
send() { tmux_ send-keys -t t "$@"; }

result_line='^ 5133 primes in [0-9]+ ms\.$'
command=$(printf '%q %q' "$wine_run" "$program")

case $case_name in
  typed-line)
    start 60 12 "$command"
    wait_for "$passes_deadline" "the result line" row_matches 1 "$result_line"
    expect_row 0 " 50000 iterations"
    send a b c
    wait_for "$screen_deadline" "the echo of abc" row_is 2 "abc"
    send BSpace BSpace
    wait_for "$screen_deadline" "two Backspaces" row_is 2 "a"
    send x
    wait_for "$screen_deadline" "the echo of x" row_is 2 "ax"
    send Enter
    expect_exit_zero
    expect_row 0 " 50000 iterations"
    row_matches 1 "$result_line" || fail "result line changed"
    expect_row 2 "ax"
    ;;

  control-keys)
    start 60 12 "stty -echo; $command"
    wait_for "$passes_deadline" "the first line" row_is 0 " 50000 iterations"
    send C-c
    sleep 1
    send C-c
    wait_for "$passes_deadline" "the result line after Ctrl+C" row_matches 1 "$result_line"
    expect_row 0 " 50000 iterations"
    send a
    wait_for "$screen_deadline" "the echo of a" row_is 2 "a"
    # Sent one at a time with a pause, so that Esc stays a lone Esc.
    for key in C-c Escape Tab; do
      send "$key"
      sleep 0.5
    done
    send b
    wait_for "$screen_deadline" "the echo of b" row_is 2 "ab"
    send Enter
    expect_exit_zero
    expect_row 2 "ab"
    ;;

  redirected)
    output=$work/stdout.txt
    start 60 12 "$command >$(printf %q "$output")"
    wait_for "$passes_deadline" "the result line on the console" row_matches 1 "$result_line"
    expect_row 0 " 50000 iterations"
    send o k
    wait_for "$screen_deadline" "the echo of ok" row_is 2 "ok"
    send Enter
    expect_exit_zero
    [ -f "$output" ] || fail "standard output file missing"
    [ ! -s "$output" ] || fail "standard output received: $(head -c 200 "$output" | od -c | head)"
    ;;

  narrow)
    width=10
    start "$width" 12 "$command"
    # " 50000 iterations" is 17 cells: 10 on row 0, 7 on row 1.
    wait_for "$passes_deadline" "the result line" row_matches 2 '^ 5133 prim$'
    expect_row 0 " 50000 ite"
    expect_row 1 "rations"
    send 0 1 2 3 4 5 6 7 8 9 a b c d e
    # The result line takes rows 2 to 4 (or 5, when it ends on the edge),
    # so the typed text starts below it.
    typed_row=
    find_typed() {
      local r
      for r in 4 5 6; do
        if [ "$(row "$r")" = "0123456789" ]; then
          typed_row=$r
          return 0
        fi
      done
      return 1
    }
    wait_for "$screen_deadline" "the typed text" find_typed
    # Every row of a wrapped line but its last is full: rebuild the line
    # from the cells (capture-pane drops trailing blanks).
    joined=
    for ((r = 2; r < typed_row; r++)); do
      joined+=$(printf "%-${width}s" "$(row "$r")")
    done
    joined=${joined%"${joined##*[! ]}"}
    [[ "$joined" =~ $result_line ]] || fail "wrapped result line reads '$joined'"
    expect_row $((typed_row + 1)) "abcde"
    send BSpace BSpace BSpace BSpace BSpace BSpace
    wait_for "$screen_deadline" "Backspace across the row start" row_is "$typed_row" "012345678"
    expect_row $((typed_row + 1)) ""
    send Enter
    expect_exit_zero
    ;;

  *)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
echo "PASS ($case_name)"
