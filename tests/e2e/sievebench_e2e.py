#!/usr/bin/env python3
"""End-to-end cases of sievebench in a real terminal (tmux).

    sievebench_e2e.py --program build/sievebench CASE

Each case starts a tmux server of its own, so cases can run side by side.
Cases: plain, redirected, early_keys, narrow, bottom_row, signals.
"""

import argparse
import os
import re
import signal
import sys
import time

# The helper module sits beside this file; no bytecode cache in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tmux_terminal import ITERATIONS, RESULT, RESULT_TIMEOUT, Terminal  # noqa: E402

# A lone Esc is decided when nothing follows it for a moment (30 ms); keys
# sent sooner after it would be read as Alt+key. This pause is pacing of
# the input, not a wait for output.
ESC_PACING = 0.3


def expect(condition, message, terminal=None):
    if not condition:
        if terminal is not None:
            message += "\nscreen:\n" + terminal.screen_text()
        raise AssertionError(message)


def wait_cursor(t, x, y):
    deadline = time.monotonic() + 10
    while t.cursor() != (x, y):
        expect(time.monotonic() < deadline, f"cursor at {t.cursor()}, wanted {(x, y)}", t)
        time.sleep(0.05)


def has_colours(row_with_escapes):
    """Whether a captured row sets any foreground or background colour."""
    for params in re.findall(r"\x1b\[([0-9;]*)m", row_with_escapes):
        for p in params.split(";"):
            if p and (30 <= int(p) <= 37 or 40 <= int(p) <= 47 or 90 <= int(p) <= 107):
                return True
    return False


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(") ")[-1][0] != "Z"
    # Gone before the open, or reaped between the open and the read.
    except (FileNotFoundError, ProcessLookupError):
        return False


def read_pid(t, name):
    path = os.path.join(t.dir, name)
    deadline = time.monotonic() + 10
    while True:
        try:
            with open(path) as f:
                text = f.read().strip()
            if text:
                return int(text)
        except FileNotFoundError:
            pass
        expect(time.monotonic() < deadline, f"no {name} written", t)
        time.sleep(0.05)


# ---- Cases.


def case_plain(program):
    """A whole run: the lines, the edited line, keys without a character
    ignored, exit code 0, and the terminal as it was afterwards."""
    with Terminal("plain", program) as t:
        t.run("s=$(stty -g); ./sb; check")
        first, _ = t.wait_for_row(ITERATIONS, "the first line")
        expect(first == 1, f"first line on row {first}, not on the row after the command", t)
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        rows = t.rows()
        expect(re.fullmatch(RESULT, rows[2]) is not None, "result line not on row 2", t)
        wait_cursor(t, 0, 3)
        expect(t.pane("#{wrap_flag}") == "0", "autowrap is on while the program runs", t)
        expect(has_colours(t.row_escapes(1)), "the program's text is not grey on black", t)

        # Keys that carry no character, Ctrl+C (a key here) and a Backspace
        # on the empty line change nothing: "abc" then starts at column 0.
        before = t.rows(escapes=True)
        t.keys("Escape")
        time.sleep(ESC_PACING)
        t.keys("Tab", "Up", "Down", "Left", "Right", "Home", "End", "IC", "DC", "PPage",
               "NPage", "F1", "F4", "F5", "F12", "S-F3", "C-Up", "BTab", "C-c", "BSpace")
        t.type("abc")
        t.wait_for(lambda rows: rows[3] == "abc", "abc echoed")
        after = t.rows(escapes=True)
        expect(before[:3] + before[4:] == after[:3] + after[4:],
               "ignored keys changed the screen", t)

        t.keys("BSpace", "BSpace")
        t.type("x")
        t.keys("Enter")
        t.wait_for_row("stty-same|stty-changed", "the end of the run")
        rows = t.rows()
        # "ax" and no more: the cell where "c" stood is blank again.
        expect(rows[3] == "ax", f"edited line reads {rows[3]!r}", t)
        expect(rows[4] == "exit=0", "exit code or the row after the typed line", t)
        expect(rows[5] == "stty-same", "terminal settings differ after the run", t)
        t.wait_for(lambda rows: rows[6] == "$", "the prompt")

        # Afterwards: autowrap and the cursor back, the terminal's own colours.
        expect(t.pane("#{wrap_flag}") == "1", "autowrap left off", t)
        expect(t.pane("#{cursor_flag}") == "1", "cursor left hidden", t)
        t.run("printf 'after%095d\\n' 0")
        y, _ = t.wait_for_row("after0{75}", "the long line")
        rows = t.rows()
        expect(rows[y + 1] == "0" * 20, "a long line does not wrap after the run", t)
        expect(not has_colours(t.row_escapes(y)), "text after the run is not in the "
               "terminal's own colours: " + repr(t.row_escapes(y)), t)


