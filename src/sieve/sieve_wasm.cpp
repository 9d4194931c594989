// The WebAssembly path, simd128 (the 128-bit SIMD of WebAssembly, 4 cells a
// vector), only in a module built with -msimd128 (and -mbulk-memory): such a
// module validates only in an engine that runs every SIMD instruction, so
// there is nothing to ask at run time, and the browser's page loads the
// module without SIMD where the engine has none.
//
// In the shape of the SSE2 path (sieve_x86.cpp), which the engines turn
// these instructions into on x86: the clearing is one string store per
// segment (memory.fill, as rep stosd there), and the scan lists two listing
// steps a round with a `base` chain each (a window pair's unmarked lanes as
// an 8-bit mask, one lane table entry and one store of the list) and counts
// with four accumulators.
#include <cstddef>
#include <cstdint>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

#if SIEVEBENCH_WASM_SIMD

#include <wasm_simd128.h>

#if !defined(__wasm_bulk_memory__)
#error "the simd128 path clears with memory.fill: build it with -mbulk-memory too"
#endif

// A module with SIMD instructions in it validates only where the engine runs
// them all, so a build that has the path runs it.
bool ProcessorRunsSimd128() { return true; }

namespace {

constexpr std::int32_t kSimd128Lanes = 4;
constexpr std::int32_t kCountVectors = 4;  // accumulators of the counting loop
static_assert(kListingStep == 2 * kSimd128Lanes && kSegmentGrain == 2 * kListingStep);

// One store of 0 into every cell: WebAssembly's string store, memory.fill
// (bulk memory, which every engine with SIMD has: it came first), which the
// engine carries out with the machine's widest stores. Measured 5% faster
// in the whole pass than a loop of 16-byte stores (V8, x86-64).
SIEVEBENCH_LOOP_CODE void ClearSegmentSimd128(std::int32_t* cells, std::int32_t lo,
                                              std::int32_t hi) {
  __builtin_memset(cells + lo, 0, static_cast<std::size_t>(hi - lo) * sizeof(std::int32_t));
  SIEVE_TALLY(clears, lo, hi - lo);
}

// One listing step: two windows of 4 cells at `window`, as one of 8 lanes
// (see ListStepSse2): one table entry and one store of the list for both,
// whose lanes hold the step's first index in `base`. Returns the list's new
// end.
__attribute__((always_inline)) inline std::uint16_t* ListStepSimd128(const std::int32_t* window,
                                                                     v128_t base,
                                                                     std::uint16_t* out) {
  const v128_t zero = wasm_i32x4_splat(0);
  const v128_t low = wasm_v128_load(window);
  const v128_t high = wasm_v128_load(window + kSimd128Lanes);
  const std::uint32_t unmarked = wasm_i32x4_bitmask(wasm_i32x4_eq(low, zero)) |
                                 wasm_i32x4_bitmask(wasm_i32x4_eq(high, zero)) << kSimd128Lanes;
  const v128_t lanes = wasm_v128_load(kLaneTable.lanes[unmarked]);
  wasm_v128_store(out, wasm_i16x8_add(base, lanes));
  return out + kLaneTable.counts[unmarked];
}

// The unmarked cells of the vector from cells[first] taken from `count`:
// each compare gives -1 for an unmarked cell.
__attribute__((always_inline)) inline v128_t CountVectorSimd128(const std::int32_t* cells,
                                                                std::int32_t first, v128_t count) {
  const v128_t window = wasm_v128_load(cells + first);
  return wasm_i32x4_sub(count, wasm_i32x4_eq(window, wasm_i32x4_splat(0)));
}

SIEVEBENCH_LOOP_CODE void ScanSegmentSimd128(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                             SieveList& list) {
  const std::int32_t firstListed = list.listed;
  // The list's end in a local, not in `list` next to the stores.
  std::uint16_t* out = list.primes + list.listed;
  std::int32_t i = lo;
  v128_t base = wasm_i16x8_splat(static_cast<std::int16_t>(lo));
  v128_t nextBase = wasm_i16x8_splat(static_cast<std::int16_t>(lo + kListingStep));
  const v128_t round = wasm_i16x8_splat(kSegmentGrain);
  std::int32_t two = MarkTwosAhead(cells, lo, hi, list);  // the next mark of 2
  for (const std::int32_t end = ListingEnd(lo, hi); i < end; i += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kSegmentGrain);
    out = ListStepSimd128(cells + i, base, out);
    out = ListStepSimd128(cells + i + kListingStep, nextBase, out);
    base = wasm_i16x8_add(base, round);
    nextBase = wasm_i16x8_add(nextBase, round);
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  v128_t count0 = wasm_i32x4_splat(0);
  v128_t count1 = wasm_i32x4_splat(0);
  v128_t count2 = wasm_i32x4_splat(0);
  v128_t count3 = wasm_i32x4_splat(0);
  for (; i + kCountVectors * kSimd128Lanes <= hi; i += kCountVectors * kSimd128Lanes) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kCountVectors * kSimd128Lanes);
    count0 = CountVectorSimd128(cells, i, count0);
    count1 = CountVectorSimd128(cells, i + kSimd128Lanes, count1);
    count2 = CountVectorSimd128(cells, i + 2 * kSimd128Lanes, count2);
    count3 = CountVectorSimd128(cells, i + 3 * kSimd128Lanes, count3);
  }
  EndTwos(cells, two, hi, list);
  for (; i + kSimd128Lanes <= hi; i += kSimd128Lanes) {
    SIEVE_TALLY(tests, i, kSimd128Lanes);
    count0 = CountVectorSimd128(cells, i, count0);
  }
  v128_t sum = wasm_i32x4_add(wasm_i32x4_add(count0, count1), wasm_i32x4_add(count2, count3));
  sum = wasm_i32x4_add(sum, wasm_i32x4_shuffle(sum, sum, 2, 3, 0, 1));
  sum = wasm_i32x4_add(sum, wasm_i32x4_shuffle(sum, sum, 1, 0, 3, 2));
  list.unlisted += wasm_i32x4_extract_lane(sum, 0) + CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassSimd128(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentSimd128, ScanSegmentSimd128, ScanMarks::kTwos>(cells,
                                                                                  segmentCells);
}

#endif  // WebAssembly SIMD
