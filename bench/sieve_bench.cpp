// sieve_bench: the program's sieve pass (SievePass) against the plain
// reference pass and the store-only floor, side by side, in the same binary
// and with the same compiler and flags as the program; `sieve_bench --help`
// tells its options, README.md (section `make bench`) its table.
//
// After a check that every path, the floor and the reference give 5133
// primes and the same cells, a calibration of a few passes each (for the
// estimate on the first line) and a warm-up round, it picks the fastest of
// the reference's four code placements (reference_pass.h) and the segment
// length at which the floor replays its stores fastest. Each round then
// times, row after row, 10,000 and then 50,000 passes (a fifth, then all of
// --passes): each path this machine runs (or the one given), each --row
// command, the floor (store_floor.h), the reference. A disturbance from
// other load on the machine lasts seconds, so the figures of one round are
// compared with each other: each row's ratio to the reference and to the
// floor is taken per round, and the table gives their medians. That 50,000
// passes take about five times as long as 10,000 is the check that no pass
// was left out.
//
// With --alone it runs PASSES passes of one kernel (the widest path, or the
// one given, or the reference) and nothing else (after the same check and
// 1,000 passes of warm-up), and prints their time on one line: for a counter
// of the whole process such as `perf stat -e cycles`, and for a --row of
// another build of this program (such as its WebAssembly build under node),
// which runs the same way in each round and reports that line.
//
// Plain C++ with std::chrono; it builds for Linux, with MinGW-w64 for
// Windows, and with emscripten for WebAssembly (there, for its --alone).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#define popen _popen
#define pclose _pclose
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "bench_report.h"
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
constexpr std::int32_t kMarkingStores = 124821;     // per pass
constexpr std::int32_t kLongRound = 50000;          // passes, as the program runs, unless told
constexpr std::int32_t kShortFraction = 5;          // a short run: a fifth, for the check
constexpr std::int32_t kTrialFraction = 16;         // a placement trial's passes: a sixteenth
constexpr std::int32_t kPlacementTrials = 3;        // per placement
constexpr std::int32_t kCalibrationFraction = 100;  // the estimate's passes: a hundredth,
constexpr std::int32_t kCalibrationLeast = 16;      // and at least this many
constexpr std::int32_t kDefaultRounds = 5;
constexpr std::int32_t kAloneWarmUpPasses = 1000;
// The check that no pass was left out: a row's fastest long run over its
// fastest short run (of the rounds, so that load, which only ever adds
// time, falls out) is 5 within this much; a row outside it is timed again
// up to kCheckRetimes times before the check says so.
// A short run under kCheckLeastMilliseconds is too short for it: what a
// call costs beside its passes (a cold cache, a clock tick) is then a part
// of its time that the check would read as passes left out.
constexpr double kScaleTolerance = 0.25;
constexpr std::int32_t kCheckRetimes = 3;
constexpr double kCheckLeastMilliseconds = 10.0;

// The line that --alone prints, and a --row command must print.
constexpr const char* kAloneFormat = "sieve_bench alone: %s %d passes %.3f ms\n";
constexpr const char* kAloneScan = "sieve_bench alone: %63s %d passes %lf ms";

// Tells the compiler that the cells may be read and changed here, so that no
// pass can be left out, merged with the next or moved out of the timing.
inline void Barrier(std::int32_t* cells) { asm volatile("" : : "r"(cells) : "memory"); }

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Milliseconds for `passes` passes; every pass's count goes into `countSum`.
template <std::int32_t (*Pass)(std::int32_t*)>
double TimePasses(std::int32_t* cells, std::int32_t passes, std::int64_t& countSum) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    countSum += Pass(cells);
    Barrier(cells);
  }
  return MillisecondsSince(start);
}

[[noreturn]] void Fail(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "\nsieve_bench: %s\n", text.c_str());
  std::exit(1);
}

