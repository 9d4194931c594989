// sieve_bench: the program's sieve pass (SievePass) against the plain
// reference pass and the store-only floor, side by side, in the same binary
// and with the same compiler and flags as the program.
//
//   sieve_bench [--path P] [--segment CELLS] [--rounds N] [--passes M]
//   sieve_bench [--path P] [--segment CELLS] --alone project|reference PASSES
//
// P is plain, sse2, avx2, neon, vsx or simd128; CELLS one of the segment lengths the
// program can choose (4096, 8192); without them, the program's own choice on
// this machine, which it prints; M passes per round instead of 50,000 (a
// smoke run, under an emulator, takes few). After a check that every path, the floor
// and the reference give 5133 primes and the same cells, and a warm-up
// round, it picks the fastest of the reference's four code placements
// (reference_pass.h). Each round then times 50,000 passes on each path this
// machine runs (or on the one given), then 50,000 replays of the store-only
// floor (store_floor.h), then 50,000 of the reference (A B .. F R, A B .. F
// R, ..., N rounds, 5 unless told), each just after 10,000 passes of the
// same kernel. It prints per kernel the median time of 50,000 passes, the
// time per pass and per marking store, and the medians of the per-round
// ratios to the reference (the plain loop) and to the floor; and, as a check
// that no pass was left out, how much longer 50,000 passes took than 10,000:
// about five times. Under an emulator (qemu-user) every figure is the
// emulator's and says nothing of a processor.
//
// With --alone it runs PASSES passes of one kernel (the widest path, or the
// one given) and nothing else (after the same check and 1,000 passes of
// warm-up), for a counter of the whole process such as `perf stat -e
// cycles`: the difference between two such runs is the cost of the passes
// alone.
//
// Plain C++ with std::chrono; it builds for Linux and, with MinGW-w64, for
// Windows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32.h"
#include "reference_pass.h"
#include "sieve/sieve_pass.h"
#include "sieve/sieve_segments.h"
#include "store_floor.h"

#ifndef SIEVE_BENCH_COMPILER
#define SIEVE_BENCH_COMPILER "unknown compiler"
#endif
#ifndef SIEVE_BENCH_FLAGS
#define SIEVE_BENCH_FLAGS "unknown flags"
#endif

