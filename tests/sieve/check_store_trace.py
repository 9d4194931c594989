#!/usr/bin/env python3
"""The built sieve pass, store by store: runs store_trace_driver under
valgrind's lackey tool (--trace-mem=yes) and checks, for every pass in the
trace (every path the machine runs, every segment length, several
alignments of the work array):

- every cell gets exactly one clearing store, before any other store into it;
- the marks are the plain loop's: each one 4-byte store exactly onto a cell,
  as many into cell k as k has prime factors below k (each such prime p marks
  2p, 3p, ...), none into cells 0 to 3 or into a prime;
- every cell from 2 is read exactly once, as its candidate test, after its
  last store, and cells 0 and 1 are never read;
- no store lands anywhere but in the cells or in the stack below the caller's
  frame: not in the guard cells either side, not in any other memory.

Usage: check_store_trace.py VALGRIND DRIVER
"""

import os
import subprocess
import sys

HIGHEST_INDEX = 50000
CELL_COUNT = HIGHEST_INDEX + 1
CELL_BYTES = 4
STACK_BYTES = 1 << 20  # the pass's frames lie within this below the caller's
MAX_REPORTS = 20  # faults reported per pass


def smaller_prime_factors():
    """For every k, how many primes below k divide it: how often the plain
    loop marks cell k in a pass."""
    factors = [0] * CELL_COUNT
    for p in range(2, CELL_COUNT):
        if factors[p] == 0:  # no smaller prime divides p: p is a prime
            for k in range(2 * p, CELL_COUNT, p):
                factors[k] += 1
    return factors


EXPECTED_MARKS = smaller_prime_factors()


class Pass:
    """The stores and loads of one pass, cell by cell."""

    def __init__(self, words):
        # pass <path>/<segment cells> <block> <cells> <block end> <stack>
        self.name = f"{words[1]} (path/segment cells), cell 0 at {words[3]}"
        self.block = int(words[2], 16)
        self.cells = int(words[3], 16)
        self.block_end = int(words[4], 16)
        self.stack_top = int(words[5], 16)
        self.cells_end = self.cells + CELL_COUNT * CELL_BYTES
        self.stores = [0] * CELL_COUNT  # all stores into the cell
        self.loads = [0] * CELL_COUNT
        self.faults = []

    def fault(self, text):
        if len(self.faults) < MAX_REPORTS:
            self.faults.append(text)
        elif len(self.faults) == MAX_REPORTS:
            self.faults.append("(more left out)")

    def covered_cells(self, address, size, kind):
        """The cells [first, last) that an access inside the cells covers,
        or None (and a fault) if it covers part of a cell."""
        offset = address - self.cells
        if offset % CELL_BYTES != 0 or size % CELL_BYTES != 0 or size == 0:
            self.fault(f"{kind} of {size} bytes at {hex(address)}: part of a cell")
            return None
        first = offset // CELL_BYTES
        return first, first + size // CELL_BYTES

    def store(self, address, size):
        if address + size <= self.cells or address >= self.cells_end:
            if address + size > self.block and address < self.block_end:
                self.fault(f"store of {size} bytes at {hex(address)}, in the guard cells")
            elif not (self.stack_top - STACK_BYTES <= address < self.stack_top):
                self.fault(f"store of {size} bytes at {hex(address)}, outside the cells and stack")
            return
        if address < self.cells or address + size > self.cells_end:
            self.fault(f"store of {size} bytes at {hex(address)} crosses the ends of the cells")
            return
        covered = self.covered_cells(address, size, "store")
        if covered is None:
            return
        first, last = covered
        for k in range(first, last):
            if self.loads[k] > 0:
                self.fault(f"cell {k}: stored after its test")
            if size != CELL_BYTES:
                # A store of several cells clears them; marks are one cell wide.
                if self.stores[k] > 0:
                    self.fault(f"cell {k}: a second clearing store ({size} bytes)")
                    continue
            self.stores[k] += 1

    def load(self, address, size):
        if address + size <= self.cells or address >= self.cells_end:
            return  # the pass's own data and stack; the cells are all that counts
        covered = self.covered_cells(address, size, "load")
        if covered is None:
            return
        first, last = covered
        for k in range(max(first, 0), min(last, CELL_COUNT)):
            self.loads[k] += 1

    def finish(self):
        for k in range(CELL_COUNT):
            if self.stores[k] == 0:
                self.fault(f"cell {k}: never cleared")
                continue
            marks = self.stores[k] - 1
            if marks != EXPECTED_MARKS[k]:
                self.fault(f"cell {k}: {marks} marks, the plain loop makes {EXPECTED_MARKS[k]}")
            expected_loads = 1 if k >= 2 else 0
            if self.loads[k] != expected_loads:
                self.fault(f"cell {k}: read {self.loads[k]} times, tested {expected_loads}")
        return self.faults


def main():
    valgrind, driver = sys.argv[1], sys.argv[2]
    # The trace (hundreds of MB) is read as it comes, through a pipe on the
    # descriptor that lackey writes its log to.
    read_end, write_end = os.pipe()
    command = [valgrind, "--tool=lackey", "--trace-mem=yes", f"--log-fd={write_end}", driver]
    process = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL)
    os.close(write_end)
    passes = []
    current = None
    with open(read_end, "r", buffering=1 << 20) as log:
        for line in log:
            kind = line[0:2]
            if current is None:
                if line.startswith("**") and " pass " in line:
                    current = Pass(line.split("**", 2)[2].split())
                continue
            if kind == "I " or kind == "  ":
                continue
            if kind == " S" or kind == " M" or kind == " L":
                address, size = line[3:].split(",")
                address = int(address, 16)
                size = int(size)
                if kind != " S":
                    current.load(address, size)
                if kind != " L":
                    current.store(address, size)
            elif line.startswith("**") and line.rstrip().endswith(" end"):
                passes.append((current.name, current.finish()))
                current = None
    status = process.wait()
    failed = status != 0
    if status != 0:
        print(f"the driver ended with status {status}")
    if not passes:
        print("no pass in the trace")
        failed = True
    for name, faults in passes:
        print(f"{name}: {'ok' if not faults else 'FAULTS'}")
        for text in faults:
            print(f"  {text}")
        failed = failed or bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
