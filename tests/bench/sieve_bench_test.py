#!/usr/bin/env python3
"""sieve_bench as a person runs it, on short rounds (its figures mean
nothing here; what is checked is what it says and how):

- through a pipe: the first line names every row and about how long the
  run takes, one line per round, the floor timed at its fastest segment
  length, a table with its units line, the chosen
  path marked, a legend line per row, a row run by a command (--row) with
  its ratios, no carriage returns;
- in a real terminal (tmux, 60 columns, narrower than the progress would
  be): the progress stays on one line rewritten in place, leaves nothing
  behind, and ends as one line saying how long the rounds took;
- its options: --help on standard output with exit status 0, a wrong
  option or --row on standard error with 2, a --row command that fails or
  prints no time stops the run with 1 before the rounds, naming it.

Usage: sieve_bench_test.py SIEVE_BENCH
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from tmux_terminal import Terminal  # noqa: E402

PASSES = "80"  # a round's passes: a smoke run
TIMEOUT = 240


def expect(condition, message, text=""):
    if not condition:
        raise AssertionError(message + ("\noutput:\n" + text if text else ""))


def run(bench, *args):
    return subprocess.run([bench, *args], capture_output=True, text=True, timeout=TIMEOUT,
                          stdin=subprocess.DEVNULL)


def through_a_pipe(bench):
    command = f"{shlex.quote(bench)} --path plain --alone project"
    result = run(bench, "--passes", PASSES, "--row", "self-plain", command)
    out = result.stdout
    expect(result.returncode in (0, 1) and "check: " in out, "the run did not end", out + result.stderr)
    expect("\r" not in out, "a carriage return in piped output", out)
    lines = out.split("\n")
    first = re.fullmatch(r"sieve_bench: (.*); 5 rounds of 80 passes: about \d+ (s|min)", lines[0])
    expect(first is not None, "the first line does not say what runs and for how long", out)
    names = first.group(1).split(", ")
    expect(names[0] == "plain" and names[-3:] == ["self-plain", "floor", "reference"],
           f"the first line's rows: {names}", out)
    rounds = [line for line in lines if re.match(r"(warm-up round|round \d of 5):", line)]
    expect(len(rounds) == 6, "not one line per round and the warm-up", out)
    for line in rounds:
        expect(all(f" {name} " in line for name in names), f"a round's line lacks a row: {line}")

    # The floor is timed at the segment length that replayed its stores
    # fastest, from a trial at every length.
    floor = re.search(r"^floor: the stores replayed in segments of (\d+) cells, the fastest of "
                      r"(\d+) lengths \(a pass: (.*) cells\)$", out, re.M)
    expect(floor is not None, "no line on the floor's segment length", out)
    trials = {int(cells): float(us)
              for us, cells in re.findall(r"([\d.]+) us at (\d+)", floor.group(3))}
    expect(len(trials) == int(floor.group(2)) and 4096 in trials and 6144 in trials,
           "the floor's trials", out)
    expect(trials[int(floor.group(1))] == min(trials.values()),
           "the floor is not timed at its fastest length", out)

    header = lines.index(next(line for line in lines if line.startswith("row ")))
    expect(lines[header + 1].split() == ["ms", "%", "us", "ns", "x", "(range)", "x", "(range)"],
           "the units line", out)
    table = lines[header + 2:header + 2 + len(names)]
    expect([row.split()[0] for row in table] == names, "the table's rows", out)
    chosen = re.search(r"^choice: +(\w+) path", out, re.M).group(1)
    for row in table:
        marked = row.split()[1] == "*"
        expect(marked == (row.split()[0] == chosen), f"the mark of the chosen path ({chosen})", out)
        # Right-aligned under the header: each row as long as the header, or
        # shorter by the dash of a ratio that does not apply.
        expect(len(row) == len(lines[header]), "a row's end is not under the header's", out)
    self_row = next(row for row in table if row.startswith("self-plain"))
    expect(re.search(r" \d+\.\d{3} \(\d+\.\d\d-\d+\.\d\d\)  +\d+\.\d{3} \(", self_row),
           "the command's row has no ratios", out)
    legend = {line.split()[0] for line in lines if re.match(r"[\w*-]+ +(the|not|run by) ", line)}
    expect(set(names) <= legend and "*" in legend, f"the legend's rows: {sorted(legend)}", out)
    expect(f"run by `{command} PASSES`" in out, "the legend does not show the command", out)


def in_a_terminal(bench):
    with Terminal("bench", bench, width=60, height=40) as t:
        t.run(f"./sb --passes {PASSES}; check")
        t.wait_for(lambda rows: any(row.startswith("exit=") for row in rows), "the run's end",
                   timeout=TIMEOUT)
        rows = t.rows(start=-500)  # the history too
        screen = "\n".join(rows)
        # What a rewrite that wrapped would leave behind.
        for word in ("warm-up round", "choosing", "left:", " ...", " running"):
            expect(not any(word in row for row in rows), f"{word!r} left on the screen", screen)
        progress = [row for row in rows if re.match(r"(warm-up round|round \d+ of|\d+ rounds in )", row)]
        expect(len(progress) == 1 and re.fullmatch(r"5 rounds in \d+ s", progress[0]),
               "the progress did not stay on one line", screen)
        expect(any(row.startswith("row ") for row in rows), "no table", screen)


def options(bench):
    result = run(bench, "--help")
    expect(result.returncode == 0 and result.stdout.startswith("usage: sieve_bench")
           and "--row NAME COMMAND" in result.stdout and result.stderr == "",
           "--help", result.stdout + result.stderr)
    # Each wrong argument is named, with why, before the usage.
    for args, said in (
            (["--bogus"], "--bogus: no such option"),
            (["--rounds", "2"], "--rounds 2: at least 5 rounds"),
            (["--rounds", "5x"], "--rounds 5x: at least 5 rounds"),
            (["--passes", "81"], "--passes 81: the passes are a multiple of 16"),
            (["--passes", "0"], "--passes 0: the passes are a multiple of 16"),
            (["--segment", "1000"], "--segment 1000: segments are of 4096, 6144 or 8192 cells"),
            (["--path", "mmx"], "--path mmx: no such path; this build's paths are plain, "),
            (["--rounds"], "--rounds: a value must follow it"),
            (["--row", "floor", "true"], "--row floor: a row of that name is the benchmark's own"),
            (["--row", "a b", "true"], "--row a b: a row's name has only letters"),
            (["--row", "x", "true", "--row", "x", "true"], "--row x: a second row of that name"),
            (["--row", "x", "true", "--alone", "project", "10"],
             "--alone runs one kernel and nothing else: no --row beside it")):
        result = run(bench, *args)
        first, _, rest = result.stderr.partition("\n")
        expect(result.returncode == 2 and result.stdout == ""
               and first.startswith("sieve_bench: " + said) and rest.startswith("usage: sieve_bench"),
               f"{args}: not refused with {said!r} and the usage", result.stdout + result.stderr)
    expect("of which this machine runs plain" in run(bench, "--path", "mmx").stderr,
           "a wrong --path does not say which paths this machine runs")
    for command, said in (("false", "exit status"), ("echo 12 ms", "did not report")):
        result = run(bench, "--passes", PASSES, "--row", "broken", command)
        expect(result.returncode == 1 and f"`{command} " in result.stderr and said in result.stderr
               and "round" not in result.stdout,
               f"a failing --row {command!r}", result.stdout + result.stderr)
    result = run(bench, "--alone", "reference", "20")
    expect(result.returncode == 0
           and re.fullmatch(r"sieve_bench alone: reference 20 passes \d+\.\d{3} ms\n",
                            result.stdout), "--alone's line", result.stdout + result.stderr)


# A --row whose every run reports `ms_per_pass` a pass, but whose runs of
# SLOW_PASSES passes report `slow` times that for their first `slow_calls`
# calls: a kernel slowed by load, or (slow_calls huge) one whose long runs
# leave passes out.
FAKE_ROW = """
import os, sys
passes = int(sys.argv[1])
count = os.path.join(sys.argv[2], "calls")
calls = int(open(count).read()) if os.path.exists(count) else 0
open(count, "w").write(str(calls + 1))
ms = passes * 1.0  # a short run long enough for the check
if passes == int(sys.argv[3]) and calls < int(sys.argv[4]):
    ms *= float(sys.argv[5])
