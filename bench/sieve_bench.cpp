// sieve_bench: the program's sieve pass (SievePass) against the plain
// reference pass, side by side, in the same binary and with the same
// compiler and flags as the program.
//
//   sieve_bench [--path plain|sse2|avx2|neon] [--rounds N]
//   sieve_bench [--path plain|sse2|avx2|neon] --alone project|reference PASSES
//
// After a check that every path and the reference give 5133 primes and the
// same cells, and a warm-up round, it picks the fastest of the reference's
// four code placements (reference_pass.h). Each round then times 50,000
// passes on each path this machine runs (or on the one given), and then
// 50,000 of the reference (A B .. R, A B .. R, ..., N rounds, 5 unless told),
// each just after 10,000 passes of the same kernel. It prints per kernel the
// median time of 50,000 passes, the time per pass and per marking store, and
// per path the median of the per-round ratios path / reference; and, as a
// check that no pass was left out, how much longer 50,000 passes took than
// 10,000: about five times.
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

#include "app/sieve_benchmark.h"
#include "app/sieve_pass.h"
#include "platform/win32.h"
#include "reference_pass.h"

#ifndef SIEVE_BENCH_COMPILER
#define SIEVE_BENCH_COMPILER "unknown compiler"
#endif
#ifndef SIEVE_BENCH_FLAGS
#define SIEVE_BENCH_FLAGS "unknown flags"
#endif