// Times `passes` passes of one kernel, and checks that every pass counted
// the primes.
template <std::int32_t (*Pass)(std::int32_t*)>
double TimeCheckedPasses(std::int32_t* cells, std::int32_t passes) {
  std::int64_t countSum = 0;
  const double milliseconds = TimePasses<Pass>(cells, passes, countSum);
  if (countSum != std::int64_t{kPrimeCount} * passes) {
    Fail("a pass counted other than " + std::to_string(kPrimeCount) + " primes");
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

// ---- Rows given as commands ---------------------------------------------------

// Runs `command PASSES` through the shell, which must print the --alone
// line; returns the milliseconds it reports (its own timing of the passes
// alone, without its start-up) and the whole call's in `wallMilliseconds`.
double RunCommand(const std::string& command, std::int32_t passes, double& wallMilliseconds) {
  const std::string line = command + " " + std::to_string(passes);
  const auto start = std::chrono::steady_clock::now();
  std::FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) Fail("cannot run `" + line + "`");
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  wallMilliseconds = MillisecondsSince(start);
  char name[64] = {};
  int reported = 0;
  double milliseconds = 0;
  const std::size_t at = output.find("sieve_bench alone: ");
  if (status != 0 || at == std::string::npos ||
      std::sscanf(output.c_str() + at, kAloneScan, name, &reported, &milliseconds) != 3 ||
      reported != passes || !(milliseconds > 0)) {
    Fail("`" + line + "` did not report its passes (exit status " + std::to_string(status) +
         "); it printed:\n" + output);
  }
  return milliseconds;
}

// ---- The run ----------------------------------------------------------------

// A row of the run: what it times, beside its figures (BenchRow).
struct Kernel {
  BenchRow row;
  const SievePath* path;        // for a path of the program
  std::string command;          // for a command's row
  double estimateMilliseconds;  // a short and a long run of it, from the calibration
  double measuredMilliseconds;  // a short and a long run of it in the last round (0: none yet)
  double shortFastest;          // ms, the fastest of its short runs (0: none yet)
  double longFastest;           // ms, the fastest of its long runs (0: none yet)
};

// The run: what was asked, and the work arrays (from the same heap as the
// program's); the paths and the floor share one, the reference has its own.
struct Bench {
  std::int32_t rounds;           // timed rounds, after one of warm-up
  std::int32_t longPasses;       // passes of a kernel in a round (after a fifth of them)
  std::int32_t segmentCells;     // of the paths (the floor takes its fastest)
  int referenceOffset;           // the reference's code placement
  std::int32_t* projectCells;    // for the paths and the floor
  std::int32_t* referenceCells;  // for the reference
  std::vector<Kernel> kernels;   // the paths, the commands, the floor, the reference
  bool terminal;                 // whether standard output is a terminal
  std::size_t shown;             // characters of the progress line on the terminal
};

double TimeKernel(const Bench& bench, const Kernel& kernel, std::int32_t passes) {
  switch (kernel.row.kind) {
    case BenchRowKind::kReference:
      return TimeReference(bench.referenceOffset, bench.referenceCells, passes);
    case BenchRowKind::kFloor:
      return TimeCheckedPasses<StoreFloorPass>(bench.projectCells, passes);
    case BenchRowKind::kCommand: {
      double wall = 0;
      return RunCommand(kernel.command, passes, wall);
    }
    case BenchRowKind::kPath:
      break;
  }
  ChooseSievePath(*kernel.path);
  return TimeCheckedPasses<SievePass>(bench.projectCells, passes);
}

void KeepFastest(Kernel& kernel, double shortTime, double longTime) {
  if (kernel.shortFastest == 0 || shortTime < kernel.shortFastest) kernel.shortFastest = shortTime;
  if (kernel.longFastest == 0 || longTime < kernel.longFastest) kernel.longFastest = longTime;
}

// How many times as long as a fifth of the passes all of them take: 5 when
// every pass runs.
double Scale(const Kernel& kernel) { return kernel.longFastest / kernel.shortFastest; }

bool TooShortToCheck(const Kernel& kernel) { return kernel.shortFastest < kCheckLeastMilliseconds; }

bool ScalesAboutFive(const Kernel& kernel) {
  return TooShortToCheck(kernel) || std::abs(Scale(kernel) - kShortFraction) <= kScaleTolerance;
}

// The terminal's width in columns, or 80 if it does not say.
std::size_t TerminalColumns() {
#if defined(_WIN32)
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0) {
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
#else
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  return 80;
}

// The progress line: on a terminal one line, rewritten in place (a carriage
// return, and spaces over what is left of the longer line before, which any
// console understands), cut to fit the width so that it never wraps, until
// a line that `done` ends; elsewhere a line each time `done` says so.
void ShowProgress(Bench& bench, const std::string& text, bool done) {
  if (bench.terminal) {
    // A line that stays may wrap; one to be rewritten must not.
    const std::size_t columns = TerminalColumns();
    const std::string shown = done ? text : text.substr(0, columns > 1 ? columns - 1 : 0);
    const std::size_t pad = bench.shown > shown.size() ? bench.shown - shown.size() : 0;
    std::printf("\r%s%s", shown.c_str(), std::string(pad, ' ').c_str());
    if (pad > 0) std::printf("\r%s", shown.c_str());
    bench.shown = shown.size();
    if (done) {
      std::printf("\n");
      bench.shown = 0;
    }
  } else if (done) {
    std::printf("%s\n", text.c_str());
  }
  std::fflush(stdout);
}

// A row's time in a round, short and long run together: as measured in the
// last round, or as calibrated before any.
double RoundMilliseconds(const Kernel& kernel) {
  return kernel.measuredMilliseconds > 0 ? kernel.measuredMilliseconds
                                         : kernel.estimateMilliseconds;
}

// The estimate of what is left: the rows from `nextKernel` on in this round,
// `roundsAfter` whole rounds more, and the placement trials if they are
// still to come (`trials`).
double RemainingMilliseconds(const Bench& bench, std::size_t nextKernel, std::int32_t roundsAfter,
                             bool trials) {
  double thisRound = 0;
  double perRound = 0;
  double referencePerPass = 0;
  for (std::size_t k = 0; k < bench.kernels.size(); ++k) {
    const Kernel& kernel = bench.kernels[k];
    perRound += RoundMilliseconds(kernel);
    if (k >= nextKernel) thisRound += RoundMilliseconds(kernel);
    if (kernel.row.kind == BenchRowKind::kReference) {
      referencePerPass = RoundMilliseconds(kernel) / (bench.longPasses * 1.2);
    }
  }
  const double trialPasses = 4.0 * kPlacementTrials * (bench.longPasses / kTrialFraction);
  // The floor's trials, at a pass of the floor's time each.
  const double floorTrials = static_cast<double>(std::size(kSieveSegmentLengths)) *
                             kPlacementTrials * (bench.longPasses / kTrialFraction);
  const double floorPerPass =
      RoundMilliseconds(bench.kernels[bench.kernels.size() - 2]) / (bench.longPasses * 1.2);
  return thisRound + roundsAfter * perRound +
         (trials ? trialPasses * referencePerPass + floorTrials * floorPerPass : 0);
}

// Times a few passes of every row: the estimate of a round's time. A
// command's row is run once here, so that one that fails stops the run
// before the rounds.
void Calibrate(Bench& bench) {
  const std::int32_t passes = std::max(bench.longPasses / kCalibrationFraction, kCalibrationLeast);
  const double roundPasses = bench.longPasses * (1.0 + 1.0 / kShortFraction);
  for (Kernel& kernel : bench.kernels) {
    if (kernel.row.kind == BenchRowKind::kCommand) {
      double wall = 0;
      const double milliseconds = RunCommand(kernel.command, passes, wall);
      // Each of its two runs a round: its start-up, check and warm-up (all
      // that the call took beside the passes it reports), and its passes.
      kernel.estimateMilliseconds = 2 * (wall - milliseconds) + milliseconds / passes * roundPasses;
    } else {
      // The second of two runs: the first pays for what is cold (the code,
      // the caches, a processor still at a low clock), which a round's
      // runs do not.
      TimeKernel(bench, kernel, passes);
      kernel.estimateMilliseconds = TimeKernel(bench, kernel, passes) / passes * roundPasses;
    }
  }
}

// The fastest of kPlacementTrials runs of `time` (which gives milliseconds).
template <typename Time>
double FastestTrial(Time time) {
  double best = time();
  for (int trial = 1; trial < kPlacementTrials; ++trial) best = std::min(best, time());
  return best;
}

// The placement at which the reference runs fastest: the best of three
// short runs at each, printed.
int FastestReferenceOffset(Bench& bench) {
  const std::int32_t trialPasses = bench.longPasses / kTrialFraction;
  ShowProgress(bench, "choosing the reference's code placement ...", false);
  int fastest = 0;
  double fastestMilliseconds = 0;
  std::string times;
  for (int offset : kReferenceOffsets) {
    const double best =
        FastestTrial([&] { return TimeReference(offset, bench.referenceCells, trialPasses); });
    char figure[48];
    std::snprintf(figure, sizeof figure, "%s%.2f us at %d", times.empty() ? "" : ", ",
                  best * 1000.0 / trialPasses, offset);
    times += figure;
    if (offset == kReferenceOffsets[0] || best < fastestMilliseconds) {
      fastest = offset;
      fastestMilliseconds = best;
    }
  }
  // Which of the loop's starts, in bytes past the start of an instruction-
  // cache line, ran a pass fastest; the reference row is timed at that one.
  ShowProgress(bench,
               "reference: its loop " + std::to_string(fastest) +
                   " bytes into an instruction-cache line, the fastest start of four (a pass: " +
                   times + " bytes)",
               true);
  return fastest;
}

// The segment length at which the floor replays the pass's stores fastest:
// the best of three short runs at each, printed. The stores are the same at
// every length, only their order differs, so what no path can go below is
// the fastest of these; the path's own length can be slower, when the list
// that the floor replays and the segment together do not fit the level-1
// cache while the path's own smaller records do.
void FastestFloorSegment(Bench& bench) {
  const std::int32_t trialPasses = bench.longPasses / kTrialFraction;
  ShowProgress(bench, "choosing the floor's segment length ...", false);
  std::int32_t fastest = kSieveSegmentLengths[0];
  double fastestMilliseconds = 0;
  std::string times;
  for (std::int32_t cells : kSieveSegmentLengths) {
    PrepareStoreFloor(bench.projectCells, cells);
    const double best = FastestTrial(
        [&] { return TimeCheckedPasses<StoreFloorPass>(bench.projectCells, trialPasses); });
    char figure[48];
    std::snprintf(figure, sizeof figure, "%s%.2f us at %d", times.empty() ? "" : ", ",
                  best * 1000.0 / trialPasses, static_cast<int>(cells));
    times += figure;
    if (cells == kSieveSegmentLengths[0] || best < fastestMilliseconds) {
      fastest = cells;
      fastestMilliseconds = best;
    }
  }
  PrepareStoreFloor(bench.projectCells, fastest);
  ShowProgress(bench,
               "floor: the stores replayed in segments of " + std::to_string(fastest) +
                   " cells, the fastest of " + std::to_string(std::size(kSieveSegmentLengths)) +
                   " lengths (a pass: " + times + " cells)",
               true);
}

// `rounds` rounds, with a progress line: on a terminal the time left, the
// rows done in this round with their times and then the row that runs, in
// place, and at the end how long the rounds took; elsewhere a line per
// round with its times.
void RunRounds(Bench& bench, std::int32_t rounds, bool warmUp) {
  const std::size_t floorAt = bench.kernels.size() - 2;
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t round = 0; round < rounds; ++round) {
    const std::string title =
        warmUp ? std::string("warm-up round")
               : "round " + std::to_string(round + 1) + " of " + std::to_string(rounds);
    std::string times;
    for (std::size_t k = 0; k < bench.kernels.size(); ++k) {
      Kernel& kernel = bench.kernels[k];
      const double left =
          RemainingMilliseconds(bench, k, warmUp ? bench.rounds : rounds - round - 1, warmUp);
      ShowProgress(bench,
                   title + ", about " + FormatDuration(left / 1000.0) + " left: " + times +
                       (times.empty() ? "" : ", ") + kernel.row.name + " running",
                   false);
      const auto kernelStart = std::chrono::steady_clock::now();
      const double shortTime = TimeKernel(bench, kernel, bench.longPasses / kShortFraction);
      const double longTime = TimeKernel(bench, kernel, bench.longPasses);
      kernel.measuredMilliseconds = MillisecondsSince(kernelStart);
      kernel.row.milliseconds.push_back(longTime);
      KeepFastest(kernel, shortTime, longTime);
      char figure[64];
      std::snprintf(figure, sizeof figure, "%s%s %.1f ms", times.empty() ? "" : ", ",
                    kernel.row.name.c_str(), longTime);
      times += figure;
    }
    const double reference = bench.kernels.back().row.milliseconds.back();
    const double floor = bench.kernels[floorAt].row.milliseconds.back();
    for (Kernel& kernel : bench.kernels) {
      kernel.row.ratio.push_back(kernel.row.milliseconds.back() / reference);
      kernel.row.floorRatio.push_back(kernel.row.milliseconds.back() / floor);
    }
    if (!bench.terminal) ShowProgress(bench, title + ": " + times, true);
  }
  if (bench.terminal && !warmUp) {
    ShowProgress(
        bench,
        std::to_string(rounds) + " rounds in " + FormatDuration(MillisecondsSince(start) / 1000.0),
        true);
  }
  if (!warmUp) return;
  for (Kernel& kernel : bench.kernels) {
    kernel.row.milliseconds.clear();
    kernel.row.ratio.clear();
    kernel.row.floorRatio.clear();
    kernel.shortFastest = 0;
    kernel.longFastest = 0;
  }
}

