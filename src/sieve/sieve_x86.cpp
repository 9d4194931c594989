// The x86 paths: SSE2 (4 cells a vector) and AVX2 (8 cells a vector), each
// function compiled for its own instructions (target attributes), so that
// the file builds for any x86 processor and the choice at run time
// (ProcessorRunsSse2, ProcessorRunsAvx2) decides which of them runs.
//
// Both list a segment's primes two listing steps (kListingStep cells each)
// a round, each step with its own `base` chain, so that the vector adds of
// one loop round do not wait for each other: with a single chain, every
// step would wait for the add of the step before (2 cycles on some
// processors, more than the rest of a step). AVX2 counts the rest with four
// accumulators; SSE2, whose 16-byte loads take twice the vectors, tests 16
// cells with one compare of bytes and counts them in bytes.
#include <cstddef>
#include <cstdint>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

#if SIEVEBENCH_X86

#include <cpuid.h>
#include <immintrin.h>

// ---- Detection --------------------------------------------------------------

namespace {

// XCR0, the register in which the operating system says which register
// states it saves; readable once CPUID reports OSXSAVE.
std::uint64_t ReadXcr0() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

bool ProcessorRunsSse2() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  // __get_cpuid also finds out, on 32-bit x86, whether there is a CPUID.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kSse = bit_SSE | bit_SSE2;
  return (edx & kSse) == kSse;
}

bool ProcessorRunsAvx2() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (!ProcessorRunsSse2() || __get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  // To the compiler, AVX2 code may also use SSE3 to SSE4.2 and POPCNT; the
  // system has to save the SSE registers and the upper halves of the YMM
  // registers (XCR0 bits 1 and 2), which it says once it sets OSXSAVE.
  constexpr unsigned kAvx =
      bit_SSE3 | bit_SSSE3 | bit_SSE4_1 | bit_SSE4_2 | bit_POPCNT | bit_AVX | bit_OSXSAVE;
  constexpr std::uint64_t kXcr0SseAndYmm = 0x6;
  return (ecx & kAvx) == kAvx && (ReadXcr0() & kXcr0SseAndYmm) == kXcr0SseAndYmm &&
         __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0;
}

namespace {

constexpr std::int32_t kSse2Lanes = 4;
constexpr std::int32_t kAvx2Lanes = 8;
constexpr std::int32_t kCountVectors = 4;  // accumulators of the counting loops
static_assert(kListingStep == 2 * kSse2Lanes && kListingStep == kAvx2Lanes &&
              kSegmentGrain == 2 * kListingStep);

// The clearing on both x86 vector paths: one string store of 0 into each
// cell (rep stosd), which the processor carries out with stores of whole
// cache lines: measured 1.2 times as fast as 32-byte AVX2 stores, and twice
// as fast as SSE2's 16-byte ones (and no compiler can make it a memset).
SIEVEBENCH_LOOP_CODE void ClearSegmentString(std::int32_t* cells, std::int32_t lo,
                                             std::int32_t hi) {
  std::int32_t* first = cells + lo;
  auto count = static_cast<std::size_t>(hi - lo);
  asm volatile("rep stosl" : "+D"(first), "+c"(count) : "a"(0) : "memory");
  SIEVE_TALLY(clears, lo, hi - lo);
}

// ---- SSE2 -------------------------------------------------------------------

// The 16 cells from `window` as 16 bytes, -1 in the byte of each unmarked
// cell (window[n] in byte n), 0 in the others: the cells narrowed to 16 and
// then 8 bits with signed saturation, which leaves every nonzero cell
// nonzero, and one compare of all 16 bytes with 0. Four loads, three packs
// and one compare: half the vector work of four 4-cell compares.
__attribute__((target("sse2"), always_inline)) inline __m128i UnmarkedBytesSse2(
    const std::int32_t* window) {
  const auto* vectors = reinterpret_cast<const __m128i*>(window);
  const __m128i low = _mm_packs_epi32(_mm_load_si128(vectors), _mm_load_si128(vectors + 1));
  const __m128i high = _mm_packs_epi32(_mm_load_si128(vectors + 2), _mm_load_si128(vectors + 3));
  return _mm_cmpeq_epi8(_mm_packs_epi16(low, high), _mm_setzero_si128());
}

// One listing round: the 16 cells of `unmarked` (UnmarkedBytesSse2) as two
// listing steps of 8, each with one table entry and one store of the list,
// whose lanes hold the step's first index (`base`, `nextBase`). How many
// each step lists comes from the bytes themselves (their sums, one per 8
// bytes), not from a second table: a load less a step, measured 2 % of the
// whole pass faster. Returns the list's new end.
__attribute__((target("sse2"), always_inline)) inline std::uint16_t* ListRoundSse2(
    __m128i unmarked, __m128i base, __m128i nextBase, std::uint16_t* out) {
  const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(unmarked));
  const __m128i counts =
      _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), unmarked), _mm_setzero_si128());
  const __m128i low =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneTable.lanes[mask & 0xFF]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(base, low));
  out += _mm_cvtsi128_si32(counts);
  const __m128i high =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneTable.lanes[mask >> kListingStep]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(nextBase, high));
  return out + _mm_extract_epi16(counts, 4);
}

