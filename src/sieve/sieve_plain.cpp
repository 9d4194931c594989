// The plain path: the segments cleared and tested without vector
// instructions, on any processor (riscv64, s390x, 32-bit Arm without NEON).
//
// Against the plain loop it stands for, these make it faster (measured on
// x86-64, forced onto this path, beside the plain loop):
// - the clearing stores are as wide as a general-purpose register of a
//   64-bit processor, 8 bytes, two cells each (still one store per cell),
//   four of them a loop round: a tenth off the pass's time against one
//   cell a store;
// - the candidates are listed without a branch, four at a time: one 8-byte
//   store writes their indices after the last prime (those of the unmarked
//   ones first), and the list's end moves on by the number unmarked. The
//   plain loop's branch on each test guesses wrong at most primes; listing
//   without it took another quarter off, four at a time another tenth;
// - the marks of 2 are made within the scan, ahead of its tests
//   (sieve_segments.h), in rounds of 16 cells: another 7 % off.
// With all of them, a pass took 0.83 times the time of this path without
// the last two, and 0.5 times the plain loop's, on one Zen processor
// (make bench; the plain loop's time varies most between processors).
#include <cstdint>
#include <cstring>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

bool RunsOnAnyProcessor() { return true; }

namespace {

constexpr std::int32_t kCellsPerWord = 2;   // one 8-byte clearing store
constexpr std::int32_t kWordsPerRound = 4;  // clearing stores per loop round
constexpr std::int32_t kCellsPerRound = kCellsPerWord * kWordsPerRound;

// [lo, hi) cleared two cells a store, four stores a round (one loop branch
// per four stores); lo is 32-byte aligned (the head's end and every
// segment's length are), so every store is aligned too.
SIEVEBENCH_LOOP_CODE void ClearSegmentPlain(std::int32_t* cells, std::int32_t lo, std::int32_t hi) {
  constexpr std::uint64_t kZero = 0;
  std::int32_t k = lo;
  for (; k + kCellsPerRound <= hi; k += kCellsPerRound) {
    std::memcpy(cells + k, &kZero, sizeof kZero);
    std::memcpy(cells + k + kCellsPerWord, &kZero, sizeof kZero);
    std::memcpy(cells + (k + 2 * kCellsPerWord), &kZero, sizeof kZero);
    std::memcpy(cells + (k + 3 * kCellsPerWord), &kZero, sizeof kZero);
    SIEVE_TALLY(clears, k, kCellsPerRound);
    // Keeps the compiler from making the loop a memset, whose first and last
    // stores overlap others.
    asm volatile("" : : : "memory");
  }
  for (; k + kCellsPerWord <= hi; k += kCellsPerWord) {
    std::memcpy(cells + k, &kZero, sizeof kZero);
    SIEVE_TALLY(clears, k, kCellsPerWord);
    asm volatile("" : : : "memory");
  }
  ClearCellsOneByOne(cells, k, hi);
}

// Four candidates listed at once: their tests make a 4-bit mask of the
// unmarked ones, and one entry of kQuadLanes, the mask's lane numbers in
// 16-bit fields from the first up, plus the first candidate in every field,
// is written after the last prime with one 8-byte store, whatever the
// number of primes; the list's end moves on by their number. The fields lie
// in the entry in the target's byte order, so the store puts field n at
// primes[end + n] on a little- and a big-endian processor alike, and no
// field carries into the next (lane + candidate <= 25,003).
constexpr std::int32_t kQuadCells = 4;
constexpr std::uint64_t kEveryField = 0x0001000100010001;  // 1 in each 16-bit field

struct QuadLanes {
  std::uint64_t lanes[1 << kQuadCells];  // field n: the lane of the mask's n-th set bit
  std::int32_t counts[1 << kQuadCells];  // set bits of the mask
};

constexpr std::uint64_t LanesEntry(std::int32_t mask) {
  std::uint64_t entry = 0;
  std::int32_t n = 0;
  for (std::int32_t lane = 0; lane < kQuadCells; ++lane) {
    if ((mask >> lane & 1) == 0) continue;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const std::int32_t shift = 16 * (kQuadCells - 1 - n);  // field 0 in the first bytes
#else
    const std::int32_t shift = 16 * n;
#endif
    entry |= static_cast<std::uint64_t>(lane) << shift;
    ++n;
  }
  return entry;
}

constexpr QuadLanes MakeQuadLanes() {
  QuadLanes table{};
  for (std::int32_t mask = 0; mask < 1 << kQuadCells; ++mask) {
    table.lanes[mask] = LanesEntry(mask);
    table.counts[mask] = __builtin_popcount(static_cast<unsigned>(mask));
  }
  return table;
}
alignas(64) constexpr QuadLanes kQuadLanes = MakeQuadLanes();

// The candidates up to kLastMarkingCandidate listed four at a time without a
// branch (the list has room for three entries past its last prime: the end
// marks), the rest counted without one, two accumulators so that the adds do
// not wait for each other.
// Four candidates from `i`, listed at `out`; returns the list's new end.
__attribute__((always_inline)) inline std::uint16_t* ListQuad(const std::int32_t* cells,
                                                              std::int32_t i, std::uint16_t* out) {
  const std::uint32_t unmarked =
      (IsUnmarked(cells, i) ? 1U : 0U) | (IsUnmarked(cells, i + 1) ? 2U : 0U) |
      (IsUnmarked(cells, i + 2) ? 4U : 0U) | (IsUnmarked(cells, i + 3) ? 8U : 0U);
  const std::uint64_t entry =
      kQuadLanes.lanes[unmarked] + static_cast<std::uint64_t>(i) * kEveryField;
  std::memcpy(out, &entry, sizeof entry);
  return out + kQuadLanes.counts[unmarked];
}

// The candidates up to kLastMarkingCandidate listed four at a time without a
// branch (the list has room for three entries past its last prime: the end
// marks), the rest counted without one, two accumulators so that the adds do
// not wait for each other; the marks of 2 made kTwosLead cells ahead, a
// round's (kSegmentGrain cells) at a time.
SIEVEBENCH_LOOP_CODE void ScanSegmentPlain(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                           SieveList& list) {
  const std::int32_t firstListed = list.listed;
  const std::int32_t listEnd = hi <= kLastMarkingCandidate ? hi : kLastMarkingCandidate + 1;
  std::uint16_t* out = list.primes + list.listed;         // in a register, not in `list`
  std::int32_t two = MarkTwosAhead(cells, lo, hi, list);  // the next mark of 2
  std::int32_t i = lo;
  for (; i + kSegmentGrain <= listEnd; i += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    for (std::int32_t q = 0; q < kSegmentGrain; q += kQuadCells) out = ListQuad(cells, i + q, out);
  }
  for (; i + kQuadCells <= listEnd; i += kQuadCells) out = ListQuad(cells, i, out);
  for (; i < listEnd; ++i) {
    *out = static_cast<std::uint16_t>(i);
    out += IsUnmarked(cells, i) ? 1 : 0;
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  std::int32_t even = 0;
  std::int32_t odd = 0;
  for (; i + kSegmentGrain <= hi; i += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    for (std::int32_t n = 0; n < kSegmentGrain; n += 2) {
      even += IsUnmarked(cells, i + n) ? 1 : 0;
      odd += IsUnmarked(cells, i + n + 1) ? 1 : 0;
    }
  }
  EndTwos(cells, two, hi, list);
  for (; i + 2 <= hi; i += 2) {
    even += IsUnmarked(cells, i) ? 1 : 0;
    odd += IsUnmarked(cells, i + 1) ? 1 : 0;
  }
  list.unlisted += even + odd + CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassPlain(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentPlain, ScanSegmentPlain, ScanMarks::kTwos>(cells, segmentCells);
}