// A row whose fastest runs do not scale by 5 is timed again, a short and a
// long run at a time, before the check calls it a fault: a burst of other
// load can slow every short run of one row, but not every one of its runs
// again, while a pass that is really left out stays out.
void RetimeUnscaledRows(Bench& bench) {
  for (Kernel& kernel : bench.kernels) {
    for (std::int32_t retime = 0; retime < kCheckRetimes && !ScalesAboutFive(kernel); ++retime) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "check: %s's runs scaled by %.2f, not about 5; timing it again",
                    kernel.row.name.c_str(), Scale(kernel));
      ShowProgress(bench, line, true);
      const double shortTime = TimeKernel(bench, kernel, bench.longPasses / kShortFraction);
      const double longTime = TimeKernel(bench, kernel, bench.longPasses);
      KeepFastest(kernel, shortTime, longTime);
    }
  }
}

// ---- Arguments --------------------------------------------------------------

// A row given as a command (--row).
struct CommandRow {
  const char* name;
  const char* command;
};

// What the command line asks for.
struct BenchOptions {
  std::int32_t rounds;        // timed rounds
  std::int32_t longPasses;    // passes of a kernel in a round
  const char* alone;          // "project" or "reference" with --alone, else null
  std::int32_t alonePasses;   // passes of the kernel run alone
  bool pathGiven;             // whether --path named the one path to time
  const SievePath* path;      // the path given, or the program's choice
  std::int32_t segmentCells;  // the segment length given, or the program's choice
  bool help;                  // --help
  std::vector<CommandRow> commands;
};

