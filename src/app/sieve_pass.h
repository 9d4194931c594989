// The timed sieve pass, its instruction-set paths and the choice between
// them.
#pragma once

#include <cstdint>

#include "app/sieve_benchmark.h"

// One pass over the 50,001 cells: clears them all, then marks the multiples
// of every unmarked candidate from 2; returns the number of primes counted.
// Works from any array contents. The first call chooses the widest path if
// none is chosen yet (ChooseSievePath), which reads the processor's features.
std::int32_t SievePass(std::int32_t* cells);

// The x86 paths are ordered from narrowest to widest; an x86 processor that
// runs one of them runs every narrower one. NEON is the 64-bit Arm path.
enum SievePath : std::int32_t {
  kSievePathPlain,  // one cell at a time, any processor
  kSievePathSse2,   // 4 cells at a time (128-bit SSE2), every x86-64 processor
  kSievePathAvx2,   // 8 cells at a time (256-bit AVX2)
  kSievePathNeon,   // 4 cells at a time (128-bit Advanced SIMD), every AArch64 processor
};

// Every path, for the tests and the benchmark that go through them all.
constexpr SievePath kSievePaths[] = {kSievePathPlain, kSievePathSse2, kSievePathAvx2,
                                     kSievePathNeon};

// The widest path that this processor runs and this operating system allows
// (AVX2 also needs the system to save the 256-bit registers).
SievePath SupportedSievePath();

// Whether this build, processor and system run the path.
bool SievePathRuns(SievePath path);

// The path the passes use from now on; SievePathRuns(path) must hold.
// Without a choice the first pass takes the widest.
void ChooseSievePath(SievePath path);

// The path the passes use, choosing the widest if none is chosen yet.
SievePath ChosenSievePath();

// "plain", "sse2", "avx2" or "neon".
const char* SievePathName(SievePath path);

// Only in the counting build of the pass (SIEVEBENCH_COUNT_WORK defined, a
// test program of its own): every store into the cells and every candidate
// test is tallied per cell, over all passes since the tallies were zeroed.
struct SieveWorkCount {
  std::int32_t clears[kCellCount];  // clearing stores (of 0) into each cell
  std::int32_t tests[kCellCount];   // tests of each cell as a candidate
  std::int32_t marks[kCellCount];   // marking stores (of 1) into each cell
};
extern SieveWorkCount sieveWorkCount;