def case_redirected(program):
    """Standard output to a file, standard input from /dev/null: the lines
    show in the terminal, the file stays empty, keys come from the terminal,
    and Ctrl+C (a signal here) does not stop the passes."""
    with Terminal("redirected", program) as t:
        t.run("s=$(stty -g); ./sb >out.txt </dev/null; check; wc -c <out.txt")
        t.wait_for_row(ITERATIONS, "the first line")
        t.keys("C-c")
        t.keys("C-c")
        t.wait_for_row(RESULT, "the result line after Ctrl+C", RESULT_TIMEOUT)
        rows = t.rows()
        expect(rows[1] == ITERATIONS and re.fullmatch(RESULT, rows[2]) is not None,
               "lines not on consecutive rows", t)
        t.type("ok")
        t.keys("Enter")
        t.wait_for_row("stty-same|stty-changed", "the end of the run")
        t.wait_for(lambda rows: len(rows) > 6 and rows[6] != "", "the size of out.txt")
        rows = t.rows()
        expect(rows[3] == "ok", "keys not read from the terminal", t)
        expect(rows[4] == "exit=0", "exit code", t)
        expect(rows[5] == "stty-same", "terminal settings differ after the run", t)
        expect(rows[6] == "0", "standard output received bytes", t)


def case_early_keys(program):
    """Keys typed during the passes: not echoed then, Ctrl+C among them
    ignored, and an Enter ends the run as soon as the result is printed."""
    with Terminal("early-keys", program) as t:
        t.run("s=$(stty -g); ./sb; check")
        t.wait_for_row(ITERATIONS, "the first line")
        t.keys("C-c")
        t.type("q")
        t.keys("Enter")
        # While the passes run, nothing shows the keys.
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            rows = t.rows()
            if re.fullmatch(RESULT, rows[2]):
                break
            expect(rows[2] == "" and rows[3] == "", "keys echoed during the passes", t)
            time.sleep(0.05)
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        t.wait_for_row("stty-same|stty-changed", "the run to end without more keys")
        rows = t.rows()
        expect(rows[3] == "q", "early line not echoed after the result", t)
        expect(rows[4] == "exit=0" and rows[5] == "stty-same", "exit or settings", t)


def case_narrow(program):
    """A 10-column window: the lines wrap across rows cell by cell."""
    width = 10
    with Terminal("narrow", program, width=width, height=24) as t:
        t.run("./sb;check")
        first, _ = t.wait_for_row(ITERATIONS[:width], "the first line")
        t.wait_for(lambda rows: any(row.endswith("ms.") for row in rows),
                   "the end of the result line", RESULT_TIMEOUT)
        t.keys("Enter")
        end, _ = t.wait_for_row("exit=0", "the end of the run")
        rows = t.rows()
        expect(rows[first + 1] == ITERATIONS[width:], "first line does not wrap cell by cell", t)
        body = rows[first + 2:end - 1]  # up to the empty typed line
        text = "".join(body)
        expect(re.fullmatch(RESULT, text) is not None, f"result reads {text!r}", t)
        chunks = [text[i:i + width] for i in range(0, len(text), width)]
        if len(text) % width == 0:
            chunks.append("")  # the line end passes over the row the wrap began
        expect(body == chunks, "result line does not wrap cell by cell", t)
        expect(rows[end - 1] == "", "no empty typed line before the exit line", t)


