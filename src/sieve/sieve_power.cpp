// The POWER path, VSX (4 cells a vector), on little-endian POWER (ppc64le),
// whose baseline (POWER8) has it: compiled and chosen wherever the compiler
// targets VSX, with no check at run time.
//
// As the x86 paths (sieve_x86.cpp), the scan lists two listing steps a round
// with a `base` chain each and counts with four accumulators. POWER8 has no
// instruction that gathers a compare's lanes into a mask, so a step's mask is
// the sum of its unmarked lanes' bits, as on Arm.
#include <cstdint>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

#if SIEVEBENCH_VSX

#include <altivec.h>
// The header's context keywords, which would take over these names in the
// rest of the file; the code spells the types __vector and __bool.
#undef vector
#undef pixel
#undef bool

bool ProcessorRunsVsx() { return true; }  // the compiler's baseline (POWER8 on ppc64le) has it

namespace {

using VectorInt = __vector signed int;
using VectorUint = __vector unsigned int;
using VectorUshort = __vector unsigned short;

constexpr std::int32_t kVsxLanes = 4;
constexpr std::int32_t kCountVectors = 4;  // accumulators of the counting loop
static_assert(kListingStep == 2 * kVsxLanes && kSegmentGrain == 2 * kListingStep);

// The sum of the four lanes: the vector added to itself turned by two lanes,
// then by one, leaves the sum in every lane, whichever way the lanes are
// numbered.
__attribute__((always_inline)) inline VectorUint AddAcross(VectorUint lanes) {
  lanes = vec_add(lanes, vec_sld(lanes, lanes, 8));
  return vec_add(lanes, vec_sld(lanes, lanes, 4));
}

SIEVEBENCH_LOOP_CODE void ClearSegmentVsx(std::int32_t* cells, std::int32_t lo, std::int32_t hi) {
  VectorInt zero = vec_splats(0);
  asm("" : "+v"(zero));  // a zero the compiler cannot see: these stores, not a memset
  std::int32_t index = lo;
  for (; index + kVsxLanes <= hi; index += kVsxLanes) {
    vec_xst(zero, 0, cells + index);
    SIEVE_TALLY(clears, index, kVsxLanes);
  }
  ClearCellsOneByOne(cells, index, hi);
}

// One listing step: two windows of 4 cells at `window`, as one of 8 lanes:
// one table entry and one store of the list for both, whose lanes hold the
// step's first index in `base`; how many it lists is the mask's population
// count (popcntw, POWER8 and later), not a second table's entry: a load
// less a step (measured 2 % of the whole pass on x86). Returns the list's
// new end.
__attribute__((always_inline)) inline std::uint16_t* ListStepVsx(const std::int32_t* window,
                                                                 VectorUshort base,
                                                                 std::uint16_t* out) {
  const VectorUint lowBits = {1, 2, 4, 8};
  const VectorUint highBits = {16, 32, 64, 128};
  const VectorInt zero = vec_splats(0);
  const VectorUint low = reinterpret_cast<VectorUint>(vec_cmpeq(vec_xl(0, window), zero));
  const VectorUint high =
      reinterpret_cast<VectorUint>(vec_cmpeq(vec_xl(0, window + kVsxLanes), zero));
  const std::uint32_t unmarked =
      vec_extract(AddAcross(vec_or(vec_and(low, lowBits), vec_and(high, highBits))), 0);
  vec_xst(vec_add(base, vec_xl(0, kLaneTable.lanes[unmarked])), 0, out);
  return out + __builtin_popcount(unmarked);
}

// The unmarked cells of the vector from cells[first] taken from `count`:
// each compare gives all ones (-1) for an unmarked cell.
__attribute__((always_inline)) inline VectorInt CountVectorVsx(const std::int32_t* cells,
                                                               std::int32_t first,
                                                               VectorInt count) {
  const VectorInt unmarked =
      reinterpret_cast<VectorInt>(vec_cmpeq(vec_xl(0, cells + first), vec_splats(0)));
  return vec_sub(count, unmarked);
}

SIEVEBENCH_LOOP_CODE void ScanSegmentVsx(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                         SieveList& list) {
  const std::int32_t firstListed = list.listed;
  std::uint16_t* out = list.primes + list.listed;
  std::int32_t i = lo;
  VectorUshort base = vec_splats(static_cast<unsigned short>(lo));
  VectorUshort nextBase = vec_splats(static_cast<unsigned short>(lo + kListingStep));
  const VectorUshort round = vec_splats(static_cast<unsigned short>(kSegmentGrain));
  std::int32_t two = MarkTwosAhead(cells, lo, hi, list);  // the next mark of 2
  for (const std::int32_t end = ListingEnd(lo, hi); i < end; i += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kSegmentGrain);
    out = ListStepVsx(cells + i, base, out);
    out = ListStepVsx(cells + i + kListingStep, nextBase, out);
    base = vec_add(base, round);
    nextBase = vec_add(nextBase, round);
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  VectorInt count0 = vec_splats(0);
  VectorInt count1 = vec_splats(0);
  VectorInt count2 = vec_splats(0);
  VectorInt count3 = vec_splats(0);
  for (; i + kCountVectors * kVsxLanes <= hi; i += kCountVectors * kVsxLanes) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kCountVectors * kVsxLanes);
    count0 = CountVectorVsx(cells, i, count0);
    count1 = CountVectorVsx(cells, i + kVsxLanes, count1);
    count2 = CountVectorVsx(cells, i + 2 * kVsxLanes, count2);
    count3 = CountVectorVsx(cells, i + 3 * kVsxLanes, count3);
  }
  EndTwos(cells, two, hi, list);
  for (; i + kVsxLanes <= hi; i += kVsxLanes) {
    SIEVE_TALLY(tests, i, kVsxLanes);
    count0 = CountVectorVsx(cells, i, count0);
  }
  const VectorInt sum = vec_add(vec_add(count0, count1), vec_add(count2, count3));
  list.unlisted +=
      static_cast<std::int32_t>(vec_extract(AddAcross(reinterpret_cast<VectorUint>(sum)), 0)) +
      CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassVsx(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentVsx, ScanSegmentVsx, ScanMarks::kTwos>(cells, segmentCells);
}

#endif  // POWER with VSX
