// The Arm path, NEON (Advanced SIMD, 4 cells a vector), on AArch64, where
// every processor has it, and on 32-bit Arm, where Debian's baseline
// (ARMv7 with VFPv3-D16) does not: there each function of the path is
// compiled for NEON alone (a target attribute), the rest of the program for
// the baseline, and the path runs only where the system reports NEON
// (sieve_features.cpp).
//
// As the x86 paths (sieve_x86.cpp), the scan lists two listing steps a round
// with a `base` chain each and counts with four accumulators.
#include <cstdint>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

#if SIEVEBENCH_NEON

#include <arm_neon.h>
#if defined(__arm__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#if defined(__aarch64__)
#define SIEVEBENCH_NEON_CODE
#else
#define SIEVEBENCH_NEON_CODE __attribute__((target("fpu=neon")))
#endif

bool ProcessorRunsNeon() {
#if defined(__aarch64__)
  return true;  // Advanced SIMD is part of every AArch64 processor
#elif defined(__linux__)
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#else
  return false;
#endif
}

namespace {

constexpr std::int32_t kNeonLanes = 4;
constexpr std::int32_t kCountVectors = 4;  // accumulators of the counting loop
static_assert(kListingStep == 2 * kNeonLanes && kSegmentGrain == 2 * kListingStep);

// The sums across a vector: one instruction on AArch64; on 32-bit Arm, the
// halves added and then the pair.
SIEVEBENCH_NEON_CODE __attribute__((always_inline)) inline std::uint32_t AddAcross(
    uint32x4_t lanes) {
#if defined(__aarch64__)
  return vaddvq_u32(lanes);
#else
  const uint32x2_t half = vadd_u32(vget_low_u32(lanes), vget_high_u32(lanes));
  return vget_lane_u32(vpadd_u32(half, half), 0);
#endif
}

SIEVEBENCH_NEON_CODE __attribute__((always_inline)) inline std::int32_t AddAcross(int32x4_t lanes) {
#if defined(__aarch64__)
  return vaddvq_s32(lanes);
#else
  const int32x2_t half = vadd_s32(vget_low_s32(lanes), vget_high_s32(lanes));
  return vget_lane_s32(vpadd_s32(half, half), 0);
#endif
}

SIEVEBENCH_LOOP_CODE SIEVEBENCH_NEON_CODE void ClearSegmentNeon(std::int32_t* cells,
                                                                std::int32_t lo, std::int32_t hi) {
  int32x4_t zero = vdupq_n_s32(0);
  asm("" : "+w"(zero));  // a zero the compiler cannot see: these stores, not a memset
  std::int32_t index = lo;
  for (; index + kNeonLanes <= hi; index += kNeonLanes) {
    vst1q_s32(cells + index, zero);
    SIEVE_TALLY(clears, index, kNeonLanes);
  }
  ClearCellsOneByOne(cells, index, hi);
}

// One listing step: two windows of 4 cells at `window`, as one of 8 lanes:
// one table entry and one store of the list for both, whose lanes hold the
// step's first index in `base`. A step's lane mask is the sum of its
// unmarked lanes' bits, and how many it lists the sum of its compares (each
// -1 for an unmarked lane), not a second table's entry: a load less a step
// (measured 2 % of the whole pass on x86). Returns the list's new end.
SIEVEBENCH_NEON_CODE __attribute__((always_inline)) inline std::uint16_t* ListStepNeon(
    const std::int32_t* window, uint16x8_t base, std::uint16_t* out) {
  static constexpr std::uint32_t kLowBits[kNeonLanes] = {1, 2, 4, 8};
  static constexpr std::uint32_t kHighBits[kNeonLanes] = {16, 32, 64, 128};
  const int32x4_t zero = vdupq_n_s32(0);
  const uint32x4_t low = vceqq_s32(vld1q_s32(window), zero);
  const uint32x4_t high = vceqq_s32(vld1q_s32(window + kNeonLanes), zero);
  const std::uint32_t unmarked = AddAcross(
      vorrq_u32(vandq_u32(low, vld1q_u32(kLowBits)), vandq_u32(high, vld1q_u32(kHighBits))));
  vst1q_u16(out, vaddq_u16(base, vld1q_u16(kLaneTable.lanes[unmarked])));
  return out - AddAcross(vreinterpretq_s32_u32(vaddq_u32(low, high)));
}

// The unmarked cells of the vector from cells[first] taken from `count`:
// each compare gives all ones (-1) for an unmarked cell.
SIEVEBENCH_NEON_CODE __attribute__((always_inline)) inline int32x4_t CountVectorNeon(
    const std::int32_t* cells, std::int32_t first, int32x4_t count) {
  const uint32x4_t unmarked = vceqq_s32(vld1q_s32(cells + first), vdupq_n_s32(0));
  return vsubq_s32(count, vreinterpretq_s32_u32(unmarked));
}

SIEVEBENCH_LOOP_CODE SIEVEBENCH_NEON_CODE void ScanSegmentNeon(std::int32_t* cells, std::int32_t lo,
                                                               std::int32_t hi, SieveList& list) {
  const std::int32_t firstListed = list.listed;
  std::uint16_t* out = list.primes + list.listed;
  std::int32_t i = lo;
  uint16x8_t base = vdupq_n_u16(static_cast<std::uint16_t>(lo));
  uint16x8_t nextBase = vdupq_n_u16(static_cast<std::uint16_t>(lo + kListingStep));
  const uint16x8_t round = vdupq_n_u16(kSegmentGrain);
  std::int32_t two = MarkTwosAhead(cells, lo, hi, list);  // the next mark of 2
  for (const std::int32_t end = ListingEnd(lo, hi); i < end; i += kSegmentGrain) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kSegmentGrain);
    out = ListStepNeon(cells + i, base, out);
    out = ListStepNeon(cells + i + kListingStep, nextBase, out);
    base = vaddq_u16(base, round);
    nextBase = vaddq_u16(nextBase, round);
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  int32x4_t count0 = vdupq_n_s32(0);
  int32x4_t count1 = vdupq_n_s32(0);
  int32x4_t count2 = vdupq_n_s32(0);
  int32x4_t count3 = vdupq_n_s32(0);
  for (; i + kCountVectors * kNeonLanes <= hi; i += kCountVectors * kNeonLanes) {
    two = MarkTwosRound(cells, two, hi);
    SIEVE_TALLY(tests, i, kCountVectors * kNeonLanes);
    count0 = CountVectorNeon(cells, i, count0);
    count1 = CountVectorNeon(cells, i + kNeonLanes, count1);
    count2 = CountVectorNeon(cells, i + 2 * kNeonLanes, count2);
    count3 = CountVectorNeon(cells, i + 3 * kNeonLanes, count3);
  }
  EndTwos(cells, two, hi, list);
  for (; i + kNeonLanes <= hi; i += kNeonLanes) {
    SIEVE_TALLY(tests, i, kNeonLanes);
    count0 = CountVectorNeon(cells, i, count0);
  }
  const int32x4_t sum = vaddq_s32(vaddq_s32(count0, count1), vaddq_s32(count2, count3));
  list.unlisted += AddAcross(sum) + CountUnmarkedOneByOne(cells, i, hi);
}

}  // namespace

std::int32_t SievePassNeon(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentNeon, ScanSegmentNeon, ScanMarks::kTwos>(cells, segmentCells);
}

#endif  // Arm
