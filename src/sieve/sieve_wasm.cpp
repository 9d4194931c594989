// The WebAssembly path, simd128 (the 128-bit SIMD of WebAssembly, 4 cells a
// vector), only in a module built with -msimd128 (and -mbulk-memory): such a
// module validates only in an engine that runs every SIMD instruction, so
// there is nothing to ask at run time, and the browser's page loads the
// module without SIMD where the engine has none.
//
// In the shape of the SSE2 path (sieve_x86.cpp), which the engines turn
// these instructions into on x86: the clearing is one string store per
// segment (memory.fill, as rep stosd there), and the scan lists two listing
// steps a round with a `base` chain each (one table entry and one store of
// the list a step). Unlike it, a round's 16 cells are narrowed to bytes and
// tested with one compare and one bitmask, the rest counted by popcount, and
// the marks are made here, not by MarkSegment: in its loops' order, with
// pointers that V8 turns into fewer instructions a mark.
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

// The unmarked cells of one round (kSegmentGrain cells from `window`) as a
// 16-bit mask, bit j for window[j]: the four vectors narrowed to 16 cells of
// 8 bits with signed saturation, which keeps every nonzero cell nonzero (and
// 0 zero) whatever its value, so one compare and one bitmask test all 16.
// On x86 (V8): 3 packs, 1 compare and pmovmskb, where a compare and a
// movmskps per 4 cells and the shifts to join them took 12.
__attribute__((always_inline)) inline std::uint32_t UnmarkedRoundSimd128(
    const std::int32_t* window) {
  const v128_t low =
      wasm_i16x8_narrow_i32x4(wasm_v128_load(window), wasm_v128_load(window + kSimd128Lanes));
  const v128_t high = wasm_i16x8_narrow_i32x4(wasm_v128_load(window + 2 * kSimd128Lanes),
                                              wasm_v128_load(window + 3 * kSimd128Lanes));
  const v128_t bytes = wasm_i8x16_narrow_i16x8(low, high);
  return wasm_i8x16_bitmask(wasm_i8x16_eq(bytes, wasm_i8x16_splat(0)));
}

// One listing step: the 8 cells of an 8-bit mask of unmarked lanes, one
// table entry and one store of the list, whose lanes hold the step's first
// index in `base`. Returns the list's new end.
__attribute__((always_inline)) inline std::uint16_t* ListStepSimd128(std::uint32_t unmarked,
                                                                     v128_t base,
                                                                     std::uint16_t* out) {
  const v128_t lanes = wasm_v128_load(kLaneTable.lanes[unmarked]);
  wasm_v128_store(out, wasm_i16x8_add(base, lanes));
  return out + kLaneTable.counts[unmarked];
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
    const std::uint32_t unmarked = UnmarkedRoundSimd128(cells + i);
    out = ListStepSimd128(unmarked & 0xFF, base, out);
    out = ListStepSimd128(unmarked >> kListingStep, nextBase, out);
    base = wasm_i16x8_add(base, round);
    nextBase = wasm_i16x8_add(nextBase, round);
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  // The rest counted a round at a time: the unmarked cells' bits of the
  // round's mask.
  // One induction variable: `i + kSegmentGrain <= hi` as the condition gave
  // V8 both i and i + kSegmentGrain to carry, and moves to swap them.
  std::int32_t count = 0;
  for (const std::int32_t lastRound = hi - kSegmentGrain; i <= lastRound; i += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kSegmentGrain);
    count += __builtin_popcount(UnmarkedRoundSimd128(cells + i));
  }
  EndTwos(cells, two, hi, list);
  list.unlisted += count + CountUnmarkedOneByOne(cells, i, hi);
}

