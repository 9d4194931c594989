"""Signals during the passes and during the wait for a line, in a tmux pane.
SIGINT and SIGQUIT (Ctrl+C and Ctrl+Break) are handled and the run goes
on; SIGHUP (the close event) and SIGTERM (shutdown, passed on) end the
process by that signal; a fault signal ends it by the fault. Whatever
happens, the terminal is left as it was found.

    reliability_signals_test.py PROGRAM [CASE...]
"""

import os
import signal
import sys
import time

sys.dont_write_bytecode = True  # no cache beside the sources
from reliability_support import Pane, check, run_case, signal_name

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


CASES = {}
for _sig in OUTCOMES:
    for _during_passes in (True, False):
        _name = f"{_sig.name}_during_{'passes' if _during_passes else 'wait'}"
        CASES[_name] = (lambda s, p: lambda program: signal_case(program, s, p))(_sig,
                                                                                 _during_passes)

if __name__ == "__main__":
    run_case(CASES)
