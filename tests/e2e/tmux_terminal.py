"""A real terminal for end-to-end tests: a tmux server of the test's own.

Each Terminal starts tmux on a socket of its own (-L), detached, with a
fixed window size, running bash with a known prompt in a scratch directory
where the program is linked as ./sb. No controlling terminal or standard
input of the caller is needed, so the tests run in CI as well.

Nothing here waits a fixed time for output: every wait polls the screen
until a condition holds or a deadline passes, and a failed wait shows the
screen as it was.
"""

import fcntl
import os
import re
import shutil
import struct
import subprocess
import tempfile
import termios
import time

# Shell set-up in the scratch directory. `check` reports the exit status of
# the command before it and whether the terminal settings are as they were
# before that command (saved in $s).
BASHRC = r"""
PS1='$ '
PS2='> '
HISTFILE=
check() { code=$?; echo "exit=$code"; if [ "$s" = "$(stty -g)" ]; then echo stty-same; else echo stty-changed; fi; }
"""


class ScreenTimeout(AssertionError):
    pass


class Terminal:
    def __init__(self, name, program, width=80, height=24):
        if shutil.which("tmux") is None:
            raise AssertionError("tmux is not installed")
        self.width = width
        self.height = height
        self.dir = tempfile.mkdtemp(prefix=f"sievebench-e2e-{name}-")
        self.socket = f"sievebench-e2e-{name}-{os.getpid()}"
        os.symlink(os.path.abspath(program), os.path.join(self.dir, "sb"))
        with open(os.path.join(self.dir, "bashrc"), "w") as rc:
            rc.write(BASHRC)
        env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
        env.pop("TMUX", None)
        self.env = env
        # Under a heavily loaded machine a new server was once seen to die
        # before its client heard from it ("server exited unexpectedly"),
        # with nothing of the case run yet: a fresh start is tried then.
        for attempt in range(3):
            try:
                self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "e2e",
                          "-x", str(width), "-y", str(height), "-c", self.dir,
                          "bash --noprofile --rcfile bashrc -i")
                break
            except AssertionError as failure:
                if "server exited unexpectedly" not in str(failure) or attempt == 2:
                    raise
                subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                               capture_output=True, timeout=30)
                time.sleep(0.5)
        # Fixed size, whatever clients may come: there are none.
        self.tmux("set-option", "-g", "status", "off")
        self.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))
        self.wait_for(lambda rows: rows[0] == "$", "the first prompt")

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket, *args], env=self.env,
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                       capture_output=True, timeout=30)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- Looking.

    def rows(self, start=None, end=None, escapes=False):
        """The screen's rows without trailing blanks; history from start < 0."""
        args = ["capture-pane", "-p", "-t", "e2e"]
        if escapes:
            args.append("-e")
        if start is not None:
            args += ["-S", str(start)]
        if end is not None:
            args += ["-E", str(end)]
        text = self.tmux(*args)
        rows = text.split("\n")
        if rows and rows[-1] == "":
            rows.pop()
        return [row.rstrip() if not escapes else row for row in rows]

    def row_escapes(self, y):
        """Row y alone with its attributes as SGR sequences, from the default."""
        return self.rows(start=y, end=y, escapes=True)[0]

    def pane(self, fmt):
        return self.tmux("display-message", "-p", "-t", "e2e", fmt).strip()

    def cursor(self):
        x, y = self.pane("#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def screen_text(self):
        return "\n".join(f"{i:2}|{row}" for i, row in enumerate(self.rows()))

    def wait_for(self, condition, what, timeout=20.0):
        """Polls the screen until condition(rows) is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            rows = self.rows()
            value = condition(rows)
            if value:
                return value
            if time.monotonic() > deadline:
                raise ScreenTimeout(f"waited {timeout:.0f} s for {what}; screen:\n"
                                    + self.screen_text())
            time.sleep(0.05)

    def wait_for_row(self, pattern, what, timeout=20.0):
        """The index and match of the first row that fully matches pattern."""
        regex = re.compile(pattern)

        def find(rows):
            for i, row in enumerate(rows):
                match = regex.fullmatch(row)
                if match:
                    return i, match
            return None

        return self.wait_for(find, what, timeout)

    # ---- Typing.

    def type(self, text):
        self.tmux("send-keys", "-t", "e2e", "-l", text)

    def keys(self, *names):
        self.tmux("send-keys", "-t", "e2e", *names)

    def keys_hex(self, data):
        """Raw bytes as the terminal's keyboard sends them."""
        self.tmux("send-keys", "-t", "e2e", "-H", *(f"{b:02x}" for b in data))

    def run(self, command):
        self.type(command)
        self.keys("Enter")

    # ---- The window.

    def kernel_size(self):
        """(columns, rows) of the pane's terminal as the kernel has it."""
        with open(self.pane("#{pane_tty}"), "rb", buffering=0) as tty:
            rows, columns, _, _ = struct.unpack(
                "HHHH", fcntl.ioctl(tty.fileno(), termios.TIOCGWINSZ, bytes(8)))
        return columns, rows

    def resize(self, width, height):
        """Resizes the window and waits until the pane and its terminal have
        the new size (tmux applies a pane's resize a moment later)."""
        self.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))
        self.width = width
        self.height = height
        deadline = time.monotonic() + 10
        while (self.pane("#{pane_width} #{pane_height}") != f"{width} {height}"
               or self.kernel_size() != (width, height)):
            if time.monotonic() > deadline:
                raise ScreenTimeout(f"the pane never became {width} x {height}")
            time.sleep(0.02)


# The sieve passes take seconds (more under load); the result line gets this long.
RESULT_TIMEOUT = 180.0
ITERATIONS = r" 50000 iterations"
RESULT = r" 5133 primes in (\d+) ms\."
