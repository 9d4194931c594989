// The plain path: the segments cleared and tested one cell at a time, on
// any processor.
#include <cstdint>

#include "sieve/sieve_segments.h"

namespace {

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
  list.unlisted += CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassPlain(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentPlain, ScanSegmentPlain>(cells, segmentCells);
}