// The unmarked cells of the vector from cells[first] taken from `count`:
// each compare gives -1 for an unmarked cell.
__attribute__((target("sse2"), always_inline)) inline __m128i CountVectorSse2(
    const std::int32_t* cells, std::int32_t first, __m128i count) {
  const __m128i window = _mm_load_si128(reinterpret_cast<const __m128i*>(cells + first));
  return _mm_sub_epi32(count, _mm_cmpeq_epi32(window, _mm_setzero_si128()));
}

// Rounds of byte counts before they are summed: a byte lane counts to 255.
constexpr std::int32_t kByteCountRounds = 255;

SIEVEBENCH_LOOP_CODE __attribute__((target("sse2"))) void ScanSegmentSse2(std::int32_t* cells,
                                                                          std::int32_t lo,
                                                                          std::int32_t hi,
                                                                          SieveList& list) {
  const std::int32_t firstListed = list.listed;
  // The list's end in a register, not in `list` next to the stores; and one
  // register for both the place and the end of the rounds, `n` counting up
  // to 0 (on 32-bit x86, with 7 registers, one of them the base of the
  // constants in a position-independent program, every one counts).
  std::uint16_t* out = list.primes + list.listed;
  const std::int32_t end = ListingEnd(lo, hi);
  const std::int32_t* const stop = cells + end;
  __m128i base = _mm_set1_epi16(static_cast<std::int16_t>(lo));
  __m128i nextBase = _mm_set1_epi16(static_cast<std::int16_t>(lo + kListingStep));
  const __m128i round = _mm_set1_epi16(kSegmentGrain);
  std::int32_t two = MarkTwosAhead(cells, lo, hi, list);  // the next mark of 2
  for (std::int32_t n = lo - end; n < 0; n += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, end + n, kSegmentGrain);
    out = ListRoundSse2(UnmarkedBytesSse2(stop + n), base, nextBase, out);
    base = _mm_add_epi16(base, round);
    nextBase = _mm_add_epi16(nextBase, round);
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  std::int32_t i = end;
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;  // two 64-bit sums of the byte counts
  while (i + kSegmentGrain <= hi) {
    const std::int32_t roundsLeft = (hi - i) / kSegmentGrain;
    const std::int32_t chunkEnd =
        i + (roundsLeft < kByteCountRounds ? roundsLeft : kByteCountRounds) * kSegmentGrain;
    __m128i counts = zero;
    for (; i < chunkEnd; i += kSegmentGrain) {
      two = MarkTwosRound(cells, two, hi);
      SIEVE_TALLY(tests, i, kSegmentGrain);
      counts = _mm_sub_epi8(counts, UnmarkedBytesSse2(cells + i));
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, zero));
  }
  EndTwos(cells, two, hi, list);
  __m128i count0 = zero;
  for (; i + kSse2Lanes <= hi; i += kSse2Lanes) {
    SIEVE_TALLY(tests, i, kSse2Lanes);
    count0 = CountVectorSse2(cells, i, count0);
  }
  sums = _mm_add_epi64(sums, _mm_shuffle_epi32(sums, 0x4E));
  count0 = _mm_add_epi32(count0, _mm_shuffle_epi32(count0, 0x4E));
  count0 = _mm_add_epi32(count0, _mm_shuffle_epi32(count0, 0xB1));
  list.unlisted +=
      _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(count0) + CountUnmarkedOneByOne(cells, i, hi);
}

