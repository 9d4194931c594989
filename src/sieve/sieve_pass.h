// The timed sieve pass, its instruction-set paths and the choice between
// them.
#pragma once

#include <cstdint>

// The workload: the cells 0 .. kHighestIndex, one signed 32-bit integer
// each (0 unmarked, 1 marked as a multiple).
constexpr std::int32_t kHighestIndex = 50000;
constexpr std::int32_t kCellCount = kHighestIndex + 1;

// One pass over the 50,001 cells: clears them all, then marks the multiples
// of every unmarked candidate from 2; returns the number of primes counted.
// Works from any array contents. The first call chooses the widest path and
// the segment length if none is chosen yet (ChosenSievePath), which reads the
// processor's features.
std::int32_t SievePass(std::int32_t* cells);

// The x86 paths are ordered from narrowest to widest; an x86 processor that
// runs one of them runs every narrower one. NEON is the Arm path, on AArch64
// and on 32-bit Arm; VSX the POWER path; simd128 the WebAssembly one.
enum class SievePath : std::int32_t {
  kPlain,    // one cell at a time, any processor
  kSse2,     // 4 cells at a time (128-bit SSE2), every x86-64 processor
  kAvx2,     // 8 cells at a time (256-bit AVX2)
  kNeon,     // 4 cells at a time (128-bit Advanced SIMD): every AArch64 processor, and
             // the 32-bit Arm ones that report it
  kVsx,      // 4 cells at a time (128-bit VSX), every POWER8 and later (ppc64le)
  kSimd128,  // 4 cells at a time (WebAssembly's 128-bit SIMD), in a module built with it
};

// Every path, for the tests and the benchmark that go through them all.
constexpr SievePath kSievePaths[] = {SievePath::kPlain, SievePath::kSse2, SievePath::kAvx2,
                                     SievePath::kNeon,  SievePath::kVsx,  SievePath::kSimd128};

// The widest path that this processor runs and this operating system allows
// (AVX2 also needs the system to save the 256-bit registers).
SievePath SupportedSievePath();

// Whether this build, processor and system run the path.
bool SievePathRuns(SievePath path);

// The path the passes use from now on; SievePathRuns(path) must hold.
// Without a choice the first pass takes the widest.
void ChooseSievePath(SievePath path);

// The path the passes use, choosing the widest path and the segment length
// for this processor if none is chosen yet.
SievePath ChosenSievePath();

// "plain", "sse2", "avx2", "neon", "vsx" or "simd128".
const char* SievePathName(SievePath path);

// Every segment length, in cells, that the choice can give: 16 KB, which
// fits twice in a 32 KB level-1 data cache, and 32 KB, for a level-1 data
// cache of 48 KB or more. The tests go through each on every path.
constexpr std::int32_t kSieveSegmentLengths[] = {4096, 8192};

// The segment length for a level-1 data cache of that many bytes: the
// longest of kSieveSegmentLengths that takes at most two thirds of it (the
// rest holds the list, the stack and the lane table), and the shortest for a
// smaller cache or none (0: not reported).
std::int32_t SieveSegmentCellsFor(std::int32_t level1DataBytes);

// The segment length for the level-1 data cache this processor reports.
std::int32_t SupportedSieveSegmentCells();

// The segment length the passes use from now on: one of kSieveSegmentLengths.
void ChooseSieveSegmentCells(std::int32_t segmentCells);

// The segment length the passes use, chosen with the path (ChosenSievePath).
std::int32_t ChosenSieveSegmentCells();

// Only in the counting build of the pass (SIEVEBENCH_COUNT_WORK defined, a
// test program of its own): every store into the cells and every candidate
// test is tallied per cell, over all passes since the tallies were zeroed.
struct SieveWorkCount {
  std::int32_t clears[kCellCount];  // clearing stores (of 0) into each cell
  std::int32_t tests[kCellCount];   // tests of each cell as a candidate
  std::int32_t marks[kCellCount];   // marking stores (of 1) into each cell
};
extern SieveWorkCount sieveWorkCount;
