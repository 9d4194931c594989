// What the processor and the system offer the sieve pass: which paths'
// instructions run, and the size of the level-1 data cache. Asked once, when
// the path and the segment length are chosen (sieve_pass.cpp), before the
// first clock reading.
#include <cstdint>

#include "sieve/sieve_segments.h"

#if SIEVEBENCH_X86
#include <cpuid.h>
#endif
#if SIEVEBENCH_NEON && defined(__arm__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#if SIEVEBENCH_X86

namespace {

// XCR0, the register in which the operating system says which register
// states it saves; readable once CPUID reports OSXSAVE.
std::uint64_t ReadXcr0() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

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

bool ProcessorRunsSse2() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  // __get_cpuid also finds out, on 32-bit x86, whether there is a CPUID.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kSse = bit_SSE | bit_SSE2;
  return (edx & kSse) == kSse;
}

bool ProcessorRunsAvx2() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (!ProcessorRunsSse2() || __get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  // To the compiler, AVX2 code may also use SSE3 to SSE4.2 and POPCNT; the
  // system has to save the SSE registers and the upper halves of the YMM
  // registers (XCR0 bits 1 and 2), which it says once it sets OSXSAVE.
  constexpr unsigned kAvx =
      bit_SSE3 | bit_SSSE3 | bit_SSE4_1 | bit_SSE4_2 | bit_POPCNT | bit_AVX | bit_OSXSAVE;
  constexpr std::uint64_t kXcr0SseAndYmm = 0x6;
  return (ecx & kAvx) == kAvx && (ReadXcr0() & kXcr0SseAndYmm) == kXcr0SseAndYmm &&
         __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0;
}

std::int32_t Level1DataCacheBytes() {
  const std::int32_t intel = Leaf4Level1DataBytes();
  return intel != 0 ? intel : AmdLevel1DataBytes();
}

#else

bool ProcessorRunsSse2() { return false; }
bool ProcessorRunsAvx2() { return false; }
// No portable way to ask here: the segment length takes its safe default.
// WebAssembly cannot ask at all, and one module runs on every machine: the
// shortest length fits twice in the 32 KB level-1 data cache of most phones
// and PCs, where the longer one would not fit with the rest; on a 48 KB
// cache the longer one was measured about 5% faster.
std::int32_t Level1DataCacheBytes() { return 0; }

#endif  // x86

bool ProcessorRunsNeon() {
#if defined(__aarch64__)
  return true;  // Advanced SIMD is part of every AArch64 processor
#elif SIEVEBENCH_NEON && defined(__linux__)
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#else
  return false;
#endif
}

bool ProcessorRunsVsx() {
#if SIEVEBENCH_VSX
  return true;  // the compiler's baseline (POWER8 on ppc64le) has it
#else
  return false;
#endif
}

// A module with SIMD instructions in it validates only where the engine runs
// them all, so a build that has the path runs it.
bool ProcessorRunsSimd128() { return SIEVEBENCH_WASM_SIMD != 0; }
