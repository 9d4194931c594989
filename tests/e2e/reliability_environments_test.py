"""The program in odd environments: no terminal at all, a terminal that is
not the controlling one, its output streams redirected or closed, the window
resized under it, a terminal that never answers (or answers nonsense to) the
cursor-position query, a terminal that goes away, and a paste longer than
the line.

    reliability_environments_test.py PROGRAM [CASE...]
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache beside the sources
from reliability_support import (PASSES_TIMEOUT_S, SHORT_TIMEOUT_S, CaseFailed, Pane, PtyRun,
                                 check, run_case, signal_name, wait_until, wait_until_idle)

RESULT_LINE_START = " 5133 primes in "


def no_terminal(program):
    """setsid, standard input from /dev/null, output to files: the passes
    run, nothing is written anywhere, and the run ends without waiting."""
    with tempfile.TemporaryDirectory() as d:
        out_path, err_path = os.path.join(d, "out"), os.path.join(d, "err")
        with open(out_path, "w") as out, open(err_path, "w") as err:
            started = time.monotonic()
            try:
                code = subprocess.run([program], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                      start_new_session=True, timeout=PASSES_TIMEOUT_S).returncode
            except subprocess.TimeoutExpired:
                raise CaseFailed("the run waited with no terminal to type on")
            elapsed = time.monotonic() - started
        check(code == 0, f"exit code {code}")
        check(os.path.getsize(out_path) == 0, "something reached standard output")
        check(os.path.getsize(err_path) == 0, "something reached standard error")
        # Not a speed goal: proof that the passes ran rather than the start-up
        # giving up at once (50,000 passes take well over a tenth of a second).
        check(elapsed > 0.1, f"ended after {elapsed:.3f} s: the passes cannot have run")


def no_controlling_terminal(program):
    """setsid typed in a terminal: standard output is still the terminal, so
    both lines show there, but the process has no controlling terminal to
    read keys from, so the run ends by itself, with 0, without waiting."""
    pane = Pane(program)
    try:
        pane.start(launcher="setsid -w ")
        code = pane.wait_for_end(PASSES_TIMEOUT_S)
        check(code == 0, "ended by " + signal_name(code))
        rows = pane.terminal.rows()
        check(rows[0] == " 50000 iterations" and rows[1].startswith(RESULT_LINE_START)
              and rows[1].endswith(" ms."), "the two lines not shown:\n" + pane.screen())
        pane.check_terminal_restored()
    finally:
        # No terminal hangs up a run that has none: one still going is ended
        # here (setsid, not a group leader in the script, ran it in its place).
        if pane.status() is None:
            try:
                os.kill(pane.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        pane.close()


def nothing_shown(program, redirections):
    """Neither output stream a console, while the terminal is there: nothing
    is shown, nothing reaches the files (redirections name them out and err
    in the run's directory), and the wait still reads the terminal."""
    pane = Pane(program)
    try:
        d = pane.dir
        pid = pane.start(redirections.format(d=d))
        wait_until_idle(pid, PASSES_TIMEOUT_S)
        time.sleep(0.5)
        check(pane.status() is None, "the run ended without waiting for a line")
        pane.type_text("abc")
        pane.keys("Enter")
        code = pane.wait_for_end()
        check(code == 0, "ended by " + signal_name(code))
        screen = pane.screen()
        check("iterations" not in screen and "abc" not in screen,
              "something was shown:\n" + screen)
        for name in ("out", "err"):
            path = os.path.join(d, name)
            check(not os.path.exists(path) or os.path.getsize(path) == 0,
                  f"something reached the redirected {name}")
        pane.check_terminal_restored()
    finally:
        pane.close()


def both_outputs_redirected(program):
    """stdout and stderr to files."""
    nothing_shown(program, ">{d}/out 2>{d}/err")


def closed_stream(program, redirection):
    pane = Pane(program)
    try:
        pane.start(redirection)
        pane.wait_for_text(RESULT_LINE_START)
        check(" 50000 iterations" in pane.screen(), "first line missing")
        pane.type_text("xy")
        pane.keys("Enter")
        code = pane.wait_for_end()
        check(code == 0, "ended by " + signal_name(code))
        check("xy" in pane.screen(), "typed line not echoed")
        pane.check_terminal_restored()
    finally:
        pane.close()


def stdout_closed(program):
    """>&-: the text goes to the console through standard error."""
    closed_stream(program, ">&-")


def stderr_closed(program):
    """2>&-: the text goes to the console through standard output."""
    closed_stream(program, "2>&-")


def resized_while_running(program):
    """The window shrinks during the passes and again while a line is typed
    past its right edge: the results show, typing goes on at the new size,
    Enter ends the run as usual."""
    pane = Pane(program, 80, 24)
    try:
        pane.start()
        pane.wait_for_text(" 50000 iterations")
        pane.resize(50, 15)
        pane.wait_for_text(RESULT_LINE_START)
        pane.type_text("a" * 45)
        pane.wait_for_text("a" * 45, 10)
        pane.resize(30, 10)  # the cursor stood at column 45
        pane.type_text("b" * 40 + "END")
        pane.wait_for_text("END", 10)
        pane.resize(90, 30)
        pane.type_text("Z")
        pane.wait_for_text("ENDZ", 10)
        pane.keys("Enter")
        code = pane.wait_for_end()
        check(code == 0, "ended by " + signal_name(code))
        pane.check_terminal_restored()
    finally:
        pane.close()


def long_paste(program):
    """12,000 characters pasted into the wait, then Enter: the first 10,000
    are echoed and kept, the rest ignored, and the run ends as usual."""
    pane = Pane(program, 80, 24)
    try:
        pane.start()
        pane.wait_for_text(RESULT_LINE_START)
        pasted = "".join(chr(ord("a") + (i * 7 + i // 26) % 26) for i in range(12000))
        pane.paste(pasted)
        pane.keys("Enter")
        # Every character costs the key wait's pause of a millisecond or more.
        code = pane.wait_for_end(PASSES_TIMEOUT_S)
        check(code == 0, "ended by " + signal_name(code))
        rows = pane.history().split("\n")
        first = next(i for i, row in enumerate(rows) if row.startswith(RESULT_LINE_START))
        echoed = ""
        for row in rows[first + 1:]:
            if row.startswith("AFTER"):
                break
            echoed += row
        check(len(echoed) == 10000, f"{len(echoed)} characters echoed")
        check(echoed == pasted[:10000], "the echo is not the first 10,000 characters")
        pane.check_terminal_restored()
    finally:
        pane.close()


def pty_run_to_end(program, answer):
    run = PtyRun([program], answer=answer)
    try:
        run.wait_for_output(b"primes in")
        check(b"iterations" in run.text(), "first line missing")
        check(run.queries == 1, f"{run.queries} cursor-position queries")
        check(run.process.poll() is None, "the run ended without waiting for a line")
        run.send(b"ok\r")
        code = run.wait()
        check(code == 0, f"exit code {code}")
        check(run.settings() == run.found, "terminal settings not put back")
        # Line wrapping is left as found: never sent nor asked for.
        check(b"\x1b[?7" not in run.text(), "line wrapping sent or asked for")
    finally:
        run.close()


def silent_terminal(program):
    """A terminal that never answers the cursor-position query: the bounded
    wait ends and the program goes on."""
    pty_run_to_end(program, None)


def nonsense_answer(program):
    """A reply to the cursor-position query with row and column 0, which no
    terminal sends: the program still shows its lines and goes on."""
    pty_run_to_end(program, "0;0")


def terminal_goes_away(program):
    """The terminal closes while the program waits for a line: the close
    event ends the process instead of leaving it polling forever."""
    run = PtyRun([program])
    try:
        run.wait_for_output(b"primes in")
        time.sleep(0.2)
        run.hang_up()
        code = run.wait()
        check(code == -signal.SIGHUP, f"ended with {code}, not by SIGHUP")
    finally:
        run.close()


def stderr_closed_stdout_redirected(program):
    """>out 2>&-: the layer's descriptor on the terminal is taken above the
    standard streams, so it never becomes descriptor 2, the closed standard
    error, through which the text would then show."""
    nothing_shown(program, ">{d}/out 2>&-")


def silent_terminal_resized(program):
    """A terminal that never answers the cursor-position query, resized
    three times during the wait with a key typed after each: it is asked
    once, at the first drawing, and never again (each unanswered query
    would hold the next key up for half a second). The cursor, guessed on
    the bottom row, stays on the screen: one row past a screen shrunk by a
    row (80 x 24 to 80 x 23), it is on the new last row, and the key is
    drawn there."""
    run = PtyRun([program], answer=None)
    try:
        run.wait_for_output(b"primes in")
        wait_until_idle(run.process.pid, PASSES_TIMEOUT_S)
        # The new size, the key, and the key's cell with its colours: each
        # cursor from 0 and clipped to the screen, drawn from 1.
        steps = [((80, 23), b"k", b"\x1b[23;1H\x1b[0mk"),
                 ((70, 20), b"w", b"\x1b[20;2H\x1b[0mw"),
                 ((80, 24), b"z", b"\x1b[20;3H\x1b[0mz")]
        for (width, height), key, drawn in steps:
            start = len(run.text())
            run.resize(width, height)
            run.send(key)
            try:
                wait_until(lambda: drawn in run.text()[start:], SHORT_TIMEOUT_S, "the key")
            except CaseFailed:
                raise CaseFailed(f"{key!r} not drawn as {drawn!r} after the resize to {width} x "
                                 f"{height}; the output since: {run.text()[start:]!r}")
        check(run.queries == 1, f"{run.queries} cursor-position queries, not 1")
        run.send(b"\r")
        code = run.wait()
        check(code == 0, f"exit code {code}")
        check(run.settings() == run.found, "terminal settings not put back")
    finally:
        run.close()


CASES = {
    "no_terminal": no_terminal,
    "no_controlling_terminal": no_controlling_terminal,
    "both_outputs_redirected": both_outputs_redirected,
    "stdout_closed": stdout_closed,
    "stderr_closed": stderr_closed,
    "resized_while_running": resized_while_running,
    "long_paste": long_paste,
    "silent_terminal": silent_terminal,
    "nonsense_answer": nonsense_answer,
    "terminal_goes_away": terminal_goes_away,
    "stderr_closed_stdout_redirected": stderr_closed_stdout_redirected,
    "silent_terminal_resized": silent_terminal_resized,
}

if __name__ == "__main__":
    run_case(CASES)
