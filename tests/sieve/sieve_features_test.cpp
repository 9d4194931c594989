// What the choice of path and segment length reads of the processor, checked
// against what the operating system says of it: the widest path its
// features allow (the system's feature flags, which it clears for vector
// registers it does not save), and the size of its level-1 data cache (the
// system's cache description). The system's figures come from its own
// reading of the processor, not from the pass's code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sieve/sieve_pass.h"
#include "sieve/sieve_paths.h"     // SIEVEBENCH_X86
#include "sieve/sieve_segments.h"  // Level1DataCacheBytes, the figure the segment length is chosen by
#include "support/sieve_kernels.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#elif defined(__linux__)
#include <sched.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#if defined(__aarch64__) || defined(__arm__)
#include <asm/hwcap.h>
#elif defined(__powerpc64__)
#include <asm/cputable.h>
#endif
#endif

namespace {

// What the system says about the processor: the path it allows, or why
// that cannot be told here.
struct SystemAnswer {
  bool known;
  std::string path;    // its name, when known
  std::string reason;  // when not
};

[[maybe_unused]] SystemAnswer Known(const char* path) { return {true, path, ""}; }
[[maybe_unused]] SystemAnswer Unknown(const std::string& reason) { return {false, "", reason}; }

// ---- The path the system allows ----------------------------------------------

#if defined(_WIN32)

// IsProcessorFeaturePresent, the system's own view of what runs (SSE2 is
// "XMMI64").
SystemAnswer SystemPath() {
#if defined(__x86_64__) || defined(__i386__)
  if (IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)) return Known("avx2");
  if (IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) return Known("sse2");
  return Known("plain");
#else
  return Unknown("no vector path for this processor family");
#endif
}

#elif defined(__linux__) && SIEVEBENCH_X86

// The words of the first "flags" line of /proc/cpuinfo: x86 feature names
// as the kernel has them. The kernel clears "avx" and "avx2" when it does
// not save the 256-bit registers (no XSAVE, or no YMM state in XCR0).
std::set<std::string> CpuinfoFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0 || line.find(':') == std::string::npos) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string word; words >> word;) flags.insert(word);
    return flags;
  }
  return {};
}

// An x86 program reads the machine's own /proc/cpuinfo: this project runs
// its x86 builds natively, never under an emulator (which would show the
// host's).
SystemAnswer SystemPath() {
  const std::set<std::string> flags = CpuinfoFlags();
  if (flags.empty()) return Unknown("/proc/cpuinfo has no x86 flags line");
  const auto has = [&flags](const char* name) { return flags.count(name) != 0; };
  // The AVX2 path's code may use everything up to SSE4.2 and POPCNT too
  // ("pni" is SSE3).
  if (has("avx2") && has("avx") && has("sse4_2") && has("sse4_1") && has("ssse3") && has("pni") &&
      has("popcnt") && has("sse2")) {
    return Known("avx2");
  }
  if (has("sse2") && has("sse")) return Known("sse2");
  return Known("plain");
}

#elif defined(__linux__) && (defined(__aarch64__) || (defined(__arm__) && defined(__ARM_PCS_VFP)))

// The hardware capabilities in the auxiliary vector: the emulated
// processor's own under qemu-user (whose /proc/cpuinfo is the host's), so
// this holds on the run without NEON (qemu's cortex-r5f) as well.
SystemAnswer SystemPath() {
#if defined(__aarch64__)
  constexpr unsigned long kNeon = HWCAP_ASIMD;
#else
  constexpr unsigned long kNeon = HWCAP_NEON;
#endif
  return Known((getauxval(AT_HWCAP) & kNeon) != 0 ? "neon" : "plain");
}

#elif defined(__linux__) && defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)

// The hardware capabilities, as for Arm.
SystemAnswer SystemPath() {
  return Known((getauxval(AT_HWCAP) & PPC_FEATURE_HAS_VSX) != 0 ? "vsx" : "plain");
}

#elif defined(__linux__) && defined(__riscv)

// The hardware capabilities, as for Arm: the bit of each single-letter
// extension, 'V' for the vectors.
SystemAnswer SystemPath() {
  return Known((getauxval(AT_HWCAP) & (1UL << ('V' - 'A'))) != 0 ? "rvv" : "plain");
}

#elif defined(__linux__) && defined(__s390x__)

// The hardware capabilities, as for Arm.
SystemAnswer SystemPath() {
  return Known((getauxval(AT_HWCAP) & HWCAP_S390_VX) != 0 ? "zvector" : "plain");
}

#elif defined(__wasm__)

// A module has SIMD as it was built (TheBaselinePathOfTheTarget), and no
// system to ask.
SystemAnswer SystemPath() { return Unknown("WebAssembly: the module's build decides the path"); }

#else

SystemAnswer SystemPath() { return Unknown("no vector path for this processor family"); }

#endif

// ---- The level-1 data cache the system describes ---------------------------

// The level-1 data cache as the system describes it, in bytes; 0 with a
// reason where it says nothing.
struct SystemCache {
  std::int64_t bytes;
  std::string reason;
};

