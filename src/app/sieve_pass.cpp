// One sieve pass over the 50,001 cells, on the widest vector instructions
// that the processor and the operating system allow.
//
// A pass makes the stores and tests of the plain loop
//
//   for k in 0..50000: cells[k] = 0
//   for i in 2..50000: if cells[i] == 0: count += 1
//                        for k = 2i, 3i, .. <= 50000: cells[k] = 1
//
// and no others: 50,001 clearing stores (one per cell), 49,999 candidate
// tests (one per cell from 2) and 124,821 marking stores, each one store of 1
// into a cell that the plain loop marks, as often as the plain loop marks it.
// Every test reads the cell after every mark that the plain loop makes in it
// before that test, so it reads what the plain loop reads, and the count and
// the cells come out the same after every pass, from any starting contents.
// What differs is the width of the clearing stores and of the tests, and the
// order of marks that no test reads in between.
//
// The pass goes through the cells one segment at a time, so that each part
// of the 200 KB array passes through the 32 KB level-1 data cache once per
// pass (clearing, marking and testing it), not once for the clearing and
// again for the marks:
//
// 1. The head, cells 0 .. head - 1 (head is the first 32-byte aligned cell
//    from 128 on): cleared and tested one by one as in the plain loop, each
//    prime marking its multiples below the head.
// 2. Segments [lo, hi) of at most lo cells, growing to kSegmentCells: each is
//    cleared, then every prime found so far marks its multiples in it, then
//    its candidates are tested, a window of 4 or 8 at a time (one at a time
//    on the plain path). A prime p found in the segment marks nothing in it,
//    as 2p >= 2lo >= hi, so the tests read the segment's final values.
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
#include "app/sieve_pass.h"

#include <cstddef>
#include <cstdint>

#include "app/sieve_benchmark.h"

#if defined(__x86_64__) || defined(__i386__)
#define SIEVEBENCH_X86 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define SIEVEBENCH_X86 0
#endif

#if defined(__aarch64__)
#define SIEVEBENCH_NEON 1
#include <arm_neon.h>
#else
#define SIEVEBENCH_NEON 0
#endif

// The functions with the pass's loops are called, never inlined, and start
// on a 64-byte boundary, so that each loop keeps its place within the
// instruction-cache lines whatever else the program holds: a small marking
// loop moved across a line boundary was measured at up to 1.7 times its time.
#define SIEVEBENCH_LOOP_CODE __attribute__((aligned(64), noinline))

namespace {

// ---- The work of a pass, and its tally in the counting build ---------------

constexpr std::int32_t kHeadCells = 128;       // at least; the head ends 32-byte aligned
constexpr std::int32_t kSegmentCells = 4096;   // 16 KB: half the 32 KB level-1 data cache
constexpr std::int32_t kWindowAlignment = 32;  // bytes, for the widest path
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
// The primes that keep their next multiple; all are found in the head and
// the first segments, before any prime marks by multiplier.
constexpr std::int32_t kStridePrimeCount = PrimesBelow(kMultiplierPrimeLimit);
static_assert(kStridePrimeCount == 97);
// Segments have at most lo cells, and the head at least kHeadCells: the
// segment that starts at or after kMultiplierPrimeLimit is the first whose
// cells can hold c * p for a prime p from kMultiplierPrimeLimit on.
static_assert(kMultiplierPrimeLimit % kHeadCells == 0 && kHeadCells >= 8);
static_assert(kSegmentCells % 8 == 0 && kSegmentCells >= kHeadCells);

// The list of primes: the 2,762 primes up to 25,000 and those of the last
// listed window, up to 25,007, and the end marks (the lanes that a window's
// append writes past the last prime, up to 7, lie within them).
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

}  // namespace

