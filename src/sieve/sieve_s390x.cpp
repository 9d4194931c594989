// The IBM Z path, zvector (the vector facility of z13 and later, 4 cells a
// vector): Debian's baseline, z196, has none, so each function of the path
// is compiled for z13 alone (a target attribute), the rest of the program
// for the baseline, and the path runs only where the system reports the
// facility (getauxval's AT_HWCAP, HWCAP_S390_VX; the system sets it only
// where it also saves the vector registers). Written with GCC's generic
// vector types: <vecintrin.h> would need the whole file built for z13.
//
// As the POWER path (sieve_power.cpp): the scan lists two listing steps a
// round with a `base` chain each, a step's mask being the sum of its
// unmarked lanes' bits, and counts with four accumulators. IBM Z is
// big-endian; a generic vector's lane k is the k-th element in memory on
// either byte order, so the lanes, the bits and the list's stores come out
// as on the little-endian paths.
#include <cstdint>
#include <cstring>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

#if SIEVEBENCH_ZVECTOR

#include <sys/auxv.h>

#define SIEVEBENCH_Z13_CODE __attribute__((target("arch=z13")))

bool ProcessorRunsZvector() { return (getauxval(AT_HWCAP) & HWCAP_S390_VX) != 0; }

namespace {

using VectorInt = std::int32_t __attribute__((vector_size(16)));
using VectorUshort = std::uint16_t __attribute__((vector_size(16)));

constexpr std::int32_t kZvectorLanes = 4;
constexpr std::int32_t kCountVectors = 4;  // accumulators of the counting loop
static_assert(kListingStep == 2 * kZvectorLanes && kSegmentGrain == 2 * kListingStep);

SIEVEBENCH_Z13_CODE __attribute__((always_inline)) inline VectorInt LoadCells(
    const std::int32_t* first) {
  VectorInt cells;
  std::memcpy(&cells, first, sizeof cells);
  return cells;
}

// The sum of the four lanes, in every lane: the vector added to itself
// turned by two lanes, then by one.
SIEVEBENCH_Z13_CODE __attribute__((always_inline)) inline std::int32_t AddAcross(VectorInt lanes) {
  lanes += __builtin_shuffle(lanes, VectorInt{2, 3, 0, 1});
  lanes += __builtin_shuffle(lanes, VectorInt{1, 0, 3, 2});
  return lanes[0];
}

SIEVEBENCH_LOOP_CODE SIEVEBENCH_Z13_CODE void ClearSegmentZvector(std::int32_t* cells,
                                                                  std::int32_t lo,
                                                                  std::int32_t hi) {
  VectorInt zero = {0, 0, 0, 0};
  asm("" : "+v"(zero));  // a zero the compiler cannot see: these stores, not a memset
  std::int32_t index = lo;
  for (; index + kZvectorLanes <= hi; index += kZvectorLanes) {
    std::memcpy(cells + index, &zero, sizeof zero);
    SIEVE_TALLY(clears, index, kZvectorLanes);
  }
  ClearCellsOneByOne(cells, index, hi);
}

// One listing step: two windows of 4 cells at `window`, as one of 8 lanes:
// one table entry and one store of the list for both, whose lanes hold the
// step's first index in `base`; how many it lists is the sum of the
// compares (each -1 for an unmarked lane), not a second table's entry: a
// load less a step (measured 2 % of the whole pass on x86). Returns the
// list's new end.
SIEVEBENCH_Z13_CODE __attribute__((always_inline)) inline std::uint16_t* ListStepZvector(
    const std::int32_t* window, VectorUshort base, std::uint16_t* out) {
  const VectorInt lowBits = {1, 2, 4, 8};
  const VectorInt highBits = {16, 32, 64, 128};
  // Each compare gives all ones (-1) in an unmarked cell's lane.
  const VectorInt low = LoadCells(window) == 0;
  const VectorInt high = LoadCells(window + kZvectorLanes) == 0;
  const auto unmarked = static_cast<std::uint32_t>(AddAcross((low & lowBits) | (high & highBits)));
  VectorUshort lanes;
  std::memcpy(&lanes, kLaneTable.lanes[unmarked], sizeof lanes);
  lanes += base;
  std::memcpy(out, &lanes, sizeof lanes);
  return out - AddAcross(low + high);
}

// The unmarked cells of the vector from cells[first] taken from `count`.
SIEVEBENCH_Z13_CODE __attribute__((always_inline)) inline VectorInt CountVectorZvector(
    const std::int32_t* cells, std::int32_t first, VectorInt count) {
  return count - (LoadCells(cells + first) == 0);
}

SIEVEBENCH_LOOP_CODE SIEVEBENCH_Z13_CODE void ScanSegmentZvector(std::int32_t* cells,
                                                                 std::int32_t lo, std::int32_t hi,
                                                                 SieveList& list) {
  const std::int32_t firstListed = list.listed;
  std::uint16_t* out = list.primes + list.listed;
  std::int32_t i = lo;
  const auto first = static_cast<std::uint16_t>(lo);
  const auto second = static_cast<std::uint16_t>(lo + kListingStep);
  constexpr std::uint16_t kRound = kSegmentGrain;
  VectorUshort base = {first, first, first, first, first, first, first, first};
  VectorUshort nextBase = {second, second, second, second, second, second, second, second};
  const VectorUshort round = {kRound, kRound, kRound, kRound, kRound, kRound, kRound, kRound};
  for (const std::int32_t end = ListingEnd(lo, hi); i < end; i += kSegmentGrain) {
    SIEVE_TALLY(tests, i, kSegmentGrain);
    out = ListStepZvector(cells + i, base, out);
    out = ListStepZvector(cells + i + kListingStep, nextBase, out);
    base += round;
    nextBase += round;
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  VectorInt count0 = {0, 0, 0, 0};
  VectorInt count1 = count0;
  VectorInt count2 = count0;
  VectorInt count3 = count0;
  for (; i + kCountVectors * kZvectorLanes <= hi; i += kCountVectors * kZvectorLanes) {
    SIEVE_TALLY(tests, i, kCountVectors * kZvectorLanes);
    count0 = CountVectorZvector(cells, i, count0);
    count1 = CountVectorZvector(cells, i + kZvectorLanes, count1);
    count2 = CountVectorZvector(cells, i + 2 * kZvectorLanes, count2);
    count3 = CountVectorZvector(cells, i + 3 * kZvectorLanes, count3);
  }
  for (; i + kZvectorLanes <= hi; i += kZvectorLanes) {
    SIEVE_TALLY(tests, i, kZvectorLanes);
    count0 = CountVectorZvector(cells, i, count0);
  }
  list.unlisted +=
      AddAcross((count0 + count1) + (count2 + count3)) + CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassZvector(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentZvector, ScanSegmentZvector>(cells, segmentCells);
}

#endif  // IBM Z