#if SIEVEBENCH_X86 && defined(_WIN32)

// The test on the processor it runs on now, for as long as it lives.
struct PinnedProcessor {
  PinnedProcessor() : cpu(GetCurrentProcessorNumber()) {
    if (cpu < 8 * sizeof(DWORD_PTR)) {
      before = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << cpu);
    }
  }
  ~PinnedProcessor() {
    if (before != 0) SetThreadAffinityMask(GetCurrentThread(), before);
  }
  DWORD cpu;
  DWORD_PTR before = 0;
};

// The level-1 data cache of processor cpu, from
// GetLogicalProcessorInformation.
SystemCache SystemLevel1Data(DWORD cpu) {
  DWORD length = 0;
  GetLogicalProcessorInformation(nullptr, &length);
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(length / sizeof entries[0] + 1);
  if (!GetLogicalProcessorInformation(entries.data(), &length)) {
    return {0, "GetLogicalProcessorInformation failed"};
  }
  for (DWORD i = 0; i < length / sizeof entries[0]; ++i) {
    const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry = entries[i];
    if (entry.Relationship == RelationCache && entry.Cache.Level == 1 &&
        entry.Cache.Type == CacheData && ((entry.ProcessorMask >> cpu) & 1) != 0) {
      return {entry.Cache.Size, ""};
    }
  }
  return {0, "the system describes no level-1 data cache"};
}

#elif SIEVEBENCH_X86 && defined(__linux__)

// "48K" or "1024K" (the kernel's spelling), or a plain number of bytes.
std::int64_t ParseCacheSize(const std::string& text) {
  std::int64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == 'K') value *= 1024;
  if (i < text.size() && text[i] == 'M') value *= 1024 * 1024;
  return value;
}

std::string ReadWord(const std::string& path) {
  std::ifstream file(path);
  std::string word;
  file >> word;
  return word;
}

// The test on the processor it runs on now, for as long as it lives.
struct PinnedProcessor {
  PinnedProcessor() : cpu(sched_getcpu()) {
    CPU_ZERO(&before);
    if (cpu < 0 || sched_getaffinity(0, sizeof before, &before) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pinned = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~PinnedProcessor() {
    if (pinned) sched_setaffinity(0, sizeof before, &before);
  }
  int cpu;
  cpu_set_t before;
  bool pinned = false;
};

// The level-1 data cache of processor cpu from
// /sys/devices/system/cpu/cpuN/cache, or else the C library's figure.
SystemCache SystemLevel1Data(int cpu) {
  const std::string caches = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index";
  for (int index = 0; index < 16; ++index) {
    const std::string dir = caches + std::to_string(index) + "/";
    const std::string level = ReadWord(dir + "level");
    if (level.empty()) break;
    if (level == "1" && ReadWord(dir + "type") == "Data") {
      return {ParseCacheSize(ReadWord(dir + "size")), ""};
    }
  }
#ifdef _SC_LEVEL1_DCACHE_SIZE
  const long bytes = sysconf(_SC_LEVEL1_DCACHE_SIZE);
  if (bytes > 0) return {bytes, ""};
#endif
  return {0, "neither /sys nor the C library describes a level-1 data cache"};
}

#endif  // x86

// A processor gets the widest path the system says it runs: a slip in the
// feature checks that drops an AVX2 machine to SSE2 (or lets a NEON-less
// Arm take NEON) shows here.
TEST(SieveFeaturesTest, ThePathIsTheWidestTheSystemReports) {
  const SystemAnswer system = SystemPath();
  if (!system.known) GTEST_SKIP() << system.reason;
  EXPECT_EQ(SupportedSievePath().name, system.path);
  // The path tests run a path only where SievePathRuns says so: an x86
  // processor runs SSE2 wherever it runs AVX2, and AVX2 only where the
  // system says.
  if (system.path == "sse2" || system.path == "avx2") {
    EXPECT_TRUE(SievePathRuns(*FindSievePath("sse2")));
    EXPECT_EQ(SievePathRuns(*FindSievePath("avx2")), system.path == "avx2");
  }
}

// The segment length is chosen by the level-1 data cache that the
// processor reports; it must be the size the system gives for it.
TEST(SieveFeaturesTest, TheLevel1DataCacheIsTheSystemsFigure) {
#if !SIEVEBENCH_X86
  GTEST_SKIP() << "the pass reads no cache size on this processor; the segment length takes its "
                  "default";
#else
  // A hybrid machine's cores have caches of different sizes.
  const PinnedProcessor pinned;
  const SystemCache system = SystemLevel1Data(pinned.cpu);
  if (system.bytes <= 0) GTEST_SKIP() << system.reason;
  EXPECT_EQ(Level1DataCacheBytes(), system.bytes);
  EXPECT_EQ(SupportedSieveSegmentCells(),
            SieveSegmentCellsFor(static_cast<std::int32_t>(system.bytes)));
#endif
}

}  // namespace