bool ParsePath(const char* text, const SievePath*& path) {
  const SievePath* found = FindSievePath(text);
  if (found != nullptr) path = found;
  return found != nullptr;
}

// The names of the paths, "plain, sse2 and avx2": every one this build has
// (`running` false) or those this machine runs.
std::string PathNames(bool running) {
  std::vector<const char*> names;
  for (const SievePath& path : SievePaths()) {
    if (!running || SievePathRuns(path)) names.push_back(path.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// A whole decimal number from 1 to 2^31 - 1 in `value`; false for any other
// text ("", "12x", "-3", "99999999999").
bool ParseCount(const char* text, std::int32_t& value) {
  if (*text < '0' || *text > '9') return false;
  std::int64_t number = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + (*c - '0');
    if (number > INT32_MAX) return false;
  }
  if (number == 0) return false;
  value = static_cast<std::int32_t>(number);
  return true;
}

bool ParseSegment(const char* text, std::int32_t& segmentCells) {
  std::int32_t cells = 0;
  if (!ParseCount(text, cells)) return false;
  for (std::int32_t candidate : kSieveSegmentLengths) {
    if (cells == candidate) {
      segmentCells = candidate;
      return true;
    }
  }
  return false;
}

// Why a row's name is refused, or "" for a name that may be used: letters,
// digits, '-' and '_', at most 20, and none of the native rows' names.
std::string RowNameFault(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > 20) return "a row's name has 1 to 20 characters";
  if (std::strcmp(name, "floor") == 0 || std::strcmp(name, "reference") == 0 ||
      FindSievePath(name) != nullptr) {
    return "a row of that name is the benchmark's own";
  }
  for (std::size_t i = 0; i < length; ++i) {
    const char c = name[i];
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (!fits) return "a row's name has only letters, digits, - and _";
  }
  return "";
}

// What is wrong with the command line, naming the argument and why, or ""
// when it fits the usage.
std::string ParseArguments(int argc, char** argv, BenchOptions& options) {
  options = {
      kDefaultRounds, kLongRound, nullptr, 0, false, &ChosenSievePath(), ChosenSieveSegmentCells(),
      false,          {}};
  for (int arg = 1; arg < argc; ++arg) {
    const std::string option = argv[arg];
    // How many values the option takes, and whether they are there.
    const int values = option == "--row" || option == "--alone" ? 2
                       : option == "--path" || option == "--segment" || option == "--passes" ||
                               option == "--rounds"
                           ? 1
                           : 0;
    if (arg + values >= argc) {
      return option + ": " + (values == 2 ? "two values" : "a value") + " must follow it";
    }
    const char* value = values > 0 ? argv[arg + 1] : "";
    const std::string given = option + " " + value;
    arg += values;
    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--path") {
      if (!ParsePath(value, options.path)) {
        return given + ": no such path; this build's paths are " + PathNames(false) +
               ", of which this machine runs " + PathNames(true);
      }
      options.pathGiven = true;
    } else if (option == "--segment") {
      if (!ParseSegment(value, options.segmentCells)) {
        return given + ": segments are of 4096, 6144 or 8192 cells";
      }
    } else if (option == "--passes") {
      if (!ParseCount(value, options.longPasses) || options.longPasses % kTrialFraction != 0) {
        return given + ": the passes are a multiple of 16 (16, 32, ... 50000, ...)";
      }
    } else if (option == "--rounds") {
      if (!ParseCount(value, options.rounds) || options.rounds < kDefaultRounds) {
        return given + ": at least 5 rounds, for a median that one bad round cannot move";
      }
    } else if (option == "--row") {
      const CommandRow row = {value, argv[arg]};
      const std::string fault = RowNameFault(row.name);
      if (!fault.empty()) return given + ": " + fault;
      if (row.command[0] == '\0') return given + " '': the command is empty";
      for (const CommandRow& other : options.commands) {
        if (std::strcmp(other.name, row.name) == 0) return given + ": a second row of that name";
      }
      options.commands.push_back(row);
    } else if (option == "--alone") {
      options.alone = value;
      if (std::strcmp(value, "project") != 0 && std::strcmp(value, "reference") != 0) {
        return given + ": --alone runs the project's path or the reference";
      }
      if (!ParseCount(argv[arg], options.alonePasses)) {
        return given + " " + argv[arg] + ": the passes are a whole number, at least 1";
      }
    } else {
      return option + ": no such option";
    }
  }
  if (options.alone != nullptr && !options.commands.empty()) {
    return "--alone runs one kernel and nothing else: no --row beside it";
  }
  return "";
}

