#!/usr/bin/env python3
"""End-to-end cases of sievebench in a real terminal (tmux).

    sievebench_e2e.py --program build/sievebench CASE

Each case starts a tmux server of its own, so cases can run side by side.
Cases: plain, redirected, early_keys, narrow, bottom_row, signals,
resize_during_passes, resize_while_typing, type_ahead, keypad, one_row,
sizeless, keypad_enter, narrowed_to_the_line, wrap_mode, keys_before_start,
typed_bytes, hidden_cursor, resize_back.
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


def start_held(t, before=""):
    """Runs ./sb under a shell without job control (so that a SIGSTOP of the
    program is not the interactive shell's business) after `before`, with
    `check` after it; returns the program's pid."""
    pid_path = os.path.join(t.dir, "pid")
    if os.path.exists(pid_path):
        os.unlink(pid_path)
    with open(os.path.join(t.dir, "held.sh"), "w") as script:
        script.write("sh -c 'echo $$ >pid; exec ./sb'\n")
    t.run(f"{before}s=$(stty -g); sh held.sh; check")
    return read_pid(t, "pid")


def row_index(rows, pattern, what, t):
    regex = re.compile(pattern)
    for i, row in enumerate(rows):
        if regex.fullmatch(row):
            return i
    raise AssertionError(f"no row for {what}\nscreen:\n" + t.screen_text())


def expect_modes_back(t, keypad="0 0"):
    """Autowrap on, the cursor shown, keypad and cursor-key modes as set."""
    modes = t.pane("#{wrap_flag} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}")
    expect(modes == "1 1 " + keypad, f"terminal modes after the run: {modes}", t)


def expect_run_end(t, line):
    """After Enter: the line as typed, then the exit line and the settings
    check on the rows below."""
    t.wait_for_row("stty-same|stty-changed", "the end of the run")
    rows = t.rows()
    end = row_index(rows, "exit=0", "the exit line", t)
    expect(rows[end - 1].endswith(line) if line else rows[end - 1] == "",
           f"the row above the exit line reads {rows[end - 1]!r}, not the typed line", t)
    expect(rows[end + 1] == "stty-same", "terminal settings differ after the run", t)
    expect_modes_back(t)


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
        expect(t.pane("#{wrap_flag}") == "1", "line wrapping changed while the program runs", t)
        # Grey on black, the console's default look, is drawn in the
        # terminal's own colours: no attribute at all around either line.
        for y in (1, 2):
            expect(t.row_escapes(y) == rows[y],
                   f"row {y} is not in the terminal's own colours: {t.row_escapes(y)!r}", t)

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


def case_resize_during_passes(program):
    """The window changes size while the passes run (the program held
    stopped meanwhile, so that the change surely falls inside them): the
    result line comes on the row right after the first line, wherever the
    terminal moved it, and the typed line and the shell's lines follow."""
    base = (40, 12)
    changes = [("wider", 80, 12), ("narrower", 12, 12), ("taller", 40, 20), ("shorter", 40, 6)]
    with Terminal("resize-passes", program, *base) as t:
        for name, width, height in changes:
            t.resize(*base)
            t.run("clear")
            t.wait_for(lambda rows: rows[0] == "$" and not any(rows[1:]), "a cleared screen")
            # Rows in the scrollback, for a taller window to bring back.
            pid = start_held(t, "seq 1 30; ")
            t.wait_for_row(ITERATIONS[:base[0]], f"{name}: the first line")
            os.kill(pid, signal.SIGSTOP)
            expect(not any(re.fullmatch(RESULT, row) for row in t.rows()),
                   f"{name}: the passes were over before the resize", t)
            t.resize(width, height)
            os.kill(pid, signal.SIGCONT)
            # At 12 columns the result line wraps, "ms." perhaps across rows.
            t.wait_for(lambda rows: "ms." in "".join(rows), f"{name}: the result line",
                       RESULT_TIMEOUT)
            rows = t.rows()
            # The first line, reflowed by the terminal to the new width.
            chunks = [ITERATIONS[i:i + width] for i in range(0, len(ITERATIONS), width)]
            first = row_index(rows, re.escape(chunks[0]), "the first line", t)
            expect(rows[first:first + len(chunks)] == chunks,
                   f"{name}: the first line reads {rows[first:first + len(chunks)]!r}", t)
            after = rows[first + len(chunks)]
            expect(after == " 5133 primes in "[:width] or re.fullmatch(RESULT, after),
                   f"{name}: the row after the first line reads {after!r}", t)
            expect(rows[first - 1] == "30", f"{name}: the output before the run moved", t)
            t.type("ok")
            t.keys("Enter")
            expect_run_end(t, "ok")


def wait_typed(t, typed, what):
    """Waits until the typed text shows, ending at the cursor; returns the
    cursor's row. The text is all on rows below the result line (blank rows
    a reflow leaves between are skipped), and continues without a gap."""
    def shown(rows):
        x, y = t.cursor()
        if y >= len(rows) or not rows[y].endswith(typed[-3:]) or x != len(rows[y]):
            return None
        result = [i for i, row in enumerate(rows) if re.fullmatch(RESULT, row)]
        if not result or result[0] >= y:
            return None
        return y, "".join(row for row in rows[result[0] + 1:y + 1])
    y, text = t.wait_for(shown, what, 10)
    expect(text == typed, f"{what}: the line reads {text!r}, not {typed!r}", t)
    return y


def case_resize_while_typing(program):
    """The window changes size while a line is being typed: narrower (the
    terminal reflows the line onto two rows), wider (it joins them again),
    taller (rows come back from the scrollback above) and shorter (rows leave
    into it). Each time, the next keys continue the line right after what
    was typed before, the cursor stands where the next character goes, and
    Enter ends the line on the row below."""
    with Terminal("resize-typing", program, 80, 12) as t:
        t.run("seq 1 20; s=$(stty -g); ./sb; check")
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        typed = "a" * 50
        t.type(typed)
        wait_typed(t, typed, "the line before any resize")
        for name, width, height, more in [("narrower", 30, 12, "bcd"), ("wider", 80, 12, "efg"),
                                          ("taller", 80, 20, "hij"), ("shorter", 80, 6, "klm")]:
            before = t.cursor()
            t.resize(width, height)
            t.type(more)
            typed += more
            y = wait_typed(t, typed, f"{name} (cursor was at {before})")
        expect(y == 5, "the line is not on the bottom row of the shorter window", t)
        t.keys("Enter")
        expect_run_end(t, typed[-10:])


def case_type_ahead(program):
    """A line and a command pasted while the passes run: neither is echoed
    then; the program's line reads the first, and the shell gets the second
    and runs it. A second time with the window resized too, so that the
    program asks the terminal where its cursor is and has to read past the
    pasted keys to get the answer: the shell still gets its command."""
    with Terminal("type-ahead", program) as t:
        for resized in (False, True):
            t.run("clear")
            t.wait_for(lambda rows: rows[0] == "$" and not any(rows[1:]), "a cleared screen")
            pid = start_held(t)
            t.wait_for_row(ITERATIONS, "the first line")
            os.kill(pid, signal.SIGSTOP)
            if resized:
                t.resize(70, 20)
            t.type("first")
            t.keys("Enter")
            t.type("echo SECOND")
            t.keys("Enter")
            t.wait_for(lambda rows: t.cursor() == (0, 2), "the keys sent")
            expect(not any(t.rows()[2:]), "keys echoed during the passes", t)
            os.kill(pid, signal.SIGCONT)
            t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
            t.wait_for_row("SECOND", "the shell's run of the typed-ahead command")
            t.wait_for(lambda rows: rows[8] == "$", "the prompt after it")
            rows = t.rows()
            expect(rows[1] == ITERATIONS and re.fullmatch(RESULT, rows[2]),
                   "the program's lines", t)
            expect(rows[3:9] == ["first", "exit=0", "stty-same", "$ echo SECOND", "SECOND", "$"],
                   "the line, the run's end and the shell's command do not read in order", t)
            expect_modes_back(t)


def keypad_run(t, setup, flags, send):
    t.run(f"clear; printf '{setup}'")
    t.wait_for(lambda rows: rows[0] == "$" and not any(rows[1:]) and t.cursor() == (2, 0),
               "the prompt after the modes are set")
    expect(t.pane("#{keypad_flag} #{keypad_cursor_flag}") == flags, "the modes set", t)
    t.run("s=$(stty -g); ./sb; check")
    t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
    send()
    t.wait_for_row("stty-same|stty-changed", "the end of the run on the keypad's Enter")
    rows = t.rows()
    expect(rows[4:6] == ["exit=0", "stty-same"], "exit or settings", t)
    expect_modes_back(t, flags)
    return rows[3]


def case_keypad(program):
    """The keypad in application mode (ESC =, with cursor keys in
    application mode too): its digits and operators type their characters,
    the arrows (SS3 A-D) type nothing, its Enter ends the line; the modes
    stay as they were. Once as tmux's own keypad keys, once as raw SS3 bytes
    with the terminal in normal mode (the program turns no mode on)."""
    with Terminal("keypad", program) as t:
        def named_keys():
            t.keys("KP1", "KP2", "KP3", "KP4", "KP5", "KP6", "KP7", "KP8", "KP9", "KP0",
                   "KP*", "KP+", "KP-", "KP.", "KP/", "Up", "Down", "Left", "Right")
            t.keys_hex(b"\x1bOl")  # keypad comma, which tmux has no name for
            t.keys("KPEnter")
        line = keypad_run(t, "\\033=\\033[?1h", "1 1", named_keys)
        expect(line == "1234567890*+-./,", f"keypad keys typed {line!r}", t)

        def raw_keys():
            t.keys_hex(b"\x1bOq\x1bOy\x1bOp\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo"
                       b"\x1bOA\x1bOB\x1bOC\x1bOD\x1bOM")
        line = keypad_run(t, "\\033>\\033[?1l", "0 0", raw_keys)
        expect(line == "190*+,-./", f"raw keypad sequences typed {line!r}", t)


def case_one_row(program):
    """A one-row window, then a one-cell one: every line end scrolls the
    screen up, the row leaving into the scrollback in order and the row
    coming blank, so a waiting line starts on an empty row."""
    with Terminal("one-row", program, 80, 1) as t:
        command = "s=$(stty -g); ./sb; check"
        t.run(command)
        t.wait_for(lambda rows: t.cursor() == (0, 0) and any(
            re.fullmatch(RESULT, row) for row in t.rows(start=-10)), "the result line",
            RESULT_TIMEOUT)
        expect(t.rows() == [] or t.rows() == [""], "the row after the line end is not blank", t)
        t.type("ab")
        t.keys("Enter")
        t.wait_for(lambda rows: rows == ["$"], "the prompt")
        transcript = t.rows(start=-20)
        start = transcript.index("$ " + command)
        result = transcript[start + 2]
        expect(re.fullmatch(RESULT, result) is not None, "result missing from the scrollback", t)
        expect(transcript[start:] == ["$ " + command, ITERATIONS, result, "ab", "exit=0",
                                      "stty-same", "$"],
               "the scrollback does not read in order:\n" + "\n".join(transcript[start:]), t)
        expect_modes_back(t)

        # One column: each cell is a row of the scrollback, each line end a
        # blank row. The command is typed at full width and the window
        # narrowed while it sleeps.
        t.run("clear; sleep 1; s=$(stty -g); ./sb; check")
        t.resize(1, 1)
        t.wait_for(lambda rows: t.cursor() == (0, 0) and "." in t.rows(start=-60),
                   "the result line", RESULT_TIMEOUT)
        expect(t.rows() == [] or t.rows() == [""], "the cell after the line end is not blank", t)
        t.type("ab")
        t.keys("Enter")
        t.wait_for(lambda rows: "exit=0" in "".join(t.rows(start=-100)), "the end of the run")
        t.resize(80, 1)
        t.wait_for(lambda rows: rows == ["$"], "the prompt")
        transcript = t.rows(start=-100)
        end = transcript.index("exit=0")
        # `clear` emptied the scrollback: it starts with the run's first cell.
        cells = transcript[:end]
        expect(all(len(cell) <= 1 for cell in cells), f"rows of more than a cell: {cells!r}", t)
        text = "".join(cell if cell else " " for cell in cells)
        expect(re.fullmatch(re.escape(ITERATIONS) + " " + RESULT + " ab ", text),
               f"the cells read {text!r}", t)
        expect_modes_back(t)


def case_sizeless(program):
    """A terminal whose size the kernel does not know (stty rows 0 cols 0):
    the program learns it from the terminal, draws where the terminal's
    cursor really is, wraps a typed line at the real width (50, not the
    80 x 24 it falls back to without an answer), puts the cursor back
    afterwards, and leaves the settings as they were."""
    width, height = 50, 15
    with Terminal("sizeless", program, width, height) as t:
        t.run("clear; stty rows 0 cols 0")
        t.wait_for(lambda rows: rows[0] == "$" and t.cursor() == (2, 0), "the prompt")
        t.run("s=$(stty -g); ./sb; check")
        first, _ = t.wait_for_row(ITERATIONS, "the first line")
        expect(first == 1, f"first line on row {first}, not after the command", t)
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        wait_cursor(t, 0, 3)
        typed = "".join(chr(ord("a") + i % 26) for i in range(55))
        t.type(typed)
        t.wait_for(lambda rows: rows[4] == typed[width:], "the wrapped line")
        rows = t.rows()
        expect(rows[3] == typed[:width], "the typed line does not wrap at the real width", t)
        wait_cursor(t, 5, 4)
        t.keys("Enter")
        t.wait_for_row("stty-same|stty-changed", "the end of the run")
        rows = t.rows()
        expect(rows[5:7] == ["exit=0", "stty-same"], "exit or settings", t)
        t.wait_for(lambda rows: rows[7] == "$", "the prompt after the run")
        expect_modes_back(t)
        t.run("stty size")
        t.wait_for(lambda rows: rows[8] == "0 0", "the size still unknown")


def case_keypad_enter(program):
    """The keypad in numeric mode, the terminal's default: tmux sends a line
    feed for its Enter, which ends the line as Enter does; its digits type
    themselves."""
    with Terminal("keypad-enter", program) as t:
        def keys():
            t.keys("KP1", "KP2", "KPEnter")
        line = keypad_run(t, "\\033>\\033[?1l", "0 0", keys)
        expect(line == "12", f"keypad keys typed {line!r}", t)


def case_narrowed_to_the_line(program):
    """Ten characters typed in a 30-column window, the window then narrowed
    to exactly 10 columns: the cursor stood past the last column, so the next
    key goes to the start of the next row and the ten stay whole. Once in
    the middle of the screen, once on the bottom row (the screen scrolls up
    a row for the key)."""
    typed = "abcdefghij"
    for name, before in (("middle", ""), ("bottom", "seq 1 30; ")):
        with Terminal(f"narrowed-{name}", program, 30, 12) as t:
            t.run(f"{before}s=$(stty -g); ./sb; check")
            t.wait_for_row(RESULT, f"{name}: the result line", RESULT_TIMEOUT)
            t.type(typed)
            y, _ = t.wait_for_row(typed, f"{name}: the typed line")
            expect(t.cursor() == (10, y), f"{name}: cursor at {t.cursor()} after typing", t)
            if before:
                expect(y == 11, f"{name}: the typed line is not on the bottom row", t)
            t.resize(10, 12)
            t.type("k")
            y, _ = t.wait_for_row("k", f"{name}: the key after the narrowing")
            rows = t.rows()
            expect(rows[y - 1] == typed, f"{name}: the row above the key reads {rows[y - 1]!r}", t)
            wait_cursor(t, 1, y)
            if before:
                expect(y == 11, f"{name}: the key is not on the bottom row", t)
            t.keys("Enter")
            expect_run_end(t, "k")


def case_wrap_mode(program):
    """Line wrapping off before the run is off during and after it: the
    program never changes the mode nor asks for it (which tmux would not
    answer), and a long line printed after the run is cut at the last
    column. With wrapping on before, it is on after (case plain)."""
    with Terminal("wrap-mode", program) as t:
        t.run("clear; printf '\\033[?7l'")
        t.wait_for(lambda rows: rows[0] == "$" and not any(rows[1:]) and t.cursor() == (2, 0),
                   "the prompt after wrapping is turned off")
        expect(t.pane("#{wrap_flag}") == "0", "wrapping not off before the run", t)
        t.run("s=$(stty -g); ./sb; check")
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        expect(t.pane("#{wrap_flag}") == "0", "wrapping turned on while the program runs", t)
        t.type("ok")
        t.keys("Enter")
        t.wait_for_row("stty-same|stty-changed", "the end of the run")
        expect(t.pane("#{wrap_flag}") == "0", "wrapping on after the run, off before it", t)
        t.run("printf 'after%095d\\n' 0")
        y, _ = t.wait_for_row("after0{75}", "the long line")
        rows = t.rows()
        expect(rows[y + 1] != "0" * 20, "the long line wraps after the run", t)


def case_keys_before_start(program):
    """Keys typed before the program takes the terminal (while the command
    before it sleeps; the terminal itself echoes them then) are kept: the
    line reads them first, then what is typed after the result."""
    with Terminal("keys-before", program) as t:
        t.run("s=$(stty -g); echo SLEEPING; sleep 2; ./sb; check")
        t.wait_for_row("SLEEPING", "the command before the program")
        t.type("abc")
        # The terminal's own echo: typed before the program took it.
        t.wait_for(lambda rows: rows[2] == "abc", "abc echoed by the terminal")
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        t.type("X")
        t.keys("Enter")
        expect_run_end(t, "abcX")


# Typed bytes and the line they give: Backspace is the terminal's own erase
# character (VERASE), so where it is ^H the byte 0x7F is an ordinary
# character (code page 437's house glyph); two-byte UTF-8 above U+03FF
# (Cyrillic) is what code page 437 holds for it, which is nothing.
TYPED_BYTES = [
    ("the default erase, DEL", "stty erase '^?'", b"abc\x7fd", "abd"),
    ("erase ^H: DEL is a character", "stty erase '^H'", b"abc\x7fd", "abc\u2302d"),
    ("erase ^H: BS erases", "stty erase '^H'", b"abc\x08d", "abd"),
    ("Cyrillic has no code page 437 byte", "stty erase '^?'", "x привет ё y".encode(), "x   y"),
]


def case_typed_bytes(program):
    """Each of TYPED_BYTES in a run of its own: the line shown and read,
    and the settings as they were."""
    with Terminal("typed-bytes", program) as t:
        for what, setup, data, line in TYPED_BYTES:
            t.run(f"clear; {setup}")
            t.wait_for(lambda rows: rows[0] == "$" and not any(rows[1:]), f"{what}: set up")
            t.run("s=$(stty -g); ./sb; check")
            t.wait_for_row(RESULT, f"{what}: the result line", RESULT_TIMEOUT)
            t.keys_hex(data)
            t.keys("Enter")
            t.wait_for_row("stty-same|stty-changed", f"{what}: the end of the run")
            rows = t.rows()
            expect(rows[3:6] == [line, "exit=0", "stty-same"],
                   f"{what}: the typed line reads {rows[3]!r}, not {line!r}", t)


def case_hidden_cursor(program):
    """A cursor hidden before the run is still hidden after it: the program
    shows only a cursor that it hid itself."""
    with Terminal("hidden-cursor", program) as t:
        t.run("clear; printf '\\033[?25l'")
        t.wait_for(lambda rows: rows[0] == "$" and not any(rows[1:])
                   and t.pane("#{cursor_flag}") == "0", "the cursor hidden")
        t.run("s=$(stty -g); ./sb; check")
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        t.type("ok")
        t.keys("Enter")
        t.wait_for_row("stty-same|stty-changed", "the end of the run")
        expect(t.rows()[3:6] == ["ok", "exit=0", "stty-same"], "the line, exit or settings", t)
        expect(t.pane("#{cursor_flag}") == "0", "a cursor hidden before the run is shown after it",
               t)
        expect(t.pane("#{wrap_flag}") == "1", "autowrap left off", t)


def case_resize_back(program):
    """While the passes run (the program held stopped), text is written to
    the terminal behind the program's back and the window changes size and
    back (40 x 12, 40 x 11, 40 x 12): a change that ends at the same size
    still makes the program ask where the cursor is, so the result line
    comes below that text instead of over it."""
    with Terminal("resize-back", program, 40, 12) as t:
        pid = start_held(t)
        t.wait_for_row(ITERATIONS, "the first line")
        os.kill(pid, signal.SIGSTOP)
        expect(not any(re.fullmatch(RESULT, row) for row in t.rows()),
               "the passes were over before the resize", t)
        with open(t.pane("#{pane_tty}"), "w") as tty:
            tty.write("behind\nits back\n")
        t.wait_for_row("its back", "the text written behind the program's back")
        t.resize(40, 11)
        t.resize(40, 12)
        os.kill(pid, signal.SIGCONT)
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        rows = t.rows()
        expect(rows[1:4] == [ITERATIONS, "behind", "its back"], "the text before the result", t)
        expect(re.fullmatch(RESULT, rows[4]) is not None,
               "the result line is not on the row after the text written meanwhile", t)
        t.type("ok")
        t.keys("Enter")
        expect_run_end(t, "ok")


CASES = {
    "plain": case_plain,
    "redirected": case_redirected,
    "early_keys": case_early_keys,
    "narrow": case_narrow,
    "bottom_row": case_bottom_row,
    "signals": case_signals,
    "resize_during_passes": case_resize_during_passes,
    "resize_while_typing": case_resize_while_typing,
    "type_ahead": case_type_ahead,
    "keypad": case_keypad,
    "one_row": case_one_row,
    "sizeless": case_sizeless,
    "keypad_enter": case_keypad_enter,
    "narrowed_to_the_line": case_narrowed_to_the_line,
    "wrap_mode": case_wrap_mode,
    "keys_before_start": case_keys_before_start,
    "typed_bytes": case_typed_bytes,
    "hidden_cursor": case_hidden_cursor,
    "resize_back": case_resize_back,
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