// ---- AVX2 -------------------------------------------------------------------

// One listing step: the window of 8 cells at `window`, listed with one
// table entry and one store of the list, whose lanes hold the step's first
// index in `base`. Returns the list's new end.
__attribute__((target("avx2"), always_inline)) inline std::uint16_t* ListStepAvx2(
    const std::int32_t* window, __m128i base, std::uint16_t* out) {
  const __m256i cells = _mm256_load_si256(reinterpret_cast<const __m256i*>(window));
  const auto unmarked = static_cast<std::uint32_t>(
      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(cells, _mm256_setzero_si256()))));
  const __m128i lanes =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneTable.lanes[unmarked]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(base, lanes));
  return out + __builtin_popcount(unmarked);
}

// As CountVectorSse2, 8 cells.
__attribute__((target("avx2"), always_inline)) inline __m256i CountVectorAvx2(
    const std::int32_t* cells, std::int32_t first, __m256i count) {
  const __m256i window = _mm256_load_si256(reinterpret_cast<const __m256i*>(cells + first));
  return _mm256_sub_epi32(count, _mm256_cmpeq_epi32(window, _mm256_setzero_si256()));
}

// As ScanSegmentSse2, 8 lanes wide, a compare a window.
SIEVEBENCH_LOOP_CODE __attribute__((target("avx2"))) void ScanSegmentAvx2(std::int32_t* cells,
                                                                          std::int32_t lo,
                                                                          std::int32_t hi,
                                                                          SieveList& list) {
  const std::int32_t firstListed = list.listed;
  std::uint16_t* out = list.primes + list.listed;  // see ScanSegmentSse2
  const std::int32_t end = ListingEnd(lo, hi);
  const std::int32_t* const stop = cells + end;
  __m128i base = _mm_set1_epi16(static_cast<std::int16_t>(lo));
  __m128i nextBase = _mm_set1_epi16(static_cast<std::int16_t>(lo + kListingStep));
  const __m128i round = _mm_set1_epi16(kSegmentGrain);
  std::int32_t two = MarkTwosAhead(cells, lo, hi, list);  // the next mark of 2
  for (std::int32_t n = lo - end; n < 0; n += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, end + n, kSegmentGrain);
    out = ListStepAvx2(stop + n, base, out);
    out = ListStepAvx2(stop + n + kListingStep, nextBase, out);
    base = _mm_add_epi16(base, round);
    nextBase = _mm_add_epi16(nextBase, round);
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  std::int32_t i = end;
  __m256i count0 = _mm256_setzero_si256();
  __m256i count1 = _mm256_setzero_si256();
  __m256i count2 = _mm256_setzero_si256();
  __m256i count3 = _mm256_setzero_si256();
  for (; i + kCountVectors * kAvx2Lanes <= hi; i += kCountVectors * kAvx2Lanes) {
    two = MarkTwosRound(cells, two, hi);
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kCountVectors * kAvx2Lanes);
    count0 = CountVectorAvx2(cells, i, count0);
    count1 = CountVectorAvx2(cells, i + kAvx2Lanes, count1);
    count2 = CountVectorAvx2(cells, i + 2 * kAvx2Lanes, count2);
    count3 = CountVectorAvx2(cells, i + 3 * kAvx2Lanes, count3);
  }
  EndTwos(cells, two, hi, list);
  for (; i + kAvx2Lanes <= hi; i += kAvx2Lanes) {
    SIEVE_TALLY(tests, i, kAvx2Lanes);
    count0 = CountVectorAvx2(cells, i, count0);
  }
  const __m256i sum8 =
      _mm256_add_epi32(_mm256_add_epi32(count0, count1), _mm256_add_epi32(count2, count3));
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(sum8), _mm256_extracti128_si256(sum8, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  list.unlisted += _mm_cvtsi128_si32(sum) + CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassSse2(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentString, ScanSegmentSse2, ScanMarks::kTwos>(cells, segmentCells);
}

std::int32_t SievePassAvx2(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentString, ScanSegmentAvx2, ScanMarks::kTwos>(cells, segmentCells);
}

#endif  // x86
