"""Shared pieces of the reliability tests: the program in a tmux pane of a
server of its own, or on a pseudo-terminal of the test's own whose far end
the test plays (to answer the cursor-position query wrongly or not at all,
and to hang up), and a small runner for named cases.

Every case gets the program's path as argv[1] and a case name as argv[2].
"""

import fcntl
import os
import pty
import select
import shlex
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

# The helper modules sit beside this file; no bytecode cache in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tmux_terminal import Terminal  # noqa: E402

# Generous bounds for waiting on things that do happen: the 50,000 passes
# take a few seconds on a quiet machine and several times that on a busy
# one. Nothing here measures speed.
PASSES_TIMEOUT_S = 180
SHORT_TIMEOUT_S = 20


class CaseFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


def wait_until(predicate, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CaseFailed("timed out waiting for " + what)
        time.sleep(0.05)


def cpu_ticks(pid):
    """User plus system time of pid, in clock ticks; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().split(") ")[1].split()
        return int(fields[11]) + int(fields[12])
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def wait_until_idle(pid, timeout_s):
    """Waits until pid has used no CPU for a second: the passes are over
    and the program sits in its key wait (a pause of 1 ms per look)."""
    deadline = time.monotonic() + timeout_s
    last = cpu_ticks(pid)
    still_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now = cpu_ticks(pid)
        check(now is not None, "the program ended instead of waiting for a line")
        # Up to two ticks (20 ms) a quarter second is the polling itself.
        if now - last > 2:
            still_since = time.monotonic()
        elif time.monotonic() - still_since >= 1.0:
            return
        last = now
    raise CaseFailed("the program never went idle")


# ---- tmux ----------------------------------------------------------------


class Pane:
    """The shared tmux terminal (tmux_terminal.Terminal) with the program run
    by a script that records the terminal settings before and after, the
    program's pid and its exit status, and then prints AFTER."""

    def __init__(self, program, width=80, height=24, name="reliability"):
        self.terminal = Terminal(name, program, width, height)
        self.dir = self.terminal.dir

    def close(self):
        self.terminal.close()

    def screen(self):
        return "\n".join(self.terminal.rows())

    def history(self):
        """Every row, the scrolled-off ones first."""
        return "\n".join(self.terminal.rows(start="-"))

    def flag(self, name):
        return self.terminal.pane("#{" + name + "}")

    def keys(self, *keys):
        self.terminal.keys(*keys)

    def type_text(self, text):
        self.terminal.type(text)

    def paste(self, text):
        path = os.path.join(self.dir, "paste")
        with open(path, "w") as out:
            out.write(text)
        self.terminal.tmux("load-buffer", path)
        self.terminal.tmux("paste-buffer", "-t", "e2e")

    def resize(self, width, height):
        """The window at the new size, the pane's terminal too, when it returns."""
        self.terminal.resize(width, height)

    def start(self, redirections="", limits="", launcher=""):
        """Runs ./sb (the program) with the redirections, after the shell
        commands `limits` and through the command `launcher` (each ending in
        a blank where given); returns its pid."""
        d = shlex.quote(self.dir)
        with open(os.path.join(self.dir, "run.sh"), "w") as out:
            out.write(f"""ulimit -c 0
stty -g > {d}/before
( echo $BASHPID > {d}/pid; {limits}exec {launcher}./sb {redirections} )
echo $? > {d}/status.new
stty -g > {d}/after
mv {d}/status.new {d}/status
echo AFTER
""")
        self.terminal.run("clear; bash run.sh")
        pid_file = os.path.join(self.dir, "pid")
        text = wait_until(lambda: os.path.exists(pid_file) and open(pid_file).read().strip(),
                          SHORT_TIMEOUT_S, "the program to start")
        self.pid = int(text)
        return self.pid

    def status(self):
        path = os.path.join(self.dir, "status")
        return int(open(path).read()) if os.path.exists(path) else None

    def wait_for_end(self, timeout_s=SHORT_TIMEOUT_S):
        wait_until(lambda: self.status() is not None and "AFTER" in self.terminal.rows(),
                   timeout_s, "the program to end")
        return self.status()

    def wait_for_text(self, text, timeout_s=PASSES_TIMEOUT_S):
        wait_until(lambda: text in self.screen(), timeout_s, repr(text) + " on the screen")

    def check_terminal_restored(self):
        """The terminal as the program found it: termios, cursor shown,
        line wrapping on as it was, and the shell's text after it in the
        terminal's own colours."""
        before = open(os.path.join(self.dir, "before")).read()
        after = open(os.path.join(self.dir, "after")).read()
        check(before == after, f"stty -g differs: before {before.strip()}, after {after.strip()}")
        check(self.flag("cursor_flag") == "1", "cursor left hidden")
        check(self.flag("wrap_flag") == "1", "line wrapping turned off")
        rows = self.terminal.rows()
        check("AFTER" in rows, "no AFTER line")
        # Only the shell's own characters count: the rest of the row may be
        # the fill of the program's last scroll, in its grey on black.
        shown = self.terminal.row_escapes(rows.index("AFTER"))
        check(shown.startswith("AFTER"), f"AFTER not in the terminal's own colours: {shown!r}")


# ---- A pseudo-terminal of the test's own ---------------------------------


class PtyRun:
    """The program as the session leader on a pseudo-terminal whose far end
    the test plays. answer decides the reply to each cursor-position query
    ESC [ 6 n: "row;col" to send ESC [ row;col R, or None never to reply."""

    def __init__(self, argv, answer="1;1", width=80, height=24):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
        self.found = termios.tcgetattr(self.slave)
        self.answer = answer
        self.output = bytearray()
        self.lock = threading.Lock()
        self.queries = 0
        self.stopping = threading.Event()
        slave = self.slave

        def child_setup():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                        preexec_fn=child_setup, close_fds=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        master = self.master
        while not self.stopping.is_set():
            try:
                ready, _, _ = select.select([master], [], [], 0.1)
                if not ready:
                    continue
                data = os.read(master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                before = self.output.count(b"\x1b[6n")
                self.output += data
                asked = self.output.count(b"\x1b[6n") - before
                self.queries = self.output.count(b"\x1b[6n")
            for _ in range(asked):
                if self.answer is not None:
                    os.write(master, b"\x1b[" + self.answer.encode() + b"R")

    def text(self):
        with self.lock:
            return bytes(self.output)

    def wait_for_output(self, needle, timeout_s=PASSES_TIMEOUT_S):
        wait_until(lambda: needle in self.text(), timeout_s, repr(needle) + " in the output")

    def send(self, data):
        os.write(self.master, data)

    def wait(self, timeout_s=SHORT_TIMEOUT_S):
        try:
            return self.process.wait(timeout_s)
        except subprocess.TimeoutExpired:
            raise CaseFailed("the program did not end")

    def settings(self):
        return termios.tcgetattr(self.slave)

    def hang_up(self):
        self.stopping.set()
        self.reader.join()
        os.close(self.master)
        self.master = -1

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        # The reader must be gone before its descriptor's number is freed
        # for the next terminal.
        self.stopping.set()
        self.reader.join()
        for fd in (self.master, self.slave):
            if fd >= 0:
                try:
                    os.close(fd)
                except OSError:
                    pass

    def resize(self, width, height):
        """The terminal's new size; the kernel signals the program."""
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))


# ---- Running cases --------------------------------------------------------


def run_case(cases):
    """argv: program path, case name (or "all")."""
    program = os.path.abspath(sys.argv[1])
    names = list(cases) if len(sys.argv) < 3 or sys.argv[2] == "all" else sys.argv[2:]
    failed = 0
    for name in names:
        started = time.monotonic()
        try:
            cases[name](program)
            print(f"ok   {name} ({time.monotonic() - started:.1f} s)")
        except (CaseFailed, AssertionError) as failure:  # the tmux helper raises the latter
            failed += 1
            print(f"FAIL {name}: {failure}")
    print(f"{len(names) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


def signal_name(status):
    """The shell's $? as text: 'exit N' or the signal's name."""
    if status > 128:
        return signal.Signals(status - 128).name
    return f"exit {status}"
