// The timed sieve pass, its instruction-set paths and the choice between
// them.
#pragma once

#include <cstdint>
#include <span>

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

// A path of the pass: one row of the path table (sieve_paths.h), which
// holds every path this build has code for.
struct SievePath {
  const char* name;    // what the benchmark and the tests call it: "plain", "avx2"
  const char* family;  // the instructions it uses, for people: "AVX2"
  // Cells one vector instruction holds (1: one at a time); 0 for a vector
  // length that the processor sets, known only at run time.
  std::int32_t width;
  const char* needs;  // which processors run it, for people
  bool (*runs)();     // whether this processor and system run it
  std::int32_t (*pass)(std::int32_t* cells, std::int32_t segmentCells);  // one pass
};

// The paths of this build, in the table's order: plain first, then each
// family's from narrowest to widest.
std::span<const SievePath> SievePaths();

// The path of this build with that name, or null.
const SievePath* FindSievePath(const char* name);

// The widest path that this processor runs and this operating system allows
// (AVX2 also needs the system to save the 256-bit registers): the last row
// of the table that runs.
const SievePath& SupportedSievePath();

// Whether this processor and system run the path.
bool SievePathRuns(const SievePath& path);

// The path the passes use from now on; SievePathRuns(path) must hold.
// Without a choice the first pass takes the widest.
void ChooseSievePath(const SievePath& path);

// The path the passes use, choosing the widest path and the segment length
// for this processor if none is chosen yet.
const SievePath& ChosenSievePath();

// Every segment length, in cells, that the choice can give: 16 KB, for a
// level-1 data cache under 32 KB (or none reported); 24 KB, for one of 32 KB;
// 32 KB, for one of 48 KB or more. Fewer segments mean fewer starts and ends
// of the marking loops: on a 32 KB cache, 24 KB segments measured 3 % faster
// than 16 KB ones on every path, 32 KB ones no faster, and 40 KB ones 10 %
// slower. The tests go through each on every path.
constexpr std::int32_t kSieveSegmentLengths[] = {4096, 6144, 8192};

// The segment length for a level-1 data cache of that many bytes: the
// longest of kSieveSegmentLengths that takes at most three quarters of it
// (the rest holds the list, the stack and the lane table), and the shortest
// for a smaller cache or none (0: not reported).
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
