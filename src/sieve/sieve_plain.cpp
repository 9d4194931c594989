// The plain path: the segments cleared and tested without vector
// instructions, on any processor (riscv64, s390x, 32-bit Arm without NEON).
//
// Against the plain loop it stands for, two things make it faster (measured
// on x86-64, forced onto this path, beside the plain loop):
// - the clearing stores are as wide as a general-purpose register of a
//   64-bit processor, 8 bytes, two cells each (still one store per cell):
//   a tenth off the pass's time against one cell a store;
// - the candidates are listed without a branch: each candidate's index is
//   written after the last prime, and the list's end moves on by one if the
//   cell is unmarked. The plain loop's branch on each test guesses wrong at
//   most primes; listing without it took another quarter off.
// With both, a pass takes 0.8 to 0.85 times the plain loop's (make bench).
#include <cstdint>
#include <cstring>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

bool RunsOnAnyProcessor() { return true; }

namespace {

constexpr std::int32_t kCellsPerWord = 2;  // one 8-byte clearing store

// [lo, hi) cleared two cells a store; lo is 32-byte aligned (the head's end
// and every segment's length are), so every store is aligned too.
SIEVEBENCH_LOOP_CODE void ClearSegmentPlain(std::int32_t* cells, std::int32_t lo, std::int32_t hi) {
  constexpr std::uint64_t kZero = 0;
  std::int32_t k = lo;
  for (; k + kCellsPerWord <= hi; k += kCellsPerWord) {
    std::memcpy(cells + k, &kZero, sizeof kZero);
    SIEVE_TALLY(clears, k, kCellsPerWord);
    // Keeps the compiler from making the loop a memset, whose first and last
    // stores overlap others.
    asm volatile("" : : : "memory");
  }
  ClearCellsOneByOne(cells, k, hi);
}

// The candidates up to kLastMarkingCandidate listed without a branch (the
// list has room for one entry past its last prime: the end marks), the rest
// counted without one, two accumulators so that the adds do not wait for
// each other.
SIEVEBENCH_LOOP_CODE void ScanSegmentPlain(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                           SieveList& list) {
  const std::int32_t firstListed = list.listed;
  const std::int32_t listEnd = hi <= kLastMarkingCandidate ? hi : kLastMarkingCandidate + 1;
  std::int32_t listed = list.listed;
  std::int32_t i = lo;
  for (; i < listEnd; ++i) {
    list.primes[listed] = static_cast<std::uint16_t>(i);
    listed += IsUnmarked(cells, i) ? 1 : 0;
  }
  list.listed = listed;
  StartStrides(list, firstListed);
  EndList(list);
  std::int32_t even = 0;
  std::int32_t odd = 0;
  for (; i + 2 <= hi; i += 2) {
    even += IsUnmarked(cells, i) ? 1 : 0;
    odd += IsUnmarked(cells, i + 1) ? 1 : 0;
  }
  list.unlisted += even + odd + CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassPlain(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentPlain, ScanSegmentPlain>(cells, segmentCells);
}
