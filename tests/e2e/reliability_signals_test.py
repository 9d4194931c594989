"""Signals during the passes and during the wait for a line, in a tmux pane.
SIGINT and SIGQUIT (Ctrl+C and Ctrl+Break) are handled and the run goes
on; SIGHUP (the close event) and SIGTERM (shutdown, passed on) end the
process by that signal; a fault signal (SIGSEGV, SIGABRT, SIGFPE) ends it
by the fault, a stack overflow too. Whatever happens, the terminal is left
as it was found.

    reliability_signals_test.py PROGRAM [CASE...]
"""

import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # no cache beside the sources
from reliability_support import (PASSES_TIMEOUT_S, CaseFailed, Pane, check, run_case, signal_name,
                                 wait_until)

FIRST_LINE = " 50000 iterations"
RESULT_LINE_START = " 5133 primes in "

# What each signal does to the run.
GOES_ON = "goes on"
OUTCOMES = {
    signal.SIGINT: GOES_ON,
    signal.SIGQUIT: GOES_ON,
    signal.SIGHUP: signal.SIGHUP,
    signal.SIGTERM: signal.SIGTERM,
    signal.SIGSEGV: signal.SIGSEGV,
    signal.SIGABRT: signal.SIGABRT,
    signal.SIGFPE: signal.SIGFPE,
}


def signal_case(program, sig, during_passes):
    pane = Pane(program)
    try:
        pid = pane.start()
        if during_passes:
            pane.wait_for_text(FIRST_LINE)
            check(RESULT_LINE_START not in pane.screen(),
                  "the passes were over before the signal could be sent")
        else:
            pane.wait_for_text(RESULT_LINE_START)
            time.sleep(0.3)
        os.kill(pid, sig)

        outcome = OUTCOMES[sig]
        if outcome == GOES_ON:
            pane.wait_for_text(RESULT_LINE_START)
            time.sleep(0.3)
            check(pane.status() is None, "the run ended after a handled signal")
            pane.type_text("go")
            pane.keys("Enter")
            code = pane.wait_for_end()
            check(code == 0, "ended by " + signal_name(code))
        else:
            code = pane.wait_for_end()
            check(code == 128 + outcome,
                  f"ended by {signal_name(code)}, not by {signal.Signals(outcome).name}")
        pane.check_terminal_restored()
    finally:
        pane.close()


def stack_overflow_during_wait(program):
    """The stack runs out in the wait for a line, whose line buffer is the
    program's deepest frame (deeper than the passes'): the restore runs on
    the alternate signal stack, so the terminal is still put back, and the
    run ends by SIGSEGV. The system starts the stack up to 8 KB below its
    top at random, so under a stack limit of some 16 KB a run dies before
    the wait, in it, or not at all: runs are tried until one dies in the
    wait, the limit raised by a page after a death before it and lowered
    after a run that waited for its line. The environment is emptied, so
    that only the random start moves the frames."""
    limit_kb = 16
    for _ in range(20):
        pane = Pane(program, name="stack")
        try:
            pane.start(limits=f"ulimit -s {limit_kb}; ", launcher="env -i ")
            wait_until(lambda: pane.status() is not None or RESULT_LINE_START in pane.screen(),
                       PASSES_TIMEOUT_S, "the result line or the end")
            try:
                code = pane.wait_for_end(2)
            except CaseFailed:
                code = None
            if RESULT_LINE_START not in pane.screen():
                check(code == 128 + signal.SIGSEGV, "ended before the wait by " + signal_name(code))
                print(f"stack limit {limit_kb} KB: died before the wait")
                limit_kb += 4
                continue
            if code is None:
                pane.keys("Enter")
                code = pane.wait_for_end()
                check(code == 0, "a run that waited ended by " + signal_name(code))
                print(f"stack limit {limit_kb} KB: waited for its line")
                limit_kb = max(8, limit_kb - 4)
                continue
            check(code == 128 + signal.SIGSEGV, "ended in the wait by " + signal_name(code))
            print(f"stack limit {limit_kb} KB: died in the wait")
            pane.check_terminal_restored()
            return
        finally:
            pane.close()
    raise CaseFailed(f"no run died in the wait (the stack limit reached {limit_kb} KB)")


CASES = {"SIGSEGV_stack_overflow_during_wait": stack_overflow_during_wait}
for _sig in OUTCOMES:
    for _during_passes in (True, False):
        _name = f"{_sig.name}_during_{'passes' if _during_passes else 'wait'}"
        CASES[_name] = (lambda s, p: lambda program: signal_case(program, s, p))(_sig,
                                                                                 _during_passes)

if __name__ == "__main__":
    run_case(CASES)
