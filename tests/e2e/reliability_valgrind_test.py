"""A whole run under valgrind's memcheck, on a terminal of the test's own:
start-up, the passes, the result lines, a typed line with a Backspace and
Enter, shutdown. Any memory error or any leaked block fails it.

    reliability_valgrind_test.py PROGRAM [whole_run]
"""

import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache beside the sources
from reliability_support import PASSES_TIMEOUT_S, PtyRun, check, run_case

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "reliability_valgrind.supp")
# memcheck runs the passes some twenty times slower than the processor.
VALGRIND_TIMEOUT_S = 15 * 60


def whole_run(program):
    with tempfile.TemporaryDirectory() as d:
        log = os.path.join(d, "memcheck.log")
        run = PtyRun(["valgrind", "--error-exitcode=1", "--leak-check=full",
                      "--show-leak-kinds=definite,indirect,possible",
                      "--errors-for-leak-kinds=definite,indirect,possible",
                      "--suppressions=" + SUPPRESSIONS, "--log-file=" + log, program])
        try:
            run.wait_for_output(b"primes in", VALGRIND_TIMEOUT_S)
            run.wait_for_output(b"ms.", PASSES_TIMEOUT_S)
            run.send(b"abx\x7fc\r")
            code = run.wait(PASSES_TIMEOUT_S)
        finally:
            run.close()
        report = open(log).read()
        check(code == 0, f"exit code {code}:\n{report}")
        check(re.search(r"ERROR SUMMARY: 0 errors", report), "memcheck errors:\n" + report)
        check("definitely lost" not in report or
              re.search(r"definitely lost: 0 bytes", report), "leak:\n" + report)
        check(not re.search(r"(indirectly|possibly) lost: [1-9]", report), "leak:\n" + report)


if __name__ == "__main__":
    run_case({"whole_run": whole_run})
