// The RISC-V path, rvv (the vector extension V, RVV 1.0, at any vector
// length): Debian's baseline, RV64GC, has no vectors, so the path runs only
// where the kernel reports V (getauxval's AT_HWCAP, the bit of the letter
// 'V'), and its instructions are written as assembly after `.option arch,
// +v`, which GCC 12's assembler takes inside any function (GCC 12 has no
// vector intrinsics, and the rest of the program stays RV64GC).
//
// Each strip of a loop is one vsetvli (as many cells as the vector registers
// hold, or those left) and one asm statement, so that the counting build
// tallies the cells of each strip beside it:
// - the clearing: one vector store of 0 per strip, one store into each cell;
// - the listing: the strip's cells compared with 0 into a mask, the mask's
//   count, and the indices of the unmarked cells (vid + the strip's first
//   index, as 16-bit lanes) compressed (vcompress) and stored after the last
//   prime: no lane table and no branch per prime, whatever the length;
// - the counting: the mask's count (vcpop) per strip, added up.
// Each cell is loaded once, as its candidate test, after all its marks (the
// shared MarkSegment); the strips need no alignment and no tail loop, as the
// last strip is as long as what is left.
//
// The vector registers: GCC 12 never uses them (it generates no vector code
// for RV64GC), the calling convention keeps none of them across calls, and
// each asm statement sets vl and vtype itself and leaves nothing in them for
// the next; a compiler that does use them (V in its baseline) is told which
// ones each statement overwrites.
#include <cstddef>
#include <cstdint>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

#if SIEVEBENCH_RVV

#include <sys/auxv.h>

#define SIEVEBENCH_RVV_BEGIN ".option push\n.option arch, +v\n"
#define SIEVEBENCH_RVV_END ".option pop\n"
#if defined(__riscv_vector)
#define SIEVEBENCH_RVV_REGISTERS \
  , "v0", "v8", "v9", "v10", "v11", "v12", "v13", "v14", "v15", "v16", "v17"
#else
#define SIEVEBENCH_RVV_REGISTERS
#endif

bool ProcessorRunsRvv() {
  constexpr unsigned long kV = 1UL << ('V' - 'A');  // the kernel's bit per single-letter extension
  return (getauxval(AT_HWCAP) & kV) != 0;
}

namespace {

// [lo, hi) cleared a strip at a time: 8 vector registers (LMUL 8) of 0.
SIEVEBENCH_LOOP_CODE void ClearSegmentRvv(std::int32_t* cells, std::int32_t lo, std::int32_t hi) {
  for (std::int32_t i = lo; i < hi;) {
    std::size_t strip = 0;
    asm volatile(SIEVEBENCH_RVV_BEGIN
                 "vsetvli %[strip], %[left], e32, m8, ta, ma\n"
                 "vmv.v.i v8, 0\n"
                 "vse32.v v8, (%[first])\n" SIEVEBENCH_RVV_END
                 : [strip] "=&r"(strip)
                 : [left] "r"(static_cast<std::size_t>(hi - i)), [first] "r"(cells + i)
                 : "memory" SIEVEBENCH_RVV_REGISTERS);
    SIEVE_TALLY(clears, i, static_cast<std::int32_t>(strip));
    i += static_cast<std::int32_t>(strip);
  }
}

// The candidates up to kLastMarkingCandidate listed, the rest counted.
SIEVEBENCH_LOOP_CODE void ScanSegmentRvv(std::int32_t* cells, std::int32_t lo, std::int32_t hi,
                                         SieveList& list) {
  const std::int32_t firstListed = list.listed;
  const std::int32_t listEnd = hi <= kLastMarkingCandidate ? hi : kLastMarkingCandidate + 1;
  std::uint16_t* out = list.primes + list.listed;
  std::int32_t i = lo;
  // A strip of 32-bit cells in two registers (LMUL 2) and its indices in one
  // of 16-bit lanes (LMUL 1) have the same number of lanes.
  while (i < listEnd) {
    std::size_t strip = 0;
    std::size_t unmarked = 0;
    asm volatile(SIEVEBENCH_RVV_BEGIN
                 "vsetvli %[strip], %[left], e32, m2, ta, ma\n"
                 "vle32.v v8, (%[first])\n"
                 "vmseq.vi v0, v8, 0\n"
                 "vcpop.m %[unmarked], v0\n"
                 "vsetvli zero, %[strip], e16, m1, ta, ma\n"
                 "vid.v v16\n"
                 "vadd.vx v16, v16, %[index]\n"
                 "vcompress.vm v17, v16, v0\n"
                 "vsetvli zero, %[unmarked], e16, m1, ta, ma\n"
                 "vse16.v v17, (%[out])\n" SIEVEBENCH_RVV_END
                 : [strip] "=&r"(strip), [unmarked] "=&r"(unmarked)
                 : [left] "r"(static_cast<std::size_t>(listEnd - i)), [first] "r"(cells + i),
                   [index] "r"(i), [out] "r"(out)
                 : "memory" SIEVEBENCH_RVV_REGISTERS);
    SIEVE_TALLY(tests, i, static_cast<std::int32_t>(strip));
    out += unmarked;
    i += static_cast<std::int32_t>(strip);
  }
  list.listed = static_cast<std::int32_t>(out - list.primes);
  StartStrides(list, firstListed);
  EndList(list);
  std::size_t count = 0;
  while (i < hi) {
    std::size_t strip = 0;
    std::size_t unmarked = 0;
    asm volatile(SIEVEBENCH_RVV_BEGIN
                 "vsetvli %[strip], %[left], e32, m8, ta, ma\n"
                 "vle32.v v8, (%[first])\n"
                 "vmseq.vi v0, v8, 0\n"
                 "vcpop.m %[unmarked], v0\n" SIEVEBENCH_RVV_END
                 : [strip] "=&r"(strip), [unmarked] "=&r"(unmarked)
                 : [left] "r"(static_cast<std::size_t>(hi - i)), [first] "r"(cells + i)
                 : "memory" SIEVEBENCH_RVV_REGISTERS);
    SIEVE_TALLY(tests, i, static_cast<std::int32_t>(strip));
    count += unmarked;
    i += static_cast<std::int32_t>(strip);
  }
  list.unlisted += static_cast<std::int32_t>(count);
}

}  // namespace

std::int32_t SievePassRvv(std::int32_t* cells, std::int32_t segmentCells) {
  return SegmentedPass<ClearSegmentRvv, ScanSegmentRvv>(cells, segmentCells);
}

#endif  // RISC-V
