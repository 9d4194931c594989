// The machinery that every path of the sieve pass shares (internal to the
// pass's files: sieve_pass.cpp, sieve_segments.cpp, the kernel files of the
// path table, sieve_paths.h, and sieve_features.cpp): the list of primes,
// the lane table of the vector paths, the segment loop and the counting
// hooks.
//
// The pass goes through the cells one segment at a time, so that each part
// of the 200 KB array passes through the level-1 data cache once per pass
// (clearing, marking and testing it), not once for the clearing and again
// for the marks:
//
// 1. The head, cells 0 .. head - 1 (head is the first 32-byte aligned cell
//    from 128 on): cleared and tested one by one as in the plain loop, each
//    prime marking its multiples below the head.
// 2. Segments [lo, hi) of at most lo cells, growing to the chosen segment
//    length (kSieveSegmentLengths): each is cleared, then every prime found
//    so far marks its multiples in it, then its candidates are tested, a
//    window of 4 or 8 at a time (one at a time on the plain path); most paths
//    make the marks of 2 within that test sweep, ahead of its tests. A prime p
//    found in the segment marks nothing in it, as 2p >= 2lo >= hi, so the
//    tests read the segment's final values.
//
// The primes found up to 25,000 (2i <= 50,000: the ones that mark) are kept
// in ascending order on the stack. Those below kMultiplierPrimeLimit keep
// their next multiple and mark a segment one stride at a time; each larger
// prime has at most 97 multiples, and they are marked by multiplier instead:
// for each c, the primes p in [lo / c, hi / c) are consecutive in the list,
// so a pointer per c, moving up from segment to segment, finds c * p.
//
// The work array need not be 32-byte aligned (GlobalAlloc gives 8 or 16):
// the head ends, and every segment starts, on a 32-byte boundary, and the
// cells after the last whole vector are handled one at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "sieve/sieve_pass.h"

// In machine code, the functions with the pass's loops are called, never
// inlined, and start on a 64-byte boundary, so that each loop keeps its
// place within the instruction-cache lines whatever else the program holds:
// a small marking loop moved across a line boundary was measured at up to
// 1.7 times its time. In WebAssembly neither holds: a module has no code
// addresses (the engine places its machine code where it likes), and the
// module's optimiser (binaryen's, after the compiler) inlines what it
// likes, noinline or not; there each is a function of its own only where
// that optimiser leaves it so.
#define SIEVEBENCH_LOOP_CODE __attribute__((aligned(64), noinline))

// ---- The work of a pass, and its tally in the counting build ---------------

constexpr std::int32_t kHeadCells = 128;       // at least; the head ends 32-byte aligned
constexpr std::int32_t kWindowAlignment = 32;  // bytes, for the widest path
// Segments before the last are a whole number of this many cells: the
// vector paths list their primes two listing steps (of 8 cells) at a time.
constexpr std::int32_t kSegmentGrain = 16;
constexpr std::int32_t kLastMarkingCandidate = kHighestIndex / 2;  // 2i <= 50,000
constexpr std::int32_t kMultiplierPrimeLimit = 512;  // primes from it on mark by multiplier
constexpr std::int32_t kLargestMultiplier = kHighestIndex / kMultiplierPrimeLimit;  // 97

constexpr std::int32_t PrimesBelow(std::int32_t limit) {
  std::int32_t count = 0;
  for (std::int32_t n = 2; n < limit; ++n) {
    bool prime = true;
    for (std::int32_t d = 2; d * d <= n; ++d) prime = prime && n % d != 0;
    count += prime ? 1 : 0;
  }
  return count;
}
// The first prime from `from` on.
constexpr std::int32_t FirstPrimeFrom(std::int32_t from) {
  for (std::int32_t n = from;; ++n) {
    bool prime = n > 1;
    for (std::int32_t d = 2; d * d <= n; ++d) prime = prime && n % d != 0;
    if (prime) return n;
  }
}
// The smallest prime that marks by multiplier (primes[kStridePrimeCount]
// once it is listed): c marks nothing in a segment with hi <= c * 521.
constexpr std::int32_t kFirstMultiplierPrime = FirstPrimeFrom(kMultiplierPrimeLimit);
static_assert(kFirstMultiplierPrime == 521);
// So a loop over the multipliers that stops at the first with nothing to
// mark stops by the largest: 98 * 521 > 50,000.
static_assert((kLargestMultiplier + 1) * kFirstMultiplierPrime >= kCellCount);