namespace {

constexpr std::int32_t kPrimeCount = 5133;
constexpr std::int32_t kMarkingStores = 124821;  // per pass
constexpr std::int32_t kLongRound = 50000;       // passes, as the program runs, unless told
constexpr std::int32_t kShortFraction =
    5;  // a short round's passes: a fifth, for the elision check
constexpr std::int32_t kTrialFraction = 16;  // a placement trial's passes: a sixteenth
constexpr std::int32_t kDefaultRounds = 5;
constexpr double kScaleTolerance = 1.0;  // around the 5 that 50,000 / 10,000 passes take

// Tells the compiler that the cells may be read and changed here, so that no
// pass can be left out, merged with the next or moved out of the timing.
inline void Barrier(std::int32_t* cells) { asm volatile("" : : "r"(cells) : "memory"); }

// Milliseconds for `passes` passes; every pass's count goes into `countSum`.
template <std::int32_t (*Pass)(std::int32_t*)>
double TimePasses(std::int32_t* cells, std::int32_t passes, std::int64_t& countSum) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    countSum += Pass(cells);
    Barrier(cells);
  }
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Smallest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Largest(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

// Times `passes` passes of one kernel, and checks that every pass counted
// the primes.
template <std::int32_t (*Pass)(std::int32_t*)>
double TimeCheckedPasses(std::int32_t* cells, std::int32_t passes) {
  std::int64_t countSum = 0;
  const double milliseconds = TimePasses<Pass>(cells, passes, countSum);
  if (countSum != std::int64_t{kPrimeCount} * passes) {
    std::fprintf(stderr, "sieve_bench: a pass counted other than %d primes\n",
                 static_cast<int>(kPrimeCount));
    std::exit(1);
  }
  return milliseconds;
}

// The reference's code placements (reference_pass.h), in bytes past the
// start of an instruction-cache line.
constexpr int kReferenceOffsets[] = {0, 16, 32, 48};

double TimeReference(int offset, std::int32_t* cells, std::int32_t passes) {
  switch (offset) {
    case 16:
      return TimeCheckedPasses<ReferencePassAt<16>>(cells, passes);
    case 32:
      return TimeCheckedPasses<ReferencePassAt<32>>(cells, passes);
    case 48:
      return TimeCheckedPasses<ReferencePassAt<48>>(cells, passes);
    default:
      return TimeCheckedPasses<ReferencePassAt<0>>(cells, passes);
  }
}

// The placement at which the reference runs fastest: the best of three
// short runs at each, printed.
int FastestReferenceOffset(std::int32_t* cells, std::int32_t longPasses) {
  const std::int32_t kTrialPasses = longPasses / kTrialFraction;
  int fastest = 0;
  double fastestMilliseconds = 0;
  std::printf("reference:  ");
  for (int offset : kReferenceOffsets) {
    double best = 0;
    for (int trial = 0; trial < 3; ++trial) {
      const double milliseconds = TimeReference(offset, cells, kTrialPasses);
      if (trial == 0 || milliseconds < best) best = milliseconds;
    }
    std::printf(" %.1f", best * 1000.0 / kTrialPasses);
    if (offset == kReferenceOffsets[0] || best < fastestMilliseconds) {
      fastest = offset;
      fastestMilliseconds = best;
    }
  }
  std::printf(" us/pass with its code at 0, 16, 32, 48 bytes into a cache line: %d taken\n",
              fastest);
  return fastest;
}

// The kernels of a round: the paths, then the floor, then the reference.
enum class KernelKind { kPath, kFloor, kReference };

// Per round, for each kernel: 10,000 passes, then 50,000. A disturbance
// from other load on the machine lasts seconds, so the figures of one round
// are compared with each other.
struct Kernel {
  KernelKind kind;
  SievePath path;                  // for a path of the project
  std::vector<double> long_;       // ms for 50,000 passes, per round
  std::vector<double> ratio;       // this kernel / reference, per round
  std::vector<double> floorRatio;  // this kernel / floor, per round
  std::vector<double> scale;       // 50,000-pass / 10,000-pass time, per round
};

const char* KernelName(const Kernel& kernel) {
  switch (kernel.kind) {
    case KernelKind::kFloor:
      return "floor";
    case KernelKind::kReference:
      return "reference";
    case KernelKind::kPath:
      break;
  }
  return SievePathName(kernel.path);
}

// The run: what was asked, and the work arrays (from the same heap as the
// program's); the paths and the floor share one, the reference has its own.
struct Bench {
  std::int32_t rounds;           // timed rounds, after one of warm-up
  std::int32_t longPasses;       // passes of a kernel in a round (after a fifth of them)
  std::int32_t segmentCells;     // of the paths and the floor
  int referenceOffset;           // the reference's code placement
  std::int32_t* projectCells;    // for the paths and the floor
  std::int32_t* referenceCells;  // for the reference
  std::vector<Kernel> kernels;   // the paths, the floor, the reference
};

double TimeKernel(const Bench& bench, const Kernel& kernel, std::int32_t passes) {
  switch (kernel.kind) {
    case KernelKind::kReference:
      return TimeReference(bench.referenceOffset, bench.referenceCells, passes);
    case KernelKind::kFloor:
      return TimeCheckedPasses<StoreFloorPass>(bench.projectCells, passes);
    case KernelKind::kPath:
      break;
  }
  ChooseSievePath(kernel.path);
  return TimeCheckedPasses<SievePass>(bench.projectCells, passes);
}

// `rounds` rounds; with `show`, each round's times and ratios printed as it
// ends and kept, else (the warm-up) dropped.
void RunRounds(Bench& bench, std::int32_t rounds, bool show) {
  const Kernel& floor = bench.kernels[bench.kernels.size() - 2];
  const Kernel& reference = bench.kernels.back();
  for (std::int32_t round = 0; round < rounds; ++round) {
    for (Kernel& kernel : bench.kernels) {
      const double shortTime = TimeKernel(bench, kernel, bench.longPasses / kShortFraction);
      const double longTime = TimeKernel(bench, kernel, bench.longPasses);
      kernel.long_.push_back(longTime);
      kernel.scale.push_back(longTime / shortTime);
    }
    if (show) std::printf("  round %d:", static_cast<int>(round + 1));
    for (Kernel& kernel : bench.kernels) {
      const double time = kernel.long_.back();
      kernel.ratio.push_back(time / reference.long_.back());
      kernel.floorRatio.push_back(time / floor.long_.back());
      if (show) {
        std::printf(" %s %.1f ms%s", KernelName(kernel), time,
                    kernel.kind == KernelKind::kReference ? "\n" : ",");
      }
    }
    std::fflush(stdout);
  }
  if (show) return;
  for (Kernel& kernel : bench.kernels) {
    kernel.long_.clear();
    kernel.ratio.clear();
    kernel.floorRatio.clear();
    kernel.scale.clear();
  }
}

// ---- Arguments --------------------------------------------------------------

// What the command line asks for.
struct BenchOptions {
  std::int32_t rounds;        // timed rounds
  std::int32_t longPasses;    // passes of a kernel in a round
  const char* alone;          // "project" or "reference" with --alone, else null
  std::int32_t alonePasses;   // passes of the kernel run alone
  bool pathGiven;             // whether --path named the one path to time
  SievePath path;             // the path given, or the program's choice
  std::int32_t segmentCells;  // the segment length given, or the program's choice
};

bool ParsePath(const char* text, SievePath& path) {
  for (SievePath candidate : kSievePaths) {
    if (std::strcmp(text, SievePathName(candidate)) == 0) {
      path = candidate;
      return true;
    }
  }
  return false;
}

bool ParseSegment(const char* text, std::int32_t& segmentCells) {
  for (std::int32_t candidate : kSieveSegmentLengths) {
    if (std::atoi(text) == candidate) {
      segmentCells = candidate;
      return true;
    }
  }
  return false;
}

// False for a command line that does not fit the usage.
bool ParseArguments(int argc, char** argv, BenchOptions& options) {
  options = {kDefaultRounds,           kLongRound, nullptr, 0, false, ChosenSievePath(),
             ChosenSieveSegmentCells()};
  for (int arg = 1; arg < argc; ++arg) {
    const bool value = arg + 1 < argc;
    if (std::strcmp(argv[arg], "--path") == 0 && value) {
      if (!ParsePath(argv[++arg], options.path)) return false;
      options.pathGiven = true;
    } else if (std::strcmp(argv[arg], "--segment") == 0 && value) {
      if (!ParseSegment(argv[++arg], options.segmentCells)) return false;
    } else if (std::strcmp(argv[arg], "--passes") == 0 && value) {
      options.longPasses = std::atoi(argv[++arg]);
      if (options.longPasses < kTrialFraction || options.longPasses % kTrialFraction != 0) {
        return false;
      }
    } else if (std::strcmp(argv[arg], "--rounds") == 0 && value) {
      options.rounds = std::atoi(argv[++arg]);
      if (options.rounds < kDefaultRounds) return false;
    } else if (std::strcmp(argv[arg], "--alone") == 0 && arg + 2 < argc) {
      options.alone = argv[++arg];
      options.alonePasses = std::atoi(argv[++arg]);
      if (options.alonePasses < 1 || (std::strcmp(options.alone, "project") != 0 &&
                                      std::strcmp(options.alone, "reference") != 0)) {
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: sieve_bench [--path plain|sse2|avx2|neon|vsx|simd128] [--segment 4096|8192]"
               " [--rounds N] [--passes M]\n"
               "       (N >= 5; M a multiple of 16, 50000 unless told: a smoke run under an"
               " emulator takes few)\n"
               "       sieve_bench [--path plain|sse2|avx2|neon|vsx|simd128] [--segment 4096|8192]"
               " --alone project|reference PASSES\n");
  return 2;
}

// --alone: PASSES passes of one kernel, timed by whoever runs the process.
int RunAlone(bool project, std::int32_t* cells, std::int32_t passes) {
  constexpr std::int32_t kWarmUpPasses = 1000;
  std::int64_t countSum = 0;
  for (std::int32_t round = 0; round < 2; ++round) {
    const std::int32_t n = round == 0 ? kWarmUpPasses : passes;
    if (project) {
      TimePasses<SievePass>(cells, n, countSum);
    } else {
      TimePasses<ReferencePassAt<0>>(cells, n, countSum);
    }
  }
  return countSum == std::int64_t{kPrimeCount} * (kWarmUpPasses + passes) ? 0 : 1;
}

// ---- Checks before the timing -----------------------------------------------

// Every kernel gives 5133 and the reference's cells; the floor also lists
// exactly the pass's marks. False (with a line on standard error) if not.
bool KernelsAgree(Bench& bench) {
  const SIZE_T bytes = static_cast<SIZE_T>(kCellCount) * sizeof(std::int32_t);
  if (ReferencePassAt<0>(bench.referenceCells) != kPrimeCount) {
    std::fprintf(stderr, "sieve_bench: the reference counted other than %d primes\n",
                 static_cast<int>(kPrimeCount));
    return false;
  }
  if (PrepareStoreFloor(bench.projectCells, bench.segmentCells) != kMarkingStores) {
    std::fprintf(stderr, "sieve_bench: the floor lists other than %d marks\n",
                 static_cast<int>(kMarkingStores));
    return false;
  }
  for (const Kernel& kernel : bench.kernels) {
    if (kernel.kind == KernelKind::kReference) continue;
    ChooseSievePath(kernel.path);
    const std::int32_t count = kernel.kind == KernelKind::kFloor
                                   ? StoreFloorPass(bench.projectCells)
                                   : SievePass(bench.projectCells);
    if (count != kPrimeCount || std::memcmp(bench.projectCells, bench.referenceCells, bytes) != 0) {
      std::fprintf(stderr, "sieve_bench: the %s and the reference disagree\n", KernelName(kernel));
      return false;
    }
  }
  return true;
}

// ---- Report -----------------------------------------------------------------

const char* TargetName() {
#if defined(__x86_64__)
  return "x86-64";
#elif defined(__i386__)
  return "i686 (32-bit x86)";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__arm__)
  return "32-bit Arm";
#elif defined(__powerpc64__)
  return "ppc64le";
#elif defined(__s390x__)
  return "s390x";
#elif defined(__riscv)
  return "riscv64";
#elif defined(__wasm__)
  return "wasm32 (WebAssembly)";
#else
  return "another processor";
#endif
}

void PrintHeader(const Bench& bench) {
  std::printf("sieve_bench: %d passes per round over cells 0..%d, %d rounds after a warm-up\n",
              static_cast<int>(bench.longPasses), static_cast<int>(kHighestIndex),
              static_cast<int>(bench.rounds));
  std::printf("compiler:    %s (%s)\n", SIEVE_BENCH_COMPILER, __VERSION__);
  std::printf("flags:       %s\n", SIEVE_BENCH_FLAGS);
  std::printf("target:      %s\n", TargetName());
  std::printf("choice:      %s path, segments of %d cells, for a level-1 data cache of %d KB%s\n",
              SievePathName(SupportedSievePath()), static_cast<int>(SupportedSieveSegmentCells()),
              static_cast<int>(Level1DataCacheBytes() / 1024),
              Level1DataCacheBytes() == 0 ? " (none reported)" : "");
  std::printf("paths:      ");
  for (const Kernel& kernel : bench.kernels) {
    if (kernel.kind == KernelKind::kPath) std::printf(" %s", KernelName(kernel));
  }
  std::printf(", segments of %d cells\n", static_cast<int>(bench.segmentCells));
  std::fflush(stdout);
}

// The kernel's row, without the end of the line.
void PrintKernel(const char* name, const std::vector<double>& milliseconds, std::int32_t passes) {
  const double median = Median(milliseconds);
  const double microsecondsPerPass = median * 1000.0 / passes;
  std::printf("%-10s %10.1f %9.1f .. %-9.1f %9.2f %10.3f", name, median, Smallest(milliseconds),
              Largest(milliseconds), microsecondsPerPass,
              microsecondsPerPass * 1000.0 / kMarkingStores);
}

// The table, and whether every kernel's 50,000 passes took about five times
// as long as its 10,000.
bool PrintReport(const Bench& bench) {
  std::printf("\n%-10s %10s %22s %9s %10s %22s %22s\n", "kernel", "median ms",
              "spread ms (min .. max)", "us/pass", "ns/mark", "ratio to reference",
              "ratio to floor");
  bool scaled = true;
  for (const Kernel& kernel : bench.kernels) {
    PrintKernel(KernelName(kernel), kernel.long_, bench.longPasses);
    if (kernel.kind != KernelKind::kReference) {
      std::printf(" %5.3f (%.3f .. %.3f)", Median(kernel.ratio), Smallest(kernel.ratio),
                  Largest(kernel.ratio));
    } else {
      std::printf(" %22s", "");
    }
    if (kernel.kind != KernelKind::kFloor) {
      std::printf(" %5.3f (%.3f .. %.3f)", Median(kernel.floorRatio), Smallest(kernel.floorRatio),
                  Largest(kernel.floorRatio));
    }
    std::printf("\n");
    scaled = scaled && std::fabs(Median(kernel.scale) - 5.0) < kScaleTolerance;
  }
  std::printf(
      "ratio: median over %d rounds of the kernel's time / the reference's (the plain loop) or\n"
      "       the floor's (the pass's clears and marks alone, no tests) in the same round\n",
      static_cast<int>(bench.rounds));
  std::printf("time of %d / %d passes, median:", static_cast<int>(bench.longPasses),
              static_cast<int>(bench.longPasses / kShortFraction));
  for (const Kernel& kernel : bench.kernels) {
    std::printf(" %s %.2f%s", KernelName(kernel), Median(kernel.scale),
                kernel.kind == KernelKind::kReference ? "" : ",");
  }
  std::printf(" (%s)\n", scaled ? "about 5: ok" : "NOT about 5: work was left out?");
  return scaled;
}

}  // namespace

int main(int argc, char** argv) {
  BenchOptions options{};
  if (!ParseArguments(argc, argv, options)) return Usage();
  if (!SievePathRuns(options.path)) {
    std::fprintf(stderr, "sieve_bench: this processor and system do not run the %s path\n",
                 SievePathName(options.path));
    return 2;
  }
  ChooseSieveSegmentCells(options.segmentCells);
  const SIZE_T bytes = static_cast<SIZE_T>(kCellCount) * sizeof(std::int32_t);
  Bench bench{options.rounds,
              options.longPasses,
              options.segmentCells,
              0,
              static_cast<std::int32_t*>(GlobalAlloc(GMEM_ZEROINIT, bytes)),
              static_cast<std::int32_t*>(GlobalAlloc(GMEM_ZEROINIT, bytes)),
              {}};
  if (bench.projectCells == nullptr || bench.referenceCells == nullptr) {
    std::fprintf(stderr, "sieve_bench: no memory for the work arrays\n");
    return 1;
  }
  // The rows: the path given, or every one this machine runs; the floor;
  // the reference.
  for (SievePath path : kSievePaths) {
    if (options.pathGiven ? path == options.path : SievePathRuns(path)) {
      bench.kernels.push_back({KernelKind::kPath, path, {}, {}, {}, {}});
    }
  }
  bench.kernels.push_back({KernelKind::kFloor, SievePath::kPlain, {}, {}, {}, {}});
  bench.kernels.push_back({KernelKind::kReference, SievePath::kPlain, {}, {}, {}, {}});
  if (!KernelsAgree(bench)) return 1;
  if (options.alone != nullptr) {
    ChooseSievePath(options.path);
    return RunAlone(std::strcmp(options.alone, "project") == 0, bench.projectCells,
                    options.alonePasses);
  }

  PrintHeader(bench);
  RunRounds(bench, 1, false);  // warm-up
  bench.referenceOffset = FastestReferenceOffset(bench.referenceCells, bench.longPasses);
  RunRounds(bench, bench.rounds, true);
  const bool scaled = PrintReport(bench);
  GlobalFree(bench.projectCells);
  GlobalFree(bench.referenceCells);
  return scaled ? 0 : 1;
}
