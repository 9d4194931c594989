#!/usr/bin/env python3
"""The program on a light-themed terminal, as a person sees it: a real xterm,
black on white, under a virtual X server (Xvfb), and a screenshot of it.

    xterm_theme_test.py PROGRAM

The console's default look, grey on black, must come out as the terminal's
own colours: the two result lines are black text on white, and the rest of
the screen stays white. Drawn as explicit grey on black, the lines would sit
in black bars with grey text.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COLUMNS, ROWS = 80, 24
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
RESULT_TIMEOUT_S = 120


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_xvfb():
    """A virtual screen of its own: the Xvfb process and its display name,
    which Xvfb chooses and reports on a pipe."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "640x400x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as display_pipe:
        number = display_pipe.readline().strip()
    if not number:
        xvfb.kill()
        fail("Xvfb gave no display")
    return xvfb, ":" + number


def read_ppm(data):
    """Width, height and rows of (r, g, b) from a binary PPM (P6, 8 bits)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1  # the single blank after the maximum value
    if fields[0] != b"P6" or fields[3] != b"255":
        fail(f"not an 8-bit PPM: {fields}")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def screenshot(display):
    data = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8",
                           "ppm:-"],
                          check=True, capture_output=True).stdout
    return read_ppm(data)


def white_area(width, height, rows):
    """The bounding box of the white pixels: the terminal's window."""
    xs = [x for y in range(height) for x in range(width) if rows[y][x] == WHITE]
    ys = [y for y in range(height) if WHITE in rows[y]]
    if not xs:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def band(rows, box, cell_h, first_row, last_row):
    """The pixels of text rows first_row..last_row of the window."""
    left, top, right, _ = box
    return [rows[y][left:right] for y in range(top + first_row * cell_h,
                                                top + (last_row + 1) * cell_h)]


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="sievebench-xterm-")
    xvfb = xterm = None
    try:
        shutil.copy(program, os.path.join(work, "sb"))
        # Xvfb picks a free display and writes its number to the descriptor.
        xvfb, display = start_xvfb()
        log = os.path.join(work, "xterm.log")
        # A bitmap font drawn without smoothing, no border inside or around
        # the window: each cell is exactly black or white, and the window's
        # pixels start at the screen's corner. The log shows what the
        # program has written, so the screenshot waits for the result line.
        xterm = subprocess.Popen(
            ["xterm", "-display", display, "-fn", "fixed", "-geometry", f"{COLUMNS}x{ROWS}+0+0",
             "-b", "0", "-bw", "0", "-bg", "white", "-fg", "black", "-l", "-lf", log,
             "-e", "sh", "-c", "clear; exec ./sb"], cwd=work,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + RESULT_TIMEOUT_S
        while not (os.path.exists(log) and b"ms." in open(log, "rb").read()):
            if time.monotonic() > deadline or xterm.poll() is not None:
                fail("no result line in the xterm")
            time.sleep(0.2)

        # The result is drawn once xterm has read it: wait until the second
        # line's row shows ink.
        deadline = time.monotonic() + 20
        while True:
            width, height, rows = screenshot(display)
            box = white_area(width, height, rows)
            if box is not None:
                cell_w = (box[2] - box[0]) // COLUMNS
                cell_h = (box[3] - box[1]) // ROWS
                result_band = band(rows, box, cell_h, 1, 1)
                if any(p == BLACK for line in result_band for p in line):
                    break
            if time.monotonic() > deadline:
                fail("the result line never showed in the screenshot")
            time.sleep(0.2)
        if (box[2] - box[0]) != cell_w * COLUMNS or (box[3] - box[1]) != cell_h * ROWS:
            fail(f"window {box} is not {COLUMNS}x{ROWS} whole cells")

        # The two lines: black text on white, nothing else; the ink is text,
        # not a bar (a filled row would be mostly black).
        lines = band(rows, box, cell_h, 0, 1)
        colours = {p for line in lines for p in line}
        if colours != {WHITE, BLACK}:
            fail(f"the result lines hold colours beyond black on white: {sorted(colours)[:8]}")
        ink = sum(p == BLACK for line in lines for p in line) / (len(lines) * len(lines[0]))
        if ink > 0.25:
            fail(f"{ink:.0%} of the result lines' rows is black: the lines sit in a bar")
        # Right of the text the rows are the terminal's white.
        text_end = len(" 5133 primes in 99999 ms.") * cell_w
        if any(p != WHITE for line in lines for p in line[text_end:]):
            fail("the result lines' rows are not white after the text")
        # Row 2 holds the cursor; every row below it is untouched.
        below = band(rows, box, cell_h, 3, ROWS - 1)
        if any(p != WHITE for line in below for p in line):
            fail("rows below the result lines changed")
        print(f"PASS: black on white, {ink:.1%} ink in the result lines, "
              f"cells {cell_w}x{cell_h} px")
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
