#!/usr/bin/env python3
"""Line wrapping as found, in a real xterm under a virtual X server (Xvfb),
wrapping turned off before the run.

    xterm_wrap_test.py PROGRAM

The program never changes the mode (the tmux cases check the same there).
After the run, ended with Enter typed on the X keyboard (xdotool), xterm
itself says that wrapping is off (DECRQM, which xterm answers), and a line
longer than the window printed after the run is cut at the last column, as
before the run: the row below it stays blank in the screenshot.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The screenshot helpers of the light-theme test beside this file.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xterm_theme_test import BLACK, band, fail, screenshot, start_xvfb, white_area  # noqa: E402

COLUMNS, ROWS = 80, 24
RESULT_TIMEOUT_S = 120

# Run in the xterm: wrapping off, the program, then xterm asked how it has
# wrapping now (its answer's Ps into wrap.txt), then a line of 105 cells.
RUN = r"""clear
printf '\033[?7l'
./sb
python3 probe.py >wrap.txt
printf 'after%0100d\n' 0
echo done >done.txt
exec sleep 600
"""
PROBE = """import os, re, termios, tty
fd = os.open('/dev/tty', os.O_RDWR)
saved = termios.tcgetattr(fd)
tty.setraw(fd)
os.write(fd, b'\\x1b[?7$p\\x1b[6n')
reply = b''
while not reply.endswith(b'R'):
    reply += os.read(fd, 1)
termios.tcsetattr(fd, termios.TCSANOW, saved)
found = re.search(rb'\\x1b\\[\\?7;(\\d+)\\$y', reply)
print(found.group(1).decode() if found else 'none')
"""


def wait_for_file(path, what, process, timeout):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline or process.poll() is not None:
            fail(f"no {what}")
        time.sleep(0.2)


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="sievebench-xterm-wrap-")
    xvfb = xterm = None
    try:
        shutil.copy(program, os.path.join(work, "sb"))
        with open(os.path.join(work, "run.sh"), "w") as run:
            run.write(RUN)
        with open(os.path.join(work, "probe.py"), "w") as probe:
            probe.write(PROBE)
        xvfb, display = start_xvfb()
        log = os.path.join(work, "xterm.log")
        xterm = subprocess.Popen(
            ["xterm", "-display", display, "-fn", "fixed", "-geometry", f"{COLUMNS}x{ROWS}+0+0",
             "-b", "0", "-bw", "0", "-bg", "white", "-fg", "black", "-l", "-lf", log,
             "-e", "sh", "run.sh"], cwd=work,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + RESULT_TIMEOUT_S
        while not (os.path.exists(log) and b"ms." in open(log, "rb").read()):
            if time.monotonic() > deadline or xterm.poll() is not None:
                fail("no result line in the xterm")
            time.sleep(0.2)

        # Enter on the keyboard, with the pointer over the window (there is
        # no window manager: the keyboard goes where the pointer is).
        subprocess.run(["xdotool", "mousemove", "10", "10", "key", "Return"], check=True,
                       env=dict(os.environ, DISPLAY=display), timeout=30)
        wait_for_file(os.path.join(work, "done.txt"), "end of the run after Enter", xterm, 30)
        with open(os.path.join(work, "wrap.txt")) as answer:
            mode = answer.read().strip()
        if mode != "2":
            fail(f"xterm reports autowrap {mode} after the run (1 set, 2 reset): not off as "
                 "it was before")

        # Rows 0-2: the run; row 3: the long line, cut at the last column
        # when wrapping is off; row 4 would hold its last 25 cells otherwise.
        deadline = time.monotonic() + 20
        while True:
            width, height, rows = screenshot(display)
            box = white_area(width, height, rows)
            if box is not None:
                cell_h = (box[3] - box[1]) // ROWS
                long_line = band(rows, box, cell_h, 3, 3)
                # The line's last cell, in the window's last column, has ink.
                cell_w = (box[2] - box[0]) // COLUMNS
                if any(p == BLACK for line in long_line for p in line[-cell_w:]):
                    break
            if time.monotonic() > deadline:
                fail("the long line never reached the last column in the screenshot")
            time.sleep(0.2)
        # Row 4 past its first cell, where the shell's cursor stands: a
        # wrapped line's rest would fill cells 0 to 24.
        below = band(rows, box, cell_h, 4, 4)
        if any(p == BLACK for line in below for p in line[cell_w:]):
            fail("the line printed after the run wraps onto the next row: wrapping is on")
        print("PASS: autowrap off after the run, as before it; the long line is cut")
    finally:
        for process in (xterm, xvfb):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