// The primes that keep their next multiple; all are found in the head and
// the first segments, before any prime marks by multiplier.
constexpr std::int32_t kStridePrimeCount = PrimesBelow(kMultiplierPrimeLimit);
static_assert(kStridePrimeCount == 97);
// Segments have at most lo cells, and the head at least kHeadCells: the
// segment that starts at or after kMultiplierPrimeLimit is the first whose
// cells can hold c * p for a prime p from kMultiplierPrimeLimit on.
static_assert(kMultiplierPrimeLimit % kHeadCells == 0 && kHeadCells % kSegmentGrain == 0);
static_assert(kSieveSegmentLengths[0] >= kHeadCells);
static_assert(std::all_of(std::begin(kSieveSegmentLengths), std::end(kSieveSegmentLengths),
                          [](std::int32_t cells) { return cells % kSegmentGrain == 0; }));

// The list of primes: the 2,762 primes up to 25,000 and those of the last
// listed 16 cells, up to 25,015 (at most 8: the odd numbers there), and the
// end marks (the lanes that a window's append writes past the last prime, up
// to 7, lie within them).
constexpr std::int32_t kEndMarks = 8;
constexpr std::int32_t kListCapacity = 2762 + 8 + kEndMarks;
constexpr std::uint16_t kListEnd = kCellCount;  // c * kListEnd is past every segment

// The pass's own records, on the stack of the pass (its only stores outside
// the cells go there).
struct SieveList {
  std::uint16_t primes[kListCapacity];                  // ascending, then kEndMarks of kListEnd
  std::int32_t listed;                                  // primes in the list
  std::int32_t unlisted;                                // primes counted above the listed windows
  std::int32_t strideNext[kStridePrimeCount];           // next multiple of primes[j] to mark
  std::int32_t multiplierNext[kLargestMultiplier + 1];  // [c]: first j with c * primes[j] >= lo
};

// Every store into the cells and every test goes through these hooks, or is
// tallied next to its vector instruction with SIEVE_TALLY.
#ifdef SIEVEBENCH_COUNT_WORK
inline void TallyCells(std::int32_t* tally, std::int32_t first, std::int32_t n) {
  for (std::int32_t index = first; index < first + n; ++index) ++tally[index];
}
#define SIEVE_TALLY(kind, first, n) TallyCells(sieveWorkCount.kind, (first), (n))
#else
#define SIEVE_TALLY(kind, first, n) static_cast<void>(0)
#endif

inline void MarkCell(std::int32_t* cells, std::int32_t index) {
  cells[index] = 1;
  SIEVE_TALLY(marks, index, 1);
}

// The marks of p left below hi after the rounds of four (k + 3p >= hi): at
// most three, as nested conditions, not a loop, whose trip count clang's
// WebAssembly code works out with a division per prime and segment. (Stores
// made without a branch, the ones past hi sent to a spare slot, measured 5 %
// slower on x86-64: the spare stores cost more than the guesses they save.)
// Returns the next multiple of p to mark, from hi on.
__attribute__((always_inline)) inline std::int32_t MarkStrideTail(std::int32_t* cells,
                                                                  std::int32_t k, std::int32_t p,
                                                                  std::int32_t hi) {
  if (k < hi) {
    MarkCell(cells, k);
    k += p;
    if (k < hi) {
      MarkCell(cells, k);
      k += p;
      if (k < hi) {
        MarkCell(cells, k);
        k += p;
      }
    }
  }
  return k;
}

// The one-by-one loops over the cells before and after the vectors: the
// empty statement with a memory clobber keeps the compiler from turning them
// into wider, overlapping stores or loads of its own.
inline void ClearCellsOneByOne(std::int32_t* cells, std::int32_t from, std::int32_t to) {
  for (std::int32_t index = from; index < to; ++index) {
    cells[index] = 0;
    SIEVE_TALLY(clears, index, 1);
    asm volatile("" : : : "memory");
  }
}

inline bool IsUnmarked(const std::int32_t* cells, std::int32_t index) {
  SIEVE_TALLY(tests, index, 1);
  const bool unmarked = cells[index] == 0;
  asm volatile("" : : : "memory");
  return unmarked;
}

// The unmarked cells of [from, to), one by one, without a branch: a branch
// here would guess wrong at most primes.
inline std::int32_t CountUnmarkedOneByOne(const std::int32_t* cells, std::int32_t from,
                                          std::int32_t to) {
  std::int32_t count = 0;
  for (std::int32_t i = from; i < to; ++i) count += IsUnmarked(cells, i) ? 1 : 0;
  return count;
}