// The marks of the primes that keep their next multiple (from
// primes[firstPrime]) in [.., hi), as MarkSegment's first loop
// makes them (four stores a round, at most three after), with a pointer
// per prime in place of its index: V8 turned each of MarkSegment's marks
// into two address computations and a store, here one and a store. The
// rounds' address is kept as an integer, in bytes: after the last round it
// is past `stop`, and may be past the cells' end, where no pointer may go.
SIEVEBENCH_LOOP_CODE void MarkStridesSimd128(std::int32_t* cells, std::int32_t hi, SieveList& list,
                                             std::int32_t firstPrime) {
  const std::int32_t stridePrimes =
      list.listed < kStridePrimeCount ? list.listed : kStridePrimeCount;
  const auto first = reinterpret_cast<std::uintptr_t>(cells);
  constexpr std::uintptr_t kCellBytes = sizeof(std::int32_t);
  for (std::int32_t j = firstPrime; j < stridePrimes; ++j) {
    const std::int32_t p = list.primes[j];
    std::int32_t k = list.strideNext[j];
    if (k < hi - 3 * p) {
      const std::uintptr_t stop = first + kCellBytes * static_cast<std::uintptr_t>(hi - 3 * p);
      const std::uintptr_t step = 4 * kCellBytes * static_cast<std::uintptr_t>(p);
      std::uintptr_t address = first + kCellBytes * static_cast<std::uintptr_t>(k);
      for (; address < stop; address += step) {
        auto* const mark = reinterpret_cast<std::int32_t*>(address);
        mark[0] = 1;
        mark[p] = 1;
        mark[2 * p] = 1;
        mark[3 * p] = 1;
        SIEVE_TALLY(marks, static_cast<std::int32_t>(mark - cells), 1);
        SIEVE_TALLY(marks, static_cast<std::int32_t>(mark - cells) + p, 1);
        SIEVE_TALLY(marks, static_cast<std::int32_t>(mark - cells) + 2 * p, 1);
        SIEVE_TALLY(marks, static_cast<std::int32_t>(mark - cells) + 3 * p, 1);
      }
      k = static_cast<std::int32_t>((address - first) / kCellBytes);
    }
    list.strideNext[j] = MarkStrideTail(cells, k, p, hi);
  }
}

// The marks in [lo, hi) of the primes from kMultiplierPrimeLimit on, as
// MarkSegment's second loop makes them (multiplier by multiplier, four
// stores a round while the fourth is in the segment, the end mark stopping
// the loops), with a pointer into the list per multiplier and its cells
// reached from c4 = 4c bytes a prime: one multiply, one add and a store a
// mark in V8's code, where MarkSegment's took a move and an address
// computation more. As there, only the multipliers with a mark in the
// segment (c * kFirstMultiplierPrime < hi).
SIEVEBENCH_LOOP_CODE void MarkMultiplesSimd128(std::int32_t* cells, std::int32_t lo,
                                               std::int32_t hi, SieveList& list) {
  if (lo < kMultiplierPrimeLimit) return;
  auto* const bytes = reinterpret_cast<unsigned char*>(cells);
  for (std::int32_t c = 2; c * kFirstMultiplierPrime < hi; ++c) {
    const std::uint32_t c4 = 4 * static_cast<std::uint32_t>(c);
    const std::uint16_t* e = list.primes + list.multiplierNext[c];
    for (; c * e[3] < hi; e += 4) {
      *reinterpret_cast<std::int32_t*>(bytes + c4 * e[0]) = 1;
      *reinterpret_cast<std::int32_t*>(bytes + c4 * e[1]) = 1;
      *reinterpret_cast<std::int32_t*>(bytes + c4 * e[2]) = 1;
      *reinterpret_cast<std::int32_t*>(bytes + c4 * e[3]) = 1;
      SIEVE_TALLY(marks, c * e[0], 1);
      SIEVE_TALLY(marks, c * e[1], 1);
      SIEVE_TALLY(marks, c * e[2], 1);
      SIEVE_TALLY(marks, c * e[3], 1);
    }
    for (; c * e[0] < hi; ++e) MarkCell(cells, c * e[0]);
    list.multiplierNext[c] = static_cast<std::int32_t>(e - list.primes);
  }
}

// A segment's marks from primes[firstPrime] on, as MarkSegment's, made by
// the two functions above.
void MarkSegmentSimd128(std::int32_t* cells, std::int32_t lo, std::int32_t hi, SieveList& list,
                        std::int32_t firstPrime) {
  MarkStridesSimd128(cells, hi, list, firstPrime);
  MarkMultiplesSimd128(cells, lo, hi, list);
}

}  // namespace

std::int32_t SievePassSimd128(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentSimd128, ScanSegmentSimd128, ScanMarks::kTwos,
                       MarkSegmentSimd128>(cells, segmentCells);
}

#endif  // WebAssembly SIMD
