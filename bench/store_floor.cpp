#include "store_floor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sieve/sieve_segments.h"

namespace {

constexpr std::int32_t kPrimeCount = 5133;

// The pass's stores, segment by segment: the head first, as a segment from 0.
struct StoreFloor {
  std::vector<std::int32_t> segmentEnds;  // hi of each segment, the head's first
  std::vector<std::int32_t> markEnds;     // end of each segment's marks in `marks`
  std::vector<std::uint16_t> marks;       // the cells marked, in the pass's order
};
StoreFloor storeFloor;

std::vector<bool> PrimeTable() {
  std::vector<bool> prime(kCellCount, true);
  prime[0] = prime[1] = false;
  for (std::int32_t d = 2; d * d < kCellCount; ++d) {
    if (!prime[d]) continue;
    for (std::int32_t k = d * d; k < kCellCount; k += d) prime[k] = false;
  }
  return prime;
}

// The marks of a segment [lo, hi) from lo > 0, in MarkSegment's order:
// each prime below kMultiplierPrimeLimit its multiples from 2p up, then for
// each multiplier c the primes p from the limit on with c * p in the
// segment, ascending (every prime that marks there is below lo).
void ListSegmentMarks(const std::vector<bool>& prime, std::int32_t lo, std::int32_t hi) {
  for (std::int32_t p = 2; p < kMultiplierPrimeLimit && p < lo; ++p) {
    if (!prime[p]) continue;
    const std::int32_t first = (lo + p - 1) / p * p;
    for (std::int32_t k = first > 2 * p ? first : 2 * p; k < hi; k += p) {
      storeFloor.marks.push_back(static_cast<std::uint16_t>(k));
    }
  }
  if (lo < kMultiplierPrimeLimit) return;
  for (std::int32_t c = 2; c <= kLargestMultiplier; ++c) {
    for (std::int32_t p = (lo + c - 1) / c; c * p < hi; ++p) {
      if (p >= kMultiplierPrimeLimit && prime[p])
        storeFloor.marks.push_back(static_cast<std::uint16_t>(c * p));
    }
  }
}

// A segment's clearing: the x86 paths' string store, elsewhere memset.
void ClearSegment(std::int32_t* cells, std::int32_t lo, std::int32_t hi) {
#if defined(__x86_64__) || defined(__i386__)
  std::int32_t* first = cells + lo;
  auto count = static_cast<std::size_t>(hi - lo);
  asm volatile("rep stosl" : "+D"(first), "+c"(count) : "a"(0) : "memory");
#else
  std::memset(cells + lo, 0, static_cast<std::size_t>(hi - lo) * sizeof(std::int32_t));
#endif
}

}  // namespace

std::int32_t PrepareStoreFloor(const std::int32_t* cells, std::int32_t segmentCells) {
  const std::vector<bool> prime = PrimeTable();
  storeFloor = {};
  const std::int32_t head = SieveHeadEnd(cells);
  for (std::int32_t p = 2; p < head; ++p) {
    if (!prime[p]) continue;
    for (std::int32_t k = 2 * p; k < head; k += p)
      storeFloor.marks.push_back(static_cast<std::uint16_t>(k));
  }
  storeFloor.segmentEnds.push_back(head);
  storeFloor.markEnds.push_back(static_cast<std::int32_t>(storeFloor.marks.size()));
  for (std::int32_t lo = head; lo < kCellCount;) {
    const std::int32_t hi = SegmentEnd(lo, segmentCells);
    ListSegmentMarks(prime, lo, hi);
    storeFloor.segmentEnds.push_back(hi);
    storeFloor.markEnds.push_back(static_cast<std::int32_t>(storeFloor.marks.size()));
    lo = hi;
  }
  return static_cast<std::int32_t>(storeFloor.marks.size());
}

// The marks a batch at a time, the batch's cells read from the list before
// its first store: measured a quarter faster than a load and a store in turn.
__attribute__((noinline, aligned(64))) std::int32_t StoreFloorPass(std::int32_t* cells) {
  // Four on 32-bit x86, whose seven registers would not hold eight.
  constexpr std::ptrdiff_t kBatch = sizeof(void*) == 4 ? 4 : 8;
  const std::uint16_t* mark = storeFloor.marks.data();
  std::int32_t lo = 0;
  for (std::size_t s = 0; s < storeFloor.segmentEnds.size(); ++s) {
    const std::int32_t hi = storeFloor.segmentEnds[s];
    ClearSegment(cells, lo, hi);
    const std::uint16_t* const end = storeFloor.marks.data() + storeFloor.markEnds[s];
    for (; end - mark >= kBatch; mark += kBatch) {
      std::uint16_t batch[kBatch];
      for (std::ptrdiff_t n = 0; n < kBatch; ++n) batch[n] = mark[n];
      for (std::uint16_t k : batch) cells[k] = 1;
    }
    for (; mark < end; ++mark) cells[*mark] = 1;
    lo = hi;
  }
  return kPrimeCount;
}