// The end mark, in the entries after the last prime: the marking loops read
// up to three entries past the one that stops them.
inline void EndList(SieveList& list) {
  for (std::int32_t j = 0; j < kEndMarks; ++j) list.primes[list.listed + j] = kListEnd;
}

inline void ListPrime(SieveList& list, std::int32_t prime) {
  if (list.listed < kStridePrimeCount) list.strideNext[list.listed] = prime + prime;
  list.primes[list.listed] = static_cast<std::uint16_t>(prime);
  ++list.listed;
}

// The first index from `from` on whose cell starts on a multiple of
// `alignment` bytes (a power of two). Cells are 4-byte aligned.
inline std::int32_t AlignedIndex(const std::int32_t* cells, std::int32_t from,
                                 std::uintptr_t alignment) {
  const auto address = reinterpret_cast<std::uintptr_t>(cells + from);
  const std::uintptr_t gap = (alignment - (address & (alignment - 1))) & (alignment - 1);
  return from + static_cast<std::int32_t>(gap / sizeof(std::int32_t));
}

// Where the head ends for this work array: the first segment's lo.
inline std::int32_t SieveHeadEnd(const std::int32_t* cells) {
  return AlignedIndex(cells, kHeadCells, kWindowAlignment);
}

// The end of the segment that starts at `lo`: at most lo cells and at most
// segmentCells (one of kSieveSegmentLengths), a whole number of
// kSegmentGrain cells (lo - head is one too), the last one cut at the end of
// the cells.
inline std::int32_t SegmentEnd(std::int32_t lo, std::int32_t segmentCells) {
  const std::int32_t most = lo / kSegmentGrain * kSegmentGrain;
  const std::int32_t length = most < segmentCells ? most : segmentCells;
  return lo + length < kCellCount ? lo + length : kCellCount;
}

// Step 1 (shared by every path): clears and tests cells 0 .. head - 1, each
// prime marking its multiples below the head; starts the list.
void SieveHead(std::int32_t* cells, std::int32_t head, SieveList& list);

// Step 2's marks in [lo, hi) (shared by every path): the multiples there of
// every listed prime from primes[firstPrime] on (0, or 1 where the path's
// scan makes the marks of 2 itself: primes[0] is 2).
void MarkSegment(std::int32_t* cells, std::int32_t lo, std::int32_t hi, SieveList& list,
                 std::int32_t firstPrime);

// Which marks a path's scan makes itself: none (MarkSegment makes them all),
// or those of 2 (kScanMarksTwos, below).
enum class ScanMarks : std::int32_t { kNone, kTwos };

// The segments of step 2, with the path's clearing and testing of a
// segment: Clear(cells, lo, hi) and Scan(cells, lo, hi, list), which lists
// the primes of the windows up to kLastMarkingCandidate and counts the rest
// in list.unlisted, and sets the end mark; with ScanMarks::kTwos the scan
// also makes the segment's marks of 2. Mark makes the other marks, as
// MarkSegment does (a path may bring its own, for its engine's code).
template <void (*Clear)(std::int32_t*, std::int32_t, std::int32_t),
          void (*Scan)(std::int32_t*, std::int32_t, std::int32_t, SieveList&),
          ScanMarks kScanMarks = ScanMarks::kNone,
          void (*Mark)(std::int32_t*, std::int32_t, std::int32_t, SieveList&,
                       std::int32_t) = MarkSegment>
std::int32_t SegmentedPass(std::int32_t* cells, std::int32_t segmentCells) {
  constexpr std::int32_t kFirstPrime = kScanMarks == ScanMarks::kTwos ? 1 : 0;
  SieveList list;
  const std::int32_t head = SieveHeadEnd(cells);
  SieveHead(cells, head, list);
  for (std::int32_t lo = head; lo < kCellCount;) {
    const std::int32_t hi = SegmentEnd(lo, segmentCells);
    Clear(cells, lo, hi);
    Mark(cells, lo, hi, list, kFirstPrime);
    Scan(cells, lo, hi, list);
    lo = hi;
  }
  return list.listed + list.unlisted;
}

// ---- The marks of 2 within the scan ------------------------------------------
//
// A scan with ScanMarks::kTwos makes the segment's marks of 2 as it goes,
// kTwosLead cells ahead of the cells it tests: the stores of the marks then
// share the loop with the tests' loads, where the loop of their own in
// MarkSegment left the tests to run after all the marks (measured on x86-64:
// the pass 5 to 7 % faster; a lead of 1024 cells, or the marks of 3, 5 and 7
// there too, did no better). Each mark is still one store of 1 into an even
// cell, and every test still reads its cell after its mark of 2: before the
// cells [lo, lo + s) are tested, the marks of 2 below lo + s + kTwosLead (or
// all of them, up to hi) are made.
constexpr std::int32_t kTwosLead = 256;                    // cells
constexpr std::int32_t kTwosPerRound = kSegmentGrain / 2;  // marks a round: its cells' even ones