print(f"sieve_bench alone: fake {passes} passes {ms:.3f} ms")
"""


def the_check(bench, directory):
    """The check that no pass was left out: it does not cry fault when load
    slowed one row's short runs in every round (it times the row again), and
    it still catches a row whose long runs leave passes out."""
    script = os.path.join(directory, "fake_row.py")
    with open(script, "w") as f:
        f.write(FAKE_ROW)
    short = str(int(PASSES) // 5)
    for name, slow_passes, calls, factor, code, said in (
            # Calibration, warm-up and five rounds: 13 calls, each short run
            # 1.3 times as slow, then timed again at its real speed.
            ("loaded", short, 13, 1.3, 0, "5 +- 0.25 on every row checked"),
            # Every long run does 80 % of its passes.
            ("lazy", PASSES, 10 ** 6, 0.8, 1, "NOT 5 +- 0.25 on every row checked")):
        state = os.path.join(directory, name)
        os.mkdir(state)
        command = f"python3 {shlex.quote(script)} {{}} {shlex.quote(state)} {slow_passes} {calls} {factor}"
        # The passes come last on the command line: a shell function puts them first.
        wrapper = f"f() {{ {command.format('$1')}; }}; f"
        result = run(bench, "--path", "plain", "--passes", PASSES, "--row", name, wrapper)
        out = result.stdout
        expect(result.returncode == code and said in out, f"the check with a {name} row", out + result.stderr)
        expect(f"check: {name}'s runs scaled by" in out, f"the {name} row was not timed again", out)


def main():
    bench = os.path.abspath(sys.argv[1])
    options(bench)
    with tempfile.TemporaryDirectory() as directory:
        the_check(bench, directory)
    through_a_pipe(bench)
    in_a_terminal(bench)
    print("ok")


if __name__ == "__main__":
    main()
