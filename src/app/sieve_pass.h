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

// Ordered from narrowest to widest; a processor that runs one path runs every
// narrower one.
enum SievePath : std::int32_t {
  kSievePathPlain,  // one cell at a time, any x86 (and any other) processor
  kSievePathSse2,   // 4 cells at a time (128-bit SSE2), every x86-64 processor
  kSievePathAvx2,   // 8 cells at a time (256-bit AVX2)
};

// The widest path that this processor runs and this operating system allows
// (AVX2 also needs the system to save the 256-bit registers).
SievePath SupportedSievePath();

// The path the passes use from now on; it must not be wider than
// SupportedSievePath(). Without a choice the first pass takes the widest.
void ChooseSievePath(SievePath path);

// The path the passes use, choosing the widest if none is chosen yet.
SievePath ChosenSievePath();

// "plain", "sse2" or "avx2".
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