#ifdef SIEVEBENCH_COUNT_WORK
SieveWorkCount sieveWorkCount;
#define TALLY(kind, first, n) TallyCells(sieveWorkCount.kind, (first), (n))
namespace {
void TallyCells(std::int32_t* tally, std::int32_t first, std::int32_t n) {
  for (std::int32_t index = first; index < first + n; ++index) ++tally[index];
}
}  // namespace
#else
#define TALLY(kind, first, n) static_cast<void>(0)
#endif

namespace {

// Every store into the cells and every test goes through these, or is
// tallied next to its vector instruction.
inline void MarkCell(std::int32_t* cells, std::int32_t index) {
  cells[index] = 1;
  TALLY(marks, index, 1);
}

// The one-by-one loops over the cells before and after the vectors: the
// empty statement with a memory clobber keeps the compiler from turning them
// into wider, overlapping stores or loads of its own.
inline void ClearCellsOneByOne(std::int32_t* cells, std::int32_t from, std::int32_t to) {
  for (std::int32_t index = from; index < to; ++index) {
    cells[index] = 0;
    TALLY(clears, index, 1);
    asm volatile("" : : : "memory");
  }
}

inline bool IsUnmarked(const std::int32_t* cells, std::int32_t index) {
  TALLY(tests, index, 1);
  const bool unmarked = cells[index] == 0;
  asm volatile("" : : : "memory");
  return unmarked;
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

// Step 1 (shared by every path): clears and tests cells 0 .. head - 1, each
// prime marking its multiples below the head; starts the list.
SIEVEBENCH_LOOP_CODE void SieveHead(std::int32_t* cells, std::int32_t head, SieveList& list) {
  ClearCellsOneByOne(cells, 0, head);
  list.listed = 0;
  list.unlisted = 0;
  for (std::int32_t i = 2; i < head; ++i) {
    if (!IsUnmarked(cells, i)) continue;
    std::int32_t k = i + i;
    for (; k < head; k += i) MarkCell(cells, k);
    ListPrime(list, i);
    list.strideNext[list.listed - 1] = k;
  }
  EndList(list);
  for (std::int32_t c = 2; c <= kLargestMultiplier; ++c) list.multiplierNext[c] = kStridePrimeCount;
}

// Step 2's marks in [lo, hi) (shared by every path): every listed prime's
// multiples there, the primes below kMultiplierPrimeLimit stride by stride,
// the others multiplier by multiplier. The order of these marks does not
// matter: no cell of the segment is tested before they are all made.
SIEVEBENCH_LOOP_CODE void MarkSegment(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                      SieveList& list) {
  const std::int32_t stridePrimes =
      list.listed < kStridePrimeCount ? list.listed : kStridePrimeCount;
  for (std::int32_t j = 0; j < stridePrimes; ++j) {
    const std::int32_t p = list.primes[j];
    std::int32_t k = list.strideNext[j];
    // Four marks per round: one store each, with a quarter of the loop tests.
    for (; k < hi - 3 * p; k += 4 * p) {
      MarkCell(cells, k);
      MarkCell(cells, k + p);
      MarkCell(cells, k + 2 * p);
      MarkCell(cells, k + 3 * p);
    }
    for (; k < hi; k += p) MarkCell(cells, k);
    list.strideNext[j] = k;
  }
  // c * p >= 2 * 512 >= hi before this: every prime below the limit is listed.
  if (lo < kMultiplierPrimeLimit) return;
  for (std::int32_t c = 2; c <= kLargestMultiplier; ++c) {
    std::int32_t j = list.multiplierNext[c];
    // Four marks per round while the fourth is in the segment (the primes
    // ascend, so the three before it are too); the end mark stops the loops:
    // c * kListEnd >= hi.
    for (; c * list.primes[j + 3] < hi; j += 4) {
      MarkCell(cells, c * list.primes[j]);
      MarkCell(cells, c * list.primes[j + 1]);
      MarkCell(cells, c * list.primes[j + 2]);
      MarkCell(cells, c * list.primes[j + 3]);
    }
    for (; c * list.primes[j] < hi; ++j) MarkCell(cells, c * list.primes[j]);
    list.multiplierNext[c] = j;
  }
}

// The segments of step 2, with the path's clearing and testing of a
// segment: Clear(cells, lo, hi) and Scan(cells, lo, hi, list), which lists
// the primes of the windows up to kLastMarkingCandidate and counts the rest
// in list.unlisted, and sets the end mark.
template <void (*Clear)(std::int32_t*, std::int32_t, std::int32_t),
          void (*Scan)(std::int32_t*, std::int32_t, std::int32_t, SieveList&)>
std::int32_t SegmentedPass(std::int32_t* cells) {
  SieveList list;
  const std::int32_t head = AlignedIndex(cells, kHeadCells, kWindowAlignment);
  SieveHead(cells, head, list);
  std::int32_t lo = head;
  while (lo < kCellCount) {
    // At most lo cells, a whole number of windows (lo - head is one too).
    const std::int32_t length = lo / 8 * 8 < kSegmentCells ? lo / 8 * 8 : kSegmentCells;
    const std::int32_t hi = lo + length < kCellCount ? lo + length : kCellCount;
    Clear(cells, lo, hi);
    MarkSegment(cells, lo, hi, list);
    Scan(cells, lo, hi, list);
    lo = hi;
  }
  return list.listed + list.unlisted;
}

// ---- Plain path -------------------------------------------------------------

SIEVEBENCH_LOOP_CODE void ClearSegmentPlain(std::int32_t* cells, std::int32_t lo, std::int32_t hi) {
  ClearCellsOneByOne(cells, lo, hi);
}

SIEVEBENCH_LOOP_CODE void ScanSegmentPlain(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                           SieveList& list) {
  std::int32_t i = lo;
  for (; i < hi && i <= kLastMarkingCandidate; ++i) {
    if (IsUnmarked(cells, i)) ListPrime(list, i);
  }
  EndList(list);
  // Counted without a branch: a branch here would guess wrong at most primes.
  for (; i < hi; ++i) list.unlisted += IsUnmarked(cells, i) ? 1 : 0;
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
alignas(64) constexpr LaneTable kLaneTable = MakeLaneTable();

// The first primes of the list, up to kStridePrimeCount, get their first
// multiple to mark: 2p, above the segment that found them.
inline void StartStrides(SieveList& list, std::int32_t from) {
  for (std::int32_t j = from; j < list.listed && j < kStridePrimeCount; ++j) {
    list.strideNext[j] = 2 * list.primes[j];
  }
}

// The end of the windows that list their primes, in a segment from `lo`
// (the windows that start at 25,000 or below) and before `hi`.
inline std::int32_t ListingEnd(std::int32_t lo, std::int32_t hi, std::int32_t lanes) {
  const std::int32_t lastStart =
      kLastMarkingCandidate < hi - lanes ? kLastMarkingCandidate : hi - lanes;
  if (lastStart < lo) return lo;
  return lo + ((lastStart - lo) / lanes + 1) * lanes;
}

// ---- SSE2 path: 4 cells per vector ------------------------------------------

#if SIEVEBENCH_X86

constexpr std::int32_t kSse2Lanes = 4;

// The clearing on both x86 vector paths: one string store of 0 into each
// cell (rep stosd), which the processor carries out with stores of whole
// cache lines: measured 1.2 times as fast as 32-byte AVX2 stores, and twice
// as fast as SSE2's 16-byte ones (and no compiler can make it a memset).
SIEVEBENCH_LOOP_CODE void ClearSegmentString(std::int32_t* cells, std::int32_t lo,
                                             std::int32_t hi) {
  std::int32_t* first = cells + lo;
  auto count = static_cast<std::size_t>(hi - lo);
  asm volatile("rep stosl" : "+D"(first), "+c"(count) : "a"(0) : "memory");
  TALLY(clears, lo, hi - lo);
}

SIEVEBENCH_LOOP_CODE __attribute__((target("sse2"))) void ScanSegmentSse2(std::int32_t* cells,
                                                                          std::int32_t lo,
                                                                          std::int32_t hi,
                                                                          SieveList& list) {
  const __m128i zero = _mm_setzero_si128();
  const std::int32_t firstListed = list.listed;
  // The list's end in a register, not in `list` next to the stores; and one
  // register for both the place and the end of the windows, `n` counting up
  // to 0 (on 32-bit x86, with 7 registers, one of them the base of the
  // constants in a position-independent program, every one counts).
  std::uint16_t* out = list.primes + list.listed;
  const std::int32_t end = ListingEnd(lo, hi, 2 * kSse2Lanes);
  const std::int32_t* const stop = cells + end;
  // Two windows at a time, as one of 8 lanes: one table entry and one store
  // of the list for both. `base` holds their first index in each 16-bit lane.
  __m128i base = _mm_set1_epi16(static_cast<std::int16_t>(lo));
  const __m128i step = _mm_set1_epi16(2 * kSse2Lanes);
  for (std::int32_t n = lo - end; n < 0; n += 2 * kSse2Lanes) {
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(stop + n));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(stop + n + kSse2Lanes));
    TALLY(tests, end + n, 2 * kSse2Lanes);
    const auto unmarked = static_cast<std::uint32_t>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low, zero))) |
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(high, zero))) << kSse2Lanes);
    const __m128i lanes =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneTable.lanes[unmarked]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(base, lanes));
    out += kLaneTable.counts[unmarked];
    base = _mm_add_epi16(base, step);
  }
  std::int32_t i = end;
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  // A lane of `unmarkedLanes` counts the unmarked cells that passed through
  // it (each compare gives -1 for an unmarked cell).
  __m128i unmarkedLanes = _mm_setzero_si128();
  for (; i + kSse2Lanes <= hi; i += kSse2Lanes) {
    const __m128i window = _mm_load_si128(reinterpret_cast<const __m128i*>(cells + i));
    TALLY(tests, i, kSse2Lanes);
    unmarkedLanes = _mm_sub_epi32(unmarkedLanes, _mm_cmpeq_epi32(window, zero));
  }
  unmarkedLanes = _mm_add_epi32(unmarkedLanes, _mm_shuffle_epi32(unmarkedLanes, 0x4E));
  unmarkedLanes = _mm_add_epi32(unmarkedLanes, _mm_shuffle_epi32(unmarkedLanes, 0xB1));
  list.unlisted += _mm_cvtsi128_si32(unmarkedLanes);
  for (; i < hi; ++i) list.unlisted += IsUnmarked(cells, i) ? 1 : 0;
}

