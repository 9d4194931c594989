// The segment machinery that every path shares (sieve_segments.h): the head,
// and the marks of a segment.
#include "sieve/sieve_segments.h"

#include <cstddef>
#include <cstdint>

#ifdef SIEVEBENCH_COUNT_WORK
SieveWorkCount sieveWorkCount;
#endif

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

namespace {

// A mark whose index is pointer-sized, for the multiplier loops: c * p in
// the register that addresses the cell, with no widening between them
// (measured on x86-64: the pass about 1 % faster than with 32-bit products).
inline void MarkCellAt(std::int32_t* cells, std::ptrdiff_t index) {
  cells[index] = 1;
  SIEVE_TALLY(marks, static_cast<std::int32_t>(index), 1);
}

}  // namespace

// The primes below kMultiplierPrimeLimit stride by stride, the others
// multiplier by multiplier. The order of these marks does not matter: no
// cell of the segment is tested before they are all made.
SIEVEBENCH_LOOP_CODE void MarkSegment(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                      SieveList& list, std::int32_t firstPrime) {
  const std::int32_t stridePrimes =
      list.listed < kStridePrimeCount ? list.listed : kStridePrimeCount;
  for (std::int32_t j = firstPrime; j < stridePrimes; ++j) {
    const std::int32_t p = list.primes[j];
    std::int32_t k = list.strideNext[j];
    // Four marks per round: one store each, with a quarter of the loop tests.
    for (; k < hi - 3 * p; k += 4 * p) {
      MarkCell(cells, k);
      MarkCell(cells, k + p);
      MarkCell(cells, k + 2 * p);
      MarkCell(cells, k + 3 * p);
    }
    // At most three are left (k + 3p >= hi), as in MarkStrideTail, written
    // out here: through it GCC laid the tail out of line, behind a taken
    // branch, and the pass measured 2 to 3 % slower on x86-64.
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
    list.strideNext[j] = k;
  }
  // c * p >= 2 * 512 >= hi before this: every prime below the limit is listed.
  if (lo < kMultiplierPrimeLimit) return;
  // The multipliers with a mark in the segment: c * 521 < hi. The others'
  // loops would mark nothing and keep their pointer (c * primes[j] >= hi,
  // the next segment's lo). Every loop costs its loads, a multiply and two
  // branches even when it marks nothing, and most multipliers mark nothing
  // in the early segments: about half of a pass's loops are cut (measured
  // on x86-64: the pass 2 to 3 % faster on every path).
  const std::uint16_t* const primes = list.primes;
  const std::ptrdiff_t end = hi;
#ifdef __wasm__
  // Under node the loop's own test measured 2 % faster than the pass
  // without the cut, and the last multiplier worked out beforehand with a
  // division 6 % slower; natively the division measured the faster by 1 to
  // 2 %.
  for (std::ptrdiff_t c = 2; c * kFirstMultiplierPrime < end; ++c) {
#else
  const std::int32_t lastMultiplier = (hi - 1) / kFirstMultiplierPrime < kLargestMultiplier
                                          ? (hi - 1) / kFirstMultiplierPrime
                                          : kLargestMultiplier;
  for (std::ptrdiff_t c = 2; c <= lastMultiplier; ++c) {
#endif
    std::ptrdiff_t j = list.multiplierNext[c];
    // Four marks per round while the fourth is in the segment (the primes
    // ascend, so the three before it are too); the end mark stops the loops:
    // c * kListEnd >= hi.
    for (; c * primes[j + 3] < end; j += 4) {
      MarkCellAt(cells, c * primes[j]);
      MarkCellAt(cells, c * primes[j + 1]);
      MarkCellAt(cells, c * primes[j + 2]);
      MarkCellAt(cells, c * primes[j + 3]);
    }
    for (; c * primes[j] < end; ++j) MarkCellAt(cells, c * primes[j]);
    list.multiplierNext[c] = static_cast<std::int32_t>(j);
  }
}
