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
// one file per instruction-set family, sieve_plain.cpp (any processor),
// sieve_x86.cpp (SSE2, AVX2), sieve_arm.cpp (NEON), sieve_power.cpp (VSX),
// sieve_wasm.cpp (WebAssembly's 128-bit SIMD);
// sieve_features.cpp, what the processor offers. The counting build of the
// tests compiles the same files.
#include "sieve/sieve_pass.h"

#include <cstdint>

#include "sieve/sieve_segments.h"

namespace {

// The choice, made once before the first clock reading (or forced by the
// tests and the benchmark).
struct SieveKernel {
  SievePath path;             // the path the passes use
  std::int32_t segmentCells;  // their segment length, one of kSieveSegmentLengths
  bool chosen;                // whether both have been chosen yet
};
SieveKernel sieveKernel = {SievePath::kPlain, kSieveSegmentLengths[0], false};

void ChooseForThisProcessor() {
  sieveKernel.path = SupportedSievePath();
  sieveKernel.segmentCells = SupportedSieveSegmentCells();
  sieveKernel.chosen = true;
}

}  // namespace

SievePath SupportedSievePath() {
  if (ProcessorRunsAvx2()) return SievePath::kAvx2;
  if (ProcessorRunsSse2()) return SievePath::kSse2;
  if (ProcessorRunsNeon()) return SievePath::kNeon;
  if (ProcessorRunsVsx()) return SievePath::kVsx;
  if (ProcessorRunsSimd128()) return SievePath::kSimd128;
  return SievePath::kPlain;
}

bool SievePathRuns(SievePath path) {
  switch (path) {
    case SievePath::kSse2:
      return ProcessorRunsSse2();
    case SievePath::kAvx2:
      return ProcessorRunsAvx2();
    case SievePath::kNeon:
      return ProcessorRunsNeon();
    case SievePath::kVsx:
      return ProcessorRunsVsx();
    case SievePath::kSimd128:
      return ProcessorRunsSimd128();
    case SievePath::kPlain:
      break;
  }
  return true;
}

std::int32_t SieveSegmentCellsFor(std::int32_t level1DataBytes) {
  std::int32_t chosen = kSieveSegmentLengths[0];
  for (std::int32_t cells : kSieveSegmentLengths) {
    const std::int64_t bytes = std::int64_t{cells} * std::int64_t{sizeof(std::int32_t)};
    if (3 * bytes <= 2 * std::int64_t{level1DataBytes}) chosen = cells;
  }
  return chosen;
}

std::int32_t SupportedSieveSegmentCells() { return SieveSegmentCellsFor(Level1DataCacheBytes()); }

void ChooseSievePath(SievePath path) {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  sieveKernel.path = path;
}

void ChooseSieveSegmentCells(std::int32_t segmentCells) {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  sieveKernel.segmentCells = segmentCells;
}

SievePath ChosenSievePath() {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  return sieveKernel.path;
}

std::int32_t ChosenSieveSegmentCells() {
  if (!sieveKernel.chosen) ChooseForThisProcessor();
  return sieveKernel.segmentCells;
}

const char* SievePathName(SievePath path) {
  switch (path) {
    case SievePath::kSimd128:
      return "simd128";
    case SievePath::kVsx:
      return "vsx";
    case SievePath::kNeon:
      return "neon";
    case SievePath::kAvx2:
      return "avx2";
    case SievePath::kSse2:
      return "sse2";
    case SievePath::kPlain:
      break;
  }
  return "plain";
}

std::int32_t SievePass(std::int32_t* cells) {
  const std::int32_t segmentCells = ChosenSieveSegmentCells();
  switch (sieveKernel.path) {
#if SIEVEBENCH_X86
    case SievePath::kAvx2:
      return SievePassAvx2(cells, segmentCells);
    case SievePath::kSse2:
      return SievePassSse2(cells, segmentCells);
#endif
#if SIEVEBENCH_NEON
    case SievePath::kNeon:
      return SievePassNeon(cells, segmentCells);
#endif
#if SIEVEBENCH_VSX
    case SievePath::kVsx:
      return SievePassVsx(cells, segmentCells);
#endif
#if SIEVEBENCH_WASM_SIMD
    case SievePath::kSimd128:
      return SievePassSimd128(cells, segmentCells);
#endif
    default:
      return SievePassPlain(cells, segmentCells);
  }
}