// ---- AVX2 path: 8 cells per vector ------------------------------------------

constexpr std::int32_t kAvx2Lanes = 8;

// As ScanSegmentSse2, 8 lanes wide.
SIEVEBENCH_LOOP_CODE __attribute__((target("avx2"))) void ScanSegmentAvx2(std::int32_t* cells,
                                                                          std::int32_t lo,
                                                                          std::int32_t hi,
                                                                          SieveList& list) {
  const __m256i zero = _mm256_setzero_si256();
  const std::int32_t firstListed = list.listed;
  std::uint16_t* out = list.primes + list.listed;  // see ScanSegmentSse2
  const std::int32_t end = ListingEnd(lo, hi, kAvx2Lanes);
  const std::int32_t* const stop = cells + end;
  __m128i base = _mm_set1_epi16(static_cast<std::int16_t>(lo));
  const __m128i step = _mm_set1_epi16(kAvx2Lanes);
  for (std::int32_t n = lo - end; n < 0; n += kAvx2Lanes) {
    const __m256i window = _mm256_load_si256(reinterpret_cast<const __m256i*>(stop + n));
    TALLY(tests, end + n, kAvx2Lanes);
    const auto unmarked = static_cast<std::uint32_t>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(window, zero))));
    const __m128i lanes =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneTable.lanes[unmarked]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(base, lanes));
    out += __builtin_popcount(unmarked);
    base = _mm_add_epi16(base, step);
  }
  std::int32_t i = end;
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  __m256i unmarkedLanes = _mm256_setzero_si256();
  for (; i + kAvx2Lanes <= hi; i += kAvx2Lanes) {
    const __m256i window = _mm256_load_si256(reinterpret_cast<const __m256i*>(cells + i));
    TALLY(tests, i, kAvx2Lanes);
    unmarkedLanes = _mm256_sub_epi32(unmarkedLanes, _mm256_cmpeq_epi32(window, zero));
  }
  __m128i half = _mm_add_epi32(_mm256_castsi256_si128(unmarkedLanes),
                               _mm256_extracti128_si256(unmarkedLanes, 1));
  half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
  half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1));
  list.unlisted += _mm_cvtsi128_si32(half);
  for (; i < hi; ++i) list.unlisted += IsUnmarked(cells, i) ? 1 : 0;
}

