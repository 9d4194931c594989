// The size of the processor's level-1 data cache, which the segment length
// is chosen by: asked once, when the path and the segment length are chosen
// (sieve_pass.cpp), before the first clock reading. Whether a path's
// instructions run is asked by its own kernel file (sieve_paths.h).
#include <cstdint>

#include "sieve/sieve_paths.h"
#include "sieve/sieve_segments.h"

#if SIEVEBENCH_X86

#include <cpuid.h>

namespace {

// The level-1 data cache as Intel's processors describe their caches: CPUID
// leaf 4, one cache per subleaf until the type is 0. 0 if none is level 1
// and data (or unified).
std::int32_t Leaf4Level1DataBytes() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid_max(0, nullptr) < 4) return 0;
  for (unsigned subleaf = 0; subleaf < 16; ++subleaf) {
    __cpuid_count(4, subleaf, eax, ebx, ecx, edx);
    const unsigned type = eax & 0x1F;  // 1 data, 2 instruction, 3 unified, 0 no more
    const unsigned level = (eax >> 5) & 0x7;
    if (type == 0) break;
    if (level != 1 || type == 2) continue;
    // Each field holds its count less one.
    const unsigned ways = (ebx >> 22) + 1;
    const unsigned partitions = ((ebx >> 12) & 0x3FF) + 1;
    const unsigned lineBytes = (ebx & 0xFFF) + 1;
    const unsigned sets = ecx + 1;
    return static_cast<std::int32_t>(ways * partitions * lineBytes * sets);
  }
  return 0;
}

// The level-1 data cache as AMD's processors describe it: CPUID leaf
// 0x8000_0005, ECX bits 31..24 in KB (0 on processors that leave the leaf
// reserved, as Intel's do).
std::int32_t AmdLevel1DataBytes() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(0x80000005, &eax, &ebx, &ecx, &edx) == 0) return 0;
  return static_cast<std::int32_t>(ecx >> 24) * 1024;
}

}  // namespace

std::int32_t Level1DataCacheBytes() {
  const std::int32_t intel = Leaf4Level1DataBytes();
  return intel != 0 ? intel : AmdLevel1DataBytes();
}

#else

// No portable way to ask here: the segment length takes its safe default,
// the shortest (WebAssembly, which cannot ask at all, takes its own:
// SupportedSieveSegmentCells).
std::int32_t Level1DataCacheBytes() { return 0; }

#endif  // x86