constexpr const char* kUsage =
    "usage: sieve_bench [--path P] [--segment CELLS] [--rounds N] [--passes M]\n"
    "                   [--row NAME COMMAND]...\n"
    "       sieve_bench [--path P] [--segment CELLS] --alone project|reference PASSES\n"
    "       sieve_bench --help\n";

constexpr const char* kHelp =
    "\n"
    "Times the program's sieve pass on each path this machine runs against the store-only\n"
    "floor and the reference (the plain loop), in rounds, each row's ratios taken within\n"
    "each round; then prints a table of medians. `make bench ARGS='...'` passes options.\n"
    "\n"
    "  --path P           time only the path P: @PATHS@ (this build's paths)\n"
    "                     (every path this machine runs unless told; the program takes\n"
    "                     the widest)\n"
    "  --segment CELLS    segments of 4096, 6144 or 8192 cells (the program's choice for\n"
    "                     this machine's level-1 data cache unless told)\n"
    "  --rounds N         N timed rounds after a warm-up, N >= 5 (5 unless told)\n"
    "  --passes M         M passes per row and round, after M / 5 of them (50000 unless told,\n"
    "                     as the program runs; a multiple of 16: a smoke run takes few)\n"
    "  --row NAME COMMAND a row more, timed by another program in each round between the\n"
    "                     paths and the floor: COMMAND, run through the shell with a count of\n"
    "                     passes appended, must print the line that --alone prints (e.g.\n"
    "                     another build of sieve_bench with --alone project). NAME: letters,\n"
    "                     digits, - and _. May be given more than once.\n"
    "  --alone project|reference PASSES\n"
    "                     run PASSES passes of the path (or of the reference) and nothing\n"
    "                     else, after a check and 1000 passes of warm-up, and print their\n"
    "                     time: \"sieve_bench alone: NAME PASSES passes MS ms\"\n"
    "\n"
    "Exit status: 0 when every row's passes took about 5 times as long as its fifth of them\n"
    "(no pass was left out), 1 when not or a check or a --row failed, 2 for a wrong command\n"
    "line or a path this machine does not run.\n";

