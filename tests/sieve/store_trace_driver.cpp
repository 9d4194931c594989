// The built sieve pass, run under valgrind's lackey tool (--trace-mem=yes)
// so that check_store_trace.py sees every load and store it makes. For every
// path this machine runs, every segment length and several starting
// alignments of the work array, it writes one line into valgrind's log just
// before the pass,
//
//   pass <path>/<segment cells> <first guard byte> <cell 0> <byte after the last guard> <stack>
//
// (addresses in hex; <stack> is an address in the caller's frame, above
// every stack byte the pass may use) and "end" just after it. The pass is the
// program's own object code, from the same library as the program.
#include <valgrind/valgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sieve/sieve_pass.h"

namespace {

constexpr std::int32_t kGuardCells = 1024;  // on each side of the cells
constexpr std::int32_t kPrimeCount = 5133;
// Starting alignments of cell 0, in cells past a 64-byte boundary: every
// vector path's head and tail loops run from zero to their widest.
constexpr std::int32_t kShifts[] = {0, 1, 3, 4, 7, 13};
constexpr std::int32_t kBlockCells = kCellCount + 2 * kGuardCells + 64;

// One traced pass with cell 0 `shift` cells into `block`; false (and a line
// on standard error) if it counts wrong or leaves other cells than the plain
// loop.
bool TracedPass(std::int32_t* block, std::int32_t shift, const std::int32_t* composite,
                const volatile std::int32_t* stackMark) {
  const char* path = ChosenSievePath().name;
  const auto segmentCells = static_cast<int>(ChosenSieveSegmentCells());
  for (std::int32_t k = 0; k < kBlockCells; ++k) block[k] = -1;  // any starting contents will do
  std::int32_t* cells = block + kGuardCells + shift;
  VALGRIND_PRINTF("pass %s/%d %p %p %p %p\n", path, segmentCells, static_cast<void*>(block),
                  static_cast<void*>(cells), static_cast<void*>(block + kBlockCells),
                  const_cast<std::int32_t*>(stackMark));
  const std::int32_t count = SievePass(cells);
  VALGRIND_PRINTF("end\n");
  if (count != kPrimeCount) {
    std::fprintf(stderr, "%s path/%d, shift %d: %d primes\n", path, segmentCells,
                 static_cast<int>(shift), static_cast<int>(count));
    return false;
  }
  // A mark made before its cell's clearing store would spoil the cells.
  for (std::int32_t k = 0; k < kCellCount; ++k) {
    if (cells[k] != composite[k]) {
      std::fprintf(stderr, "%s path/%d, shift %d: cell %d holds %d\n", path, segmentCells,
                   static_cast<int>(shift), static_cast<int>(k), static_cast<int>(cells[k]));
      return false;
    }
  }
  return true;
}

}  // namespace

int main() {
  static std::int32_t block[kBlockCells] __attribute__((aligned(64)));
  volatile std::int32_t stackMark = 0;
  // The cells as the plain loop leaves them (1 for a composite: a multiple
  // k of some d with d * d <= k), worked out once. Everything the driver
  // does is traced, and the trace is the test's cost: a check per pass by
  // trial division would be nine lines in ten of it.
  static std::int32_t composite[kCellCount];
  for (std::int32_t d = 2; d * d < kCellCount; ++d) {
    for (std::int32_t k = d * d; k < kCellCount; k += d) composite[k] = 1;
  }
  for (const SievePath& path : SievePaths()) {
    if (!SievePathRuns(path)) continue;
    ChooseSievePath(path);
    for (std::int32_t segmentCells : kSieveSegmentLengths) {
      ChooseSieveSegmentCells(segmentCells);
      for (std::int32_t shift : kShifts) {
        if (!TracedPass(block, shift, composite, &stackMark)) return EXIT_FAILURE;
      }
    }
  }
  return EXIT_SUCCESS;
}