namespace {

constexpr std::int32_t kPrimeCount = 5133;
constexpr std::int32_t kMarkingStores = 124821;  // per pass
constexpr std::int32_t kLongRound = 50000;       // passes, as the program runs
constexpr std::int32_t kShortRound = 10000;      // passes, for the elision check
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
int FastestReferenceOffset(std::int32_t* cells) {
  constexpr std::int32_t kTrialPasses = 3000;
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

// Per round, for each path and then the reference: 10,000 passes, then
// 50,000. A disturbance from other load on the machine lasts seconds, so the
// figures of one round are compared with each other.
struct Kernel {
  SievePath path;             // for a path of the project
  std::vector<double> long_;  // ms for 50,000 passes, per round
  std::vector<double> ratio;  // this kernel / reference, per round
  std::vector<double> scale;  // 50,000-pass / 10,000-pass time, per round
};

double TimeKernel(const Kernel* path, int referenceOffset, std::int32_t* cells,
                  std::int32_t passes) {
  if (path == nullptr) return TimeReference(referenceOffset, cells, passes);
  ChooseSievePath(path->path);
  return TimeCheckedPasses<SievePass>(cells, passes);
}

void RunRounds(std::vector<Kernel>& paths, Kernel& reference, std::int32_t* projectCells,
               std::int32_t* referenceCells, int referenceOffset, std::int32_t rounds, bool show) {
  for (std::int32_t round = 0; round < rounds; ++round) {
    std::vector<double> times;
    for (Kernel& path : paths) {
      const double shortTime = TimeKernel(&path, referenceOffset, projectCells, kShortRound);
      const double longTime = TimeKernel(&path, referenceOffset, projectCells, kLongRound);
      path.long_.push_back(longTime);
      path.scale.push_back(longTime / shortTime);
      times.push_back(longTime);
    }
    const double shortTime = TimeKernel(nullptr, referenceOffset, referenceCells, kShortRound);
    const double longTime = TimeKernel(nullptr, referenceOffset, referenceCells, kLongRound);
    reference.long_.push_back(longTime);
    reference.scale.push_back(longTime / shortTime);
    if (show) std::printf("  round %d:", static_cast<int>(round + 1));
    for (std::size_t k = 0; k < paths.size(); ++k) {
      paths[k].ratio.push_back(times[k] / longTime);
      if (show) {
        std::printf(" %s %.1f ms (%.3f),", SievePathName(paths[k].path), times[k],
                    times[k] / longTime);
      }
    }
    if (show) {
      std::printf(" reference %.1f ms\n", longTime);
      std::fflush(stdout);
    }
  }
  if (!show) {
    for (Kernel& path : paths) {
      path.long_.clear();
      path.ratio.clear();
      path.scale.clear();
    }
    reference.long_.clear();
    reference.scale.clear();
  }
}

// The kernel's row, without the end of the line.
void PrintKernel(const char* name, const std::vector<double>& milliseconds) {
  const double median = Median(milliseconds);
  const double microsecondsPerPass = median * 1000.0 / kLongRound;
  std::printf("%-10s %10.1f %9.1f .. %-9.1f %9.2f %10.3f", name, median, Smallest(milliseconds),
              Largest(milliseconds), microsecondsPerPass,
              microsecondsPerPass * 1000.0 / kMarkingStores);
}

bool ParsePath(const char* text, SievePath& path) {
  for (SievePath candidate : kSievePaths) {
    if (std::strcmp(text, SievePathName(candidate)) == 0) {
      path = candidate;
      return true;
    }
  }
  return false;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: sieve_bench [--path plain|sse2|avx2|neon] [--rounds N]  (N >= 5)\n"
      "       sieve_bench [--path plain|sse2|avx2|neon] --alone project|reference PASSES\n");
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

const char* TargetName() {
#if defined(__x86_64__)
  return "x86-64";
#elif defined(__i386__)
  return "i686 (32-bit x86)";
#else
  return "not x86";
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t rounds = kDefaultRounds;
  const char* alone = nullptr;
  std::int32_t alonePasses = 0;
  bool pathGiven = false;
  SievePath path = ChosenSievePath();
  for (int arg = 1; arg < argc; ++arg) {
    if (std::strcmp(argv[arg], "--path") == 0 && arg + 1 < argc) {
      if (!ParsePath(argv[++arg], path)) return Usage();
      pathGiven = true;
    } else if (std::strcmp(argv[arg], "--rounds") == 0 && arg + 1 < argc) {
      rounds = std::atoi(argv[++arg]);
      if (rounds < kDefaultRounds) return Usage();
    } else if (std::strcmp(argv[arg], "--alone") == 0 && arg + 2 < argc) {
      alone = argv[++arg];
      alonePasses = std::atoi(argv[++arg]);
      if (alonePasses < 1 ||
          (std::strcmp(alone, "project") != 0 && std::strcmp(alone, "reference") != 0)) {
        return Usage();
      }
    } else {
      return Usage();
    }
  }
  if (!SievePathRuns(path)) {
    std::fprintf(stderr, "sieve_bench: this processor and system do not run the %s path\n",
                 SievePathName(path));
    return 2;
  }
  // The paths of the rows: the one given, or every one this machine runs.
  std::vector<Kernel> paths;
  for (SievePath candidate : kSievePaths) {
    if (pathGiven ? candidate == path : SievePathRuns(candidate))
      paths.push_back({candidate, {}, {}, {}});
  }
  Kernel reference{kSievePathPlain, {}, {}, {}};

  // The work arrays come from the same heap as the program's.
  const SIZE_T bytes = static_cast<SIZE_T>(kCellCount) * sizeof(std::int32_t);
  auto* projectCells = static_cast<std::int32_t*>(GlobalAlloc(GMEM_ZEROINIT, bytes));
  auto* referenceCells = static_cast<std::int32_t*>(GlobalAlloc(GMEM_ZEROINIT, bytes));
  if (projectCells == nullptr || referenceCells == nullptr) {
    std::fprintf(stderr, "sieve_bench: no memory for the work arrays\n");
    return 1;
  }
  if (ReferencePassAt<0>(referenceCells) != kPrimeCount) {
    std::fprintf(stderr, "sieve_bench: the reference counted other than %d primes\n",
                 static_cast<int>(kPrimeCount));
    return 1;
  }
  for (const Kernel& row : paths) {
    ChooseSievePath(row.path);
    if (SievePass(projectCells) != kPrimeCount ||
        std::memcmp(projectCells, referenceCells, bytes) != 0) {
      std::fprintf(stderr, "sieve_bench: the %s path and the reference disagree\n",
                   SievePathName(row.path));
      return 1;
    }
  }
  if (alone != nullptr) {
    ChooseSievePath(path);
    return RunAlone(std::strcmp(alone, "project") == 0, projectCells, alonePasses);
  }

  std::printf("sieve_bench: %d passes per round over cells 0..%d, %d rounds after a warm-up\n",
              static_cast<int>(kLongRound), static_cast<int>(kHighestIndex),
              static_cast<int>(rounds));
  std::printf("compiler:    %s (%s)\n", SIEVE_BENCH_COMPILER, __VERSION__);
  std::printf("flags:       %s\n", SIEVE_BENCH_FLAGS);
  std::printf("target:      %s\n", TargetName());
  std::printf("paths:      ");
  for (const Kernel& row : paths) std::printf(" %s", SievePathName(row.path));
  std::printf(" (widest this machine runs: %s)\n", SievePathName(SupportedSievePath()));
  std::fflush(stdout);

  RunRounds(paths, reference, projectCells, referenceCells, 0, 1, false);  // warm-up
  const int referenceOffset = FastestReferenceOffset(referenceCells);
  RunRounds(paths, reference, projectCells, referenceCells, referenceOffset, rounds, true);

  std::printf("\n%-10s %10s %22s %9s %10s %12s\n", "kernel", "median ms", "spread ms (min .. max)",
              "us/pass", "ns/mark", "ratio");
  bool scaled = true;
  for (const Kernel& row : paths) {
    PrintKernel(SievePathName(row.path), row.long_);
    std::printf(" %5.3f (%.3f .. %.3f)\n", Median(row.ratio), Smallest(row.ratio),
                Largest(row.ratio));
    scaled = scaled && std::fabs(Median(row.scale) - 5.0) < kScaleTolerance;
  }
  PrintKernel("reference", reference.long_);
  std::printf("\n");
  scaled = scaled && std::fabs(Median(reference.scale) - 5.0) < kScaleTolerance;
  std::printf("ratio: median over %d rounds of the path's time / the reference's in the round\n",
              static_cast<int>(rounds));

  // 50,000 passes must take about five times as long as 10,000.
  std::printf("time of %d / %d passes, median:", static_cast<int>(kLongRound),
              static_cast<int>(kShortRound));
  for (const Kernel& row : paths)
    std::printf(" %s %.2f,", SievePathName(row.path), Median(row.scale));
  std::printf(" reference %.2f (%s)\n", Median(reference.scale),
              scaled ? "about 5: ok" : "NOT about 5: work was left out?");

  GlobalFree(projectCells);
  GlobalFree(referenceCells);
  return scaled ? 0 : 1;
}