#endif  // SIEVEBENCH_X86

// ---- NEON path: 4 cells per vector (AArch64) --------------------------------

#if SIEVEBENCH_NEON

constexpr std::int32_t kNeonLanes = 4;

SIEVEBENCH_LOOP_CODE void ClearSegmentNeon(std::int32_t* cells, std::int32_t lo, std::int32_t hi) {
  int32x4_t zero = vdupq_n_s32(0);
  asm("" : "+w"(zero));  // a zero the compiler cannot see: these stores, not a memset
  std::int32_t index = lo;
  for (; index + kNeonLanes <= hi; index += kNeonLanes) {
    vst1q_s32(cells + index, zero);
    TALLY(clears, index, kNeonLanes);
  }
  ClearCellsOneByOne(cells, index, hi);
}

// As ScanSegmentSse2, two windows at a time while listing; a window's lane
// mask is the sum of its unmarked lanes' bits.
SIEVEBENCH_LOOP_CODE void ScanSegmentNeon(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                          SieveList& list) {
  const int32x4_t zero = vdupq_n_s32(0);
  const std::uint32_t lowBitValues[kNeonLanes] = {1, 2, 4, 8};
  const std::uint32_t highBitValues[kNeonLanes] = {16, 32, 64, 128};
  const uint32x4_t lowBits = vld1q_u32(lowBitValues);
  const uint32x4_t highBits = vld1q_u32(highBitValues);
  const std::int32_t firstListed = list.listed;
  std::int32_t listed = list.listed;
  std::int32_t i = lo;
  uint16x8_t base = vdupq_n_u16(static_cast<std::uint16_t>(i));
  const uint16x8_t step = vdupq_n_u16(2 * kNeonLanes);
  for (const std::int32_t end = ListingEnd(lo, hi, 2 * kNeonLanes); i < end; i += 2 * kNeonLanes) {
    const uint32x4_t low = vceqq_s32(vld1q_s32(cells + i), zero);
    const uint32x4_t high = vceqq_s32(vld1q_s32(cells + i + kNeonLanes), zero);
    TALLY(tests, i, 2 * kNeonLanes);
    const std::uint32_t unmarked =
        vaddvq_u32(vorrq_u32(vandq_u32(low, lowBits), vandq_u32(high, highBits)));
    vst1q_u16(&list.primes[listed], vaddq_u16(base, vld1q_u16(kLaneTable.lanes[unmarked])));
    listed += kLaneTable.counts[unmarked];
    base = vaddq_u16(base, step);
  }
  list.listed = listed;
  StartStrides(list, firstListed);
  EndList(list);
  // Each compare gives all ones (-1) for an unmarked cell.
  int32x4_t unmarkedCounts = vdupq_n_s32(0);
  for (; i + kNeonLanes <= hi; i += kNeonLanes) {
    const uint32x4_t unmarkedLanes = vceqq_s32(vld1q_s32(cells + i), zero);
    TALLY(tests, i, kNeonLanes);
    unmarkedCounts = vsubq_s32(unmarkedCounts, vreinterpretq_s32_u32(unmarkedLanes));
  }
  list.unlisted += vaddvq_s32(unmarkedCounts);
  for (; i < hi; ++i) list.unlisted += IsUnmarked(cells, i) ? 1 : 0;
}