def case_bottom_row(program):
    """A run started on the bottom row: the screen scrolls one row per line
    end, rows leave into the scrollback in order, new rows come blank."""
    height = 10
    with Terminal("bottom-row", program, width=80, height=height) as t:
        command = "seq 1 30; s=$(stty -g); ./sb; check"
        t.run(command)
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        rows = t.rows()
        expect(rows[height - 3] == ITERATIONS and re.fullmatch(RESULT, rows[height - 2]),
               "lines not just above the bottom row", t)
        expect(rows[height - 4] == "30", "the output before the run was not scrolled up", t)
        expect(len(rows) < height or rows[height - 1] == "", "new bottom row not blank", t)
        wait_cursor(t, 0, height - 1)
        t.type("ax")
        t.keys("Enter")
        t.wait_for(lambda rows: rows[-1] == "$", "the prompt on the bottom row")
        transcript = t.rows(start=-200)
        start = transcript.index("$ " + command)
        result = transcript[start + 32]
        expected = (["$ " + command] + [str(i) for i in range(1, 31)]
                    + [ITERATIONS, result, "ax", "exit=0", "stty-same", "$"])
        expect(re.fullmatch(RESULT, result) is not None, "result missing from the scrollback", t)
        expect(transcript[start:] == expected,
               "scrollback and screen do not read in order:\n" + "\n".join(transcript[start:]), t)


def case_signals(program):
    """Ctrl+C and Ctrl+Break signals are handled; shutdown, hang-up and a
    fault end the run by that signal with the terminal put back; closing
    the terminal ends the process."""
    with Terminal("signals", program) as t:
        runs = [
            ("run1", [signal.SIGINT, signal.SIGQUIT], signal.SIGTERM),
            ("run2", [], signal.SIGHUP),
            ("run3", [], signal.SIGSEGV),
        ]
        for name, survived, ending in runs:
            t.run("clear")
            t.wait_for(lambda rows: rows[0] == "$" and not any(rows[1:]), "a cleared screen")
            t.run(f"s=$(stty -g); sh -c 'echo $$ >{name}; exec ./sb'; check")
            pid = read_pid(t, name)
            t.wait_for_row(ITERATIONS, "the first line")
            for sig in survived:
                os.kill(pid, sig)
            if survived:
                deadline = time.monotonic() + 0.5
                while time.monotonic() < deadline:
                    expect(alive(pid), f"{signal.Signals(survived[0]).name} ended the run", t)
                    time.sleep(0.05)
            os.kill(pid, ending)
            t.wait_for_row(f"exit={128 + ending}", f"the end by {signal.Signals(ending).name}")
            t.wait_for_row("stty-same|stty-changed", "the settings check")
            expect(t.wait_for_row("stty-same", "settings")[0] >= 0, "settings", t)
            expect(t.pane("#{wrap_flag}") == "1", "autowrap left off", t)
            expect(t.pane("#{cursor_flag}") == "1", "cursor left hidden", t)

        # Closing the terminal under a waiting run: the close event ends it.
        t.tmux("new-window", "-d", "-t", "e2e:9", "-c", t.dir,
               "sh -c 'echo $$ >run4; exec ./sb'")
        pid = read_pid(t, "run4")
        t.tmux("kill-window", "-t", "e2e:9")
        deadline = time.monotonic() + 10
        while alive(pid):
            expect(time.monotonic() < deadline, "the run outlived its terminal")
            time.sleep(0.05)


CASES = {
    "plain": case_plain,
    "redirected": case_redirected,
    "early_keys": case_early_keys,
    "narrow": case_narrow,
    "bottom_row": case_bottom_row,
    "signals": case_signals,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    CASES[args.case](args.program)
    print(f"{args.case}: ok")


if __name__ == "__main__":
    main()