// Before the scan's first test: the segment's marks of 2 below lo +
// kTwosLead (below hi in a shorter segment). Returns the next even cell to
// mark.
inline std::int32_t MarkTwosAhead(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                  const SieveList& list) {
  const std::int32_t to = hi - lo > kTwosLead ? lo + kTwosLead : hi;
  std::int32_t k = list.strideNext[0];
  for (; k < to; k += 2) MarkCell(cells, k);
  return k;
}

// At the start of each kSegmentGrain cells of the scan's sweep: the next
// kTwosPerRound marks of 2 from k, or, near the end, the ones left below
// hi. Returns the next even cell to mark (from hi on once all are made).
__attribute__((always_inline)) inline std::int32_t MarkTwosRound(std::int32_t* cells,
                                                                 std::int32_t k, std::int32_t hi) {
  // Taken in all rounds but the last few: the marks stay on the loop's
  // straight path.
  if (__builtin_expect(k + 2 * (kTwosPerRound - 1) < hi, 1)) {
    for (std::int32_t m = 0; m < kTwosPerRound; ++m) MarkCell(cells, k + 2 * m);
    return k + 2 * kTwosPerRound;
  }
  for (; k < hi; k += 2) MarkCell(cells, k);
  return k;
}

// Before the scan tests the cells after its last whole round: the marks of
// 2 left below hi; keeps the next one, from hi on, for the next segment.
inline void EndTwos(std::int32_t* cells, std::int32_t k, std::int32_t hi, SieveList& list) {
  for (; k < hi; k += 2) MarkCell(cells, k);
  list.strideNext[0] = k;
}

// ---- The lanes of a window, for the vector paths -----------------------------

// For an 8-bit mask of unmarked lanes: the lane numbers of its set bits,
// packed into 16-bit fields from the first up, and how many there are. A
// window's primes are appended to the list with one store (the window's
// first index in every field plus these), whatever their number, and no
// branch: a branch per prime would guess wrong in most windows.
struct LaneTable {
  std::uint16_t lanes[256][8];
  std::int32_t counts[256];
};

constexpr LaneTable MakeLaneTable() {
  LaneTable table{};
  for (std::int32_t mask = 0; mask < 256; ++mask) {
    std::int32_t n = 0;
    for (std::int32_t lane = 0; lane < 8; ++lane) {
      if ((mask >> lane & 1) == 0) continue;
      table.lanes[mask][n] = static_cast<std::uint16_t>(lane);
      ++n;
    }
    table.counts[mask] = n;
  }
  return table;
}
alignas(64) inline constexpr LaneTable kLaneTable = MakeLaneTable();

// The cells a vector path tests per step of its listing loops: 8, one table
// entry (two windows of 4, or one of 8). The loops take two steps a round
// (kSegmentGrain cells), with a `base` chain each, so that the step's adds
// of `base` do not wait for each other.
constexpr std::int32_t kListingStep = 8;

// The first primes of the list, up to kStridePrimeCount, get their first
// multiple to mark: 2p, above the segment that found them.
inline void StartStrides(SieveList& list, std::int32_t from) {
  for (std::int32_t j = from; j < list.listed && j < kStridePrimeCount; ++j) {
    list.strideNext[j] = 2 * list.primes[j];
  }
}

// The end of the listing rounds (2 steps, kSegmentGrain cells each) of a
// segment from `lo`: the rounds that start at 25,000 or below and end by
// `hi`. Every candidate up to 25,000 in [lo, hi) lies in them, as every
// segment that ends at or below 25,000 + kSegmentGrain holds a whole number
// of rounds.
inline std::int32_t ListingEnd(std::int32_t lo, std::int32_t hi) {
  const std::int32_t lastStart =
      kLastMarkingCandidate < hi - kSegmentGrain ? kLastMarkingCandidate : hi - kSegmentGrain;
  if (lastStart < lo) return lo;
  return lo + ((lastStart - lo) / kSegmentGrain + 1) * kSegmentGrain;
}

// ---- The processor (sieve_features.cpp) -------------------------------------

// The level-1 data cache of the processor that runs this, in bytes, as the
// processor reports it; 0 where it reports none or this build cannot ask.
std::int32_t Level1DataCacheBytes();