#endif  // SIEVEBENCH_NEON

// ---- Processor features -----------------------------------------------------

#if SIEVEBENCH_X86

// XCR0, the register in which the operating system says which register
// states it saves; readable once CPUID reports OSXSAVE.
std::uint64_t ReadXcr0() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

#endif  // SIEVEBENCH_X86

// ---- The choice of path -----------------------------------------------------

struct SieveKernel {
  SievePath path;  // the path the passes use
  bool chosen;     // whether `path` has been chosen yet
};
SieveKernel sieveKernel = {kSievePathPlain, false};

}  // namespace

SievePath SupportedSievePath() {
#if SIEVEBENCH_X86
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  // __get_cpuid also finds out, on 32-bit x86, whether there is a CPUID.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return kSievePathPlain;
  constexpr unsigned kSse = bit_SSE | bit_SSE2;
  if ((edx & kSse) != kSse) return kSievePathPlain;
  // To the compiler, AVX2 code may also use SSE3 to SSE4.2 and POPCNT; the
  // system has to save the SSE registers and the upper halves of the YMM
  // registers (XCR0 bits 1 and 2), which it says once it sets OSXSAVE.
  constexpr unsigned kAvx =
      bit_SSE3 | bit_SSSE3 | bit_SSE4_1 | bit_SSE4_2 | bit_POPCNT | bit_AVX | bit_OSXSAVE;
  constexpr std::uint64_t kXcr0SseAndYmm = 0x6;
  if ((ecx & kAvx) == kAvx && (ReadXcr0() & kXcr0SseAndYmm) == kXcr0SseAndYmm &&
      __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0) {
    return kSievePathAvx2;
  }
  return kSievePathSse2;
#elif SIEVEBENCH_NEON
  return kSievePathNeon;  // Advanced SIMD is part of every AArch64 processor
#else
  return kSievePathPlain;
#endif
}

