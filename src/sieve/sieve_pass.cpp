// One sieve pass over the 50,001 cells, on the widest vector instructions
// that the processor and the operating system allow, and the choice of path
// and segment length.
//
// A pass makes the stores and tests of the plain loop
//
//   for k in 0..50000: cells[k] = 0
//   for i in 2..50000: if cells[i] == 0: count += 1
//                        for k = 2i, 3i, .. <= 50000: cells[k] = 1
//
// and no others: 50,001 clearing stores (one per cell), 49,999 candidate
// tests (one per cell from 2) and 124,821 marking stores, each one store of 1
// into a cell that the plain loop marks, as often as the plain loop marks it.
// Every test reads the cell after every mark that the plain loop makes in it
// before that test, so it reads what the plain loop reads, and the count and
// the cells come out the same after every pass, from any starting contents.
// What differs is the width of the clearing stores and of the tests, and the
// order of marks that no test reads in between. This holds on every path and
// for every segment length.
//
// The files of the pass: sieve_segments.h and .cpp, the segment machinery
// that every path shares (how a pass goes through the cells is told there);
// sieve_paths.h, the path table, one row per path; one kernel file per
// instruction-set family, each with its paths' detection and passes
// (sieve_plain.cpp for any processor, the others named in the table);
// sieve_features.cpp, the processor's level-1 data cache. The counting
// build of the tests compiles the same files.
#include "sieve/sieve_pass.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

namespace {

// The choice, made once before the first clock reading (or forced by the
// tests and the benchmark).
struct SieveKernel {
  const SievePath* path;      // the path the passes use, a row of kSievePathTable
  std::int32_t segmentCells;  // their segment length, one of kSieveSegmentLengths
  bool chosen;                // whether both have been chosen yet
};
SieveKernel sieveKernel = {&kSievePathTable[0], kSieveSegmentLengths[0], false};

void ChooseForThisProcessor() {
  sieveKernel.path = &SupportedSievePath();
  sieveKernel.segmentCells = SupportedSieveSegmentCells();
  sieveKernel.chosen = true;
}

}  // namespace

std::span<const SievePath> SievePaths() { return kSievePathTable; }

const SievePath* FindSievePath(const char* name) {
  for (const SievePath& path : kSievePathTable) {
    if (std::strcmp(path.name, name) == 0) return &path;
  }
  return nullptr;
}

// The table ends with each family's widest path, and a build has one family
// besides plain (which always runs).
const SievePath& SupportedSievePath() {
  const SievePath* widest = &kSievePathTable[0];
  for (const SievePath& path : kSievePathTable) {
    if (path.runs()) widest = &path;
  }
  return *widest;
}

bool SievePathRuns(const SievePath& path) { return path.runs(); }

std::int32_t SieveSegmentCellsFor(std::int32_t level1DataBytes) {
  std::int32_t chosen = kSieveSegmentLengths[0];
  for (std::int32_t cells : kSieveSegmentLengths) {
    const std::int64_t bytes = std::int64_t{cells} * std::int64_t{sizeof(std::int32_t)};
    if (4 * bytes <= 3 * std::int64_t{level1DataBytes}) chosen = cells;
  }
  return chosen;
}

// WebAssembly cannot ask, and one module runs on every machine: it takes
// the length for a 32 KB level-1 data cache, which the processors that run
// browsers have almost without exception (the small cores of phones among
// them); under node on x86-64, with 32 KB, 24 KB segments measured 4 %
// faster than 16 KB ones, and 32 KB segments 1 % slower.
std::int32_t SupportedSieveSegmentCells() {
#if defined(__wasm__)
  constexpr std::int32_t kWebLevel1DataBytes = 32 * 1024;
  return SieveSegmentCellsFor(kWebLevel1DataBytes);
#else
  return SieveSegmentCellsFor(Level1DataCacheBytes());
#endif
}

void ChooseSievePath(const SievePath& path) {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  sieveKernel.path = &path;
}

void ChooseSieveSegmentCells(std::int32_t segmentCells) {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  sieveKernel.segmentCells = segmentCells;
}

const SievePath& ChosenSievePath() {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  return *sieveKernel.path;
}

std::int32_t ChosenSieveSegmentCells() {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  return sieveKernel.segmentCells;
}

std::int32_t SievePass(std::int32_t* cells) {
  const std::int32_t segmentCells = ChosenSieveSegmentCells();
  return sieveKernel.path->pass(cells, segmentCells);
}