// The help, its list of paths from the path table: "plain, sse2 or avx2".
std::string HelpText() {
  std::string names;
  const std::span<const SievePath> paths = SievePaths();
  for (std::size_t k = 0; k < paths.size(); ++k) {
    names += k == 0 ? "" : (k + 1 == paths.size() ? " or " : ", ");
    names += paths[k].name;
  }
  std::string help = kHelp;
  const std::string placeholder = "@PATHS@";
  help.replace(help.find(placeholder), placeholder.size(), names);
  return help;
}

// --alone: PASSES passes of one kernel, and their time on one line.
int RunAlone(bool project, std::int32_t* cells, std::int32_t passes) {
  std::int64_t countSum = 0;
  double milliseconds = 0;
  for (std::int32_t round = 0; round < 2; ++round) {
    const std::int32_t n = round == 0 ? kAloneWarmUpPasses : passes;
    if (project) {
      milliseconds = TimePasses<SievePass>(cells, n, countSum);
    } else {
      milliseconds = TimePasses<ReferencePassAt<0>>(cells, n, countSum);
    }
  }
  if (countSum != std::int64_t{kPrimeCount} * (kAloneWarmUpPasses + passes)) return 1;
  std::printf(kAloneFormat, project ? ChosenSievePath().name : "reference",
              static_cast<int>(passes), milliseconds);
  return 0;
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
    const BenchRowKind kind = kernel.row.kind;
    if (kind == BenchRowKind::kReference || kind == BenchRowKind::kCommand) continue;
    ChooseSievePath(*kernel.path);
    const std::int32_t count = kind == BenchRowKind::kFloor ? StoreFloorPass(bench.projectCells)
                                                            : SievePass(bench.projectCells);
    if (count != kPrimeCount || std::memcmp(bench.projectCells, bench.referenceCells, bytes) != 0) {
      std::fprintf(stderr, "sieve_bench: the %s and the reference disagree\n",
                   kernel.row.name.c_str());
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

// The first line (what runs, and for about how long), then the build and
// the machine.
void PrintHeader(const Bench& bench) {
  std::string names;
  for (std::size_t k = 0; k < bench.kernels.size(); ++k) {
    names += k == 0 ? "" : ", ";
    names += bench.kernels[k].row.name;
  }
  std::printf("sieve_bench: %s; %d rounds of %d passes: about %s\n", names.c_str(),
              static_cast<int>(bench.rounds), static_cast<int>(bench.longPasses),
              FormatDuration(RemainingMilliseconds(bench, 0, bench.rounds, true) / 1000.0).c_str());
  std::printf("compiler:    %s (%s)\n", SIEVE_BENCH_COMPILER, __VERSION__);
  std::printf("flags:       %s\n", SIEVE_BENCH_FLAGS);
  std::printf("target:      %s\n", TargetName());
  std::printf("choice:      %s path, segments of %d cells, for a level-1 data cache of %d KB%s\n",
              SupportedSievePath().name, static_cast<int>(SupportedSieveSegmentCells()),
              static_cast<int>(Level1DataCacheBytes() / 1024),
              Level1DataCacheBytes() == 0 ? " (none reported)" : "");
  std::printf("segments:    %d cells on every path here\n", static_cast<int>(bench.segmentCells));
  std::fflush(stdout);
}

// The table, its warnings and its legend, and whether every kernel's long
// run took about five times as long as its short one.
bool PrintReport(const Bench& bench) {
  std::vector<BenchRow> rows;
  bool scaled = true;
  for (const Kernel& kernel : bench.kernels) {
    rows.push_back(kernel.row);
    scaled = scaled && ScalesAboutFive(kernel);
  }
  std::printf("\n%s", FormatTable(rows, bench.longPasses, kMarkingStores).c_str());
  const std::string warnings = SpreadWarnings(rows);
  if (!warnings.empty()) std::printf("\n%s", warnings.c_str());
  std::printf(
      "\nmedian: of a row's times for %d passes over the %d rounds; spread: slowest\n"
      "- fastest of them; per pass, per mark: the median over a pass and over its\n"
      "%d marking stores; to reference, to floor: the row's time over theirs in\n"
      "the same round, median and range over the rounds (below 1: faster). The\n"
      "floor is what no path's median can go below; in a single round, other load\n"
      "that slowed the floor's run can put a range's low end under 1.\n\n",
      static_cast<int>(bench.longPasses), static_cast<int>(bench.rounds),
      static_cast<int>(kMarkingStores));
  std::printf("%s", FormatLegend(rows).c_str());
  std::printf("\ncheck: the fastest run of %d passes over the fastest of %d:\n      ",
              static_cast<int>(bench.longPasses),
              static_cast<int>(bench.longPasses / kShortFraction));
  bool tooShort = false;
  for (std::size_t k = 0; k < bench.kernels.size(); ++k) {
    const Kernel& kernel = bench.kernels[k];
    std::printf("%s %s %.2f%s", k == 0 ? "" : ",", kernel.row.name.c_str(), Scale(kernel),
                TooShortToCheck(kernel) ? " (too short)" : "");
    tooShort = tooShort || TooShortToCheck(kernel);
  }
  std::printf("\n       %s\n",
              scaled ? "5 +- 0.25 on every row checked: no pass was left out"
                     : "NOT 5 +- 0.25 on every row checked, nor when timed again: was work\n"
                       "       left out?");
  if (tooShort) {
    std::printf(
        "       (too short: a short run under %.0f ms, unchecked; more --passes check it)\n",
        kCheckLeastMilliseconds);
  }
  return scaled;
}

// Text broken into lines of at most kLegendColumns characters, at blanks, as
// the legend's other rows are.
constexpr std::size_t kLegendColumns = 68;
std::string WrapLegend(const std::string& text) {
  std::string wrapped;
  std::size_t lineStart = 0;
  std::size_t lastBlank = std::string::npos;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == ' ') lastBlank = wrapped.size();
    wrapped += text[k];
    if (wrapped.size() - lineStart > kLegendColumns && lastBlank != std::string::npos &&
        lastBlank > lineStart) {
      wrapped[lastBlank] = '\n';
      lineStart = lastBlank + 1;
      lastBlank = std::string::npos;
    }
  }
  return wrapped;
}