bool SievePathRuns(SievePath path) {
  if (path == kSievePathPlain) return true;
#if SIEVEBENCH_X86
  return path != kSievePathNeon && path <= SupportedSievePath();
#else
  return path == SupportedSievePath();
#endif
}

void ChooseSievePath(SievePath path) {
  sieveKernel.path = path;
  sieveKernel.chosen = true;
}

SievePath ChosenSievePath() {
  if (!sieveKernel.chosen) ChooseSievePath(SupportedSievePath());
  return sieveKernel.path;
}

const char* SievePathName(SievePath path) {
  switch (path) {
    case kSievePathNeon:
      return "neon";
    case kSievePathAvx2:
      return "avx2";
    case kSievePathSse2:
      return "sse2";
    case kSievePathPlain:
      break;
  }
  return "plain";
}

std::int32_t SievePass(std::int32_t* cells) {
  switch (ChosenSievePath()) {
#if SIEVEBENCH_X86
    case kSievePathAvx2:
      return SegmentedPass<ClearSegmentString, ScanSegmentAvx2>(cells);
    case kSievePathSse2:
      return SegmentedPass<ClearSegmentString, ScanSegmentSse2>(cells);
#endif
#if SIEVEBENCH_NEON
    case kSievePathNeon:
      return SegmentedPass<ClearSegmentNeon, ScanSegmentNeon>(cells);
#endif
    default:
      return SegmentedPass<ClearSegmentPlain, ScanSegmentPlain>(cells);
  }
}
