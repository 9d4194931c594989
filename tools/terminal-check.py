#!/usr/bin/env python3
"""The program in real terminal emulators, for a person to look at: each
terminal under a virtual X server of its own (Xvfb), driven with xdotool,
photographed with ImageMagick's import.

    tools/terminal-check.py PROGRAM OUTDIR [TERMINAL ...]

Not part of `make test`: the terminals are not among the packages that
tools/deps.sh installs, and judging a screenshot takes eyes. Debian's
packages: xterm rxvt-unicode stterm mlterm xfce4-terminal sakura lxterminal
konsole kitty alacritty qterminal gnome-terminal tmux screen, with xvfb,
xdotool, imagemagick and dbus-x11.

In each terminal, 40 columns by 12 rows, two runs:

1. line wrapping as the terminal starts (on): the shell fills the screen,
   so the program's lines come on the bottom rows and every further row
   scrolls the screen; a typed line of 43 characters wraps at the last
   column; the window is narrowed to 30 columns and more is typed; Enter.
   A 40-character line "A0...0Z" printed after it wraps (wrapping is on).
2. wrapping turned off (printf '\\033[?7l') before the run; "ok", Enter.
   A 40-character line "B0...0Z" printed after it is cut at the last
   column, its "Z" in that column (wrapping is still off).

OUTDIR/<terminal>.png holds four shots side by side: the typed line, after
the resize, run 2's wait, the end.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COLUMNS, ROWS, NARROW = 40, 12, 30
SCREEN = "640x400x24"
TYPED = "the quick brown fox jumps over the lazy dog"

RUN = r"""cd "$(dirname "$0")"
clear
seq 1 10
sh -c 'echo $$ >sb1.pid; exec ./sb'
printf 'A%038dZ\n' 0
printf '\033[?7l'
sh -c 'echo $$ >sb2.pid; exec ./sb'
printf 'B%038dZ\n' 0
echo END
exec sleep 600
"""


def terminal_command(name, work):
    """The command that opens `name` on run.sh, 40 x 12."""
    run = ["sh", os.path.join(work, "run.sh")]
    line = " ".join(run)
    size = f"{COLUMNS}x{ROWS}"
    inner = ["xterm", "-fn", "fixed", "-geometry", size, "-e"]
    return {
        "xterm": ["xterm", "-fn", "fixed", "-geometry", size, "-e"] + run,
        "urxvt": ["urxvt", "-fn", "fixed", "-geometry", size, "-e"] + run,
        "st": ["st", "-g", size, "-e"] + run,
        "mlterm": ["mlterm", "-g", size, "-e"] + run,
        "xfce4-terminal": ["xfce4-terminal", "--disable-server", "--geometry", size, "-x"] + run,
        "sakura": ["sakura", "-c", str(COLUMNS), "-r", str(ROWS), "-x", line],
        "lxterminal": ["lxterminal", "--no-remote", f"--geometry={size}", "-e", line],
        "konsole": ["konsole", "--separate", "--hide-menubar", "--hide-tabbar", "-p",
                    f"TerminalColumns={COLUMNS}", "-p", f"TerminalRows={ROWS}", "-e"] + run,
        "kitty": ["kitty", "-o", f"initial_window_width={COLUMNS}c", "-o",
                  f"initial_window_height={ROWS}c", "-o", "remember_window_size=no"] + run,
        "alacritty": ["alacritty", "-o", f"window.dimensions.columns={COLUMNS}", "-o",
                      f"window.dimensions.lines={ROWS}", "-e"] + run,
        "qterminal": ["qterminal", "-e", line],
        "gnome-terminal": ["dbus-launch", "--exit-with-session", "gnome-terminal", "--wait",
                           f"--geometry={size}", "--"] + run,
        "tmux": inner + ["tmux", "-L", f"check-{os.getpid()}", "-f", "/dev/null", "new-session",
                         line],
        "screen": inner + ["screen", "-c", "/dev/null", "-S", f"check-{os.getpid()}"] + run,
    }[name]


TERMINALS = ["xterm", "urxvt", "st", "mlterm", "xfce4-terminal", "sakura", "lxterminal",
             "konsole", "kitty", "alacritty", "qterminal", "gnome-terminal", "tmux", "screen"]


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SCREEN,
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    return xvfb, ":" + number


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=30).stdout.strip()


def wait_for_wait(work, pid_file, timeout=120):
    """Until the program has run its passes and waits: its pid file is
    there and its processor time has stopped growing after a busy stretch."""
    deadline = time.monotonic() + timeout
    path = os.path.join(work, pid_file)
    while not os.path.exists(path) or not open(path).read().strip():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.2)
    pid = open(path).read().strip()
    busy = False
    last = None
    while time.monotonic() < deadline:
        try:
            fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
        except OSError:
            return False
        ticks = int(fields[11]) + int(fields[12])
        if last is not None:
            if ticks - last > 20:
                busy = True
            elif busy and ticks - last < 5:
                return True
        last = ticks
        time.sleep(0.5)
    return False


def top_window(env):
    """The biggest visible window short of the root: the terminal's (there is
    no window manager)."""
    best, best_area = None, 0
    root = int(SCREEN.split("x")[0]) * int(SCREEN.split("x")[1])
    for wid in xdotool(env, "search", "--onlyvisible", "--name", "").split():
        geometry = xdotool(env, "getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
        area = int(values.get("WIDTH", 0)) * int(values.get("HEIGHT", 0))
        if best_area < area < root:
            best, best_area = wid, area
    return best


def shot(env, path):
    subprocess.run(["import", "-display", env["DISPLAY"], "-window", "root", path], check=False,
                   timeout=30)


def check(program, outdir, name):
    work = tempfile.mkdtemp(prefix=f"sievebench-{name}-")
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
               LIBGL_ALWAYS_SOFTWARE="1", TERM=os.environ.get("TERM", "xterm"))
    env.pop("TMUX", None)
    env.pop("STY", None)
    home = os.path.join(work, "home")
    os.mkdir(home)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=home)
    shutil.copy(program, os.path.join(work, "sb"))
    with open(os.path.join(work, "run.sh"), "w") as run:
        run.write(RUN)
    terminal = subprocess.Popen(terminal_command(name, work), env=env, cwd=work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
    shots = [os.path.join(work, f"{i}.png") for i in range(4)]
    notes = []
    try:
        if not wait_for_wait(work, "sb1.pid"):
            notes.append("run 1 never waited")
        xdotool(env, "mousemove", "20", "20")
        wid = top_window(env)
        time.sleep(0.5)
        xdotool(env, "type", "--delay", "30", TYPED)
        time.sleep(1)
        shot(env, shots[0])
        if name in ("qterminal", "kitty", "alacritty", "sakura", "lxterminal", "konsole"):
            # Pixel sizes: narrow by a quarter.
            geometry = xdotool(env, "getwindowgeometry", "--shell", wid)
            values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
            width = int(values["WIDTH"]) * NARROW // COLUMNS
            xdotool(env, "windowsize", wid, str(width), values["HEIGHT"])
        else:
            xdotool(env, "windowsize", "--usehints", wid, str(NARROW), str(ROWS))
        time.sleep(1.5)
        xdotool(env, "type", "--delay", "30", " 12")
        time.sleep(1)
        shot(env, shots[1])
        xdotool(env, "key", "Return")
        if not wait_for_wait(work, "sb2.pid"):
            notes.append("run 2 never waited")
        xdotool(env, "type", "--delay", "30", "ok")
        time.sleep(1)
        shot(env, shots[2])
        xdotool(env, "key", "Return")
        time.sleep(2)
        shot(env, shots[3])
        present = [s for s in shots if os.path.exists(s)]
        out = os.path.join(outdir, f"{name}.png")
        for s in present:
            crop = "640x400+0+0" if name == "qterminal" else "400x260+0+0"
            subprocess.run(["mogrify", "-crop", crop, "+repage", s], check=False)
        subprocess.run(["montage", *present, "-tile", "2x2", "-geometry", "+4+4",
                        "-background", "red", out], check=False, timeout=60)
        return out, notes
    finally:
        try:
            os.killpg(terminal.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            terminal.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(terminal.pid, signal.SIGKILL)
        for pid_file in ("sb1.pid", "sb2.pid"):
            try:
                os.kill(int(open(os.path.join(work, pid_file)).read()), signal.SIGKILL)
            except (OSError, ValueError):
                pass
        if name == "tmux":
            subprocess.run(["tmux", "-L", f"check-{os.getpid()}", "kill-server"],
                           stderr=subprocess.DEVNULL, check=False)
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    program = os.path.abspath(sys.argv[1])
    outdir = os.path.abspath(sys.argv[2])
    os.makedirs(outdir, exist_ok=True)
    for name in sys.argv[3:] or TERMINALS:
        out, notes = check(program, outdir, name)
        print(f"{name}: {out}" + (f" ({'; '.join(notes)})" if notes else ""), flush=True)


if __name__ == "__main__":
    main()