// What each row is, for the legend: from its row of the path table.
std::string PathLegend(const SievePath& path) {
  if (path.width == 1) {
    return WrapLegend(std::string("the program's plain path, ") + path.family +
                      ": what a processor without a vector path runs (segmented like the "
                      "others; not the reference)");
  }
  const std::string width = path.width == 0
                                ? std::string("as many cells a vector as its length holds")
                                : std::to_string(path.width) + " cells a vector";
  return WrapLegend(std::string("the program's path with ") + path.family + ", " + width + " (" +
                    path.needs + ")");
}

}  // namespace

int main(int argc, char** argv) {
  BenchOptions options{};
  const std::string fault = ParseArguments(argc, argv, options);
  if (!fault.empty()) {
    std::fprintf(stderr, "sieve_bench: %s\n%s(sieve_bench --help tells more)\n", fault.c_str(),
                 kUsage);
    return 2;
  }
  if (options.help) {
    std::printf("%s%s", kUsage, HelpText().c_str());
    return 0;
  }
  if (!SievePathRuns(*options.path)) {
    std::fprintf(stderr, "sieve_bench: this processor and system do not run the %s path\n",
                 options.path->name);
    return 2;
  }
  ChooseSieveSegmentCells(options.segmentCells);
  const SIZE_T bytes = static_cast<SIZE_T>(kCellCount) * sizeof(std::int32_t);
#if defined(_WIN32)
  const bool terminal = _isatty(_fileno(stdout)) != 0;
#else
  const bool terminal = isatty(fileno(stdout)) != 0;
#endif
  Bench bench{options.rounds,
              options.longPasses,
              options.segmentCells,
              0,
              static_cast<std::int32_t*>(GlobalAlloc(GMEM_ZEROINIT, bytes)),
              static_cast<std::int32_t*>(GlobalAlloc(GMEM_ZEROINIT, bytes)),
              {},
              terminal,
              0};
  if (bench.projectCells == nullptr || bench.referenceCells == nullptr) {
    std::fprintf(stderr, "sieve_bench: no memory for the work arrays\n");
    return 1;
  }
  // The rows: the path given, or every one this machine runs; the commands;
  // the floor; the reference. The mark goes to the program's own run: its
  // path at its segment length (with another --segment no row is that).
  const SievePath* chosen = &SupportedSievePath();
  const bool programSegments = options.segmentCells == SupportedSieveSegmentCells();
  for (const SievePath& path : SievePaths()) {
    if (options.pathGiven ? &path == options.path : SievePathRuns(path)) {
      bench.kernels.push_back({{path.name,
                                BenchRowKind::kPath,
                                &path == chosen && programSegments,
                                PathLegend(path),
                                {},
                                {},
                                {}},
                               &path,
                               {},
                               0,
                               0,
                               0,
                               0});
    }
  }
  for (const CommandRow& row : options.commands) {
    bench.kernels.push_back({{row.name,
                              BenchRowKind::kCommand,
                              false,
                              std::string("run by `") + row.command + " PASSES`",
                              {},
                              {},
                              {}},
                             nullptr,
                             row.command,
                             0,
                             0,
                             0,
                             0});
  }
  bench.kernels.push_back({{"floor",
                            BenchRowKind::kFloor,
                            false,
                            "not a path: the stores of the program's pass alone (its clears\n"
                            "and marks replayed from a list, no tests, in segments of the\n"
                            "length that replays them fastest): what no path can go below",
                            {},
                            {},
                            {}},
                           nullptr,
                           {},
                           0,
                           0,
                           0,
                           0});
  bench.kernels.push_back({{"reference",
                            BenchRowKind::kReference,
                            false,
                            "not the program's: the plain loop, written as plainly as it is\n"
                            "said (bench/reference_pass.cpp), at its fastest code placement;\n"
                            "what \"to reference\" divides by",
                            {},
                            {},
                            {}},
                           nullptr,
                           {},
                           0,
                           0,
                           0,
                           0});
  if (!KernelsAgree(bench)) return 1;
  if (options.alone != nullptr) {
    ChooseSievePath(*options.path);
    return RunAlone(std::strcmp(options.alone, "project") == 0, bench.projectCells,
                    options.alonePasses);
  }

  Calibrate(bench);
  PrintHeader(bench);
  RunRounds(bench, 1, true);
  bench.referenceOffset = FastestReferenceOffset(bench);
  FastestFloorSegment(bench);
  RunRounds(bench, bench.rounds, false);
  RetimeUnscaledRows(bench);
  const bool scaled = PrintReport(bench);
  GlobalFree(bench.projectCells);
  GlobalFree(bench.referenceCells);
  return scaled ? 0 : 1;
}
