#include "app/sieve_benchmark.h"

#include "app/failure.h"
#include "clock/time_of_day.h"
#include "console/number_text.h"
#include "console/screen_writer.h"
#include "keyboard/line_input.h"
#include "platform/win32.h"

namespace {

constexpr Extended kMillisecondsPerSecond = ValueOf({0xFA00000000000000, 0x4008});  // 1000
constexpr Extended kSecondsPerDay = ValueOf({0xA8C0000000000000, 0x400F});          // 86400

// The fixed texts; PrintText takes a mutable pointer but never writes.
char kIterationsText[] = "iterations";
char kPrimesInText[] = "primes in";
char kMillisecondsText[] = "ms.";

constexpr Text FixedText(char* bytes, std::int32_t length) { return Text{bytes, length}; }

// A clock reading stored as a 64-bit double: rounded to nearest, as a store
// of the x87's register to memory would round it.
double StoreReading(Extended reading) { return ToDouble(reading); }

}  // namespace

Extended ElapsedMilliseconds(double t1, double t2) {
  Extended seconds = FromDouble(t2) - FromDouble(t1);
  // The clock starts again from 0 at midnight; a benchmark time is never negative.
  if (t2 < t1) seconds += kSecondsPerDay;
  return RoundDown(seconds * kMillisecondsPerSecond);
}

std::int32_t RunSieveBenchmark() {
  auto* cells = static_cast<std::int32_t*>(
      GlobalAlloc(GMEM_ZEROINIT, static_cast<SIZE_T>(kCellCount) * sizeof(std::int32_t)));
  if (cells == nullptr) {
    // No result can be measured without the array: end at once, touching nothing.
    ExitProcess(kFatalExitCode);
  }

  PrintNumber(FromInt32(kPassCount));
  PrintText(FixedText(kIterationsText, 10));
  EndLine();

  // The path and the segment length are chosen here, so that the clock
  // readings enclose the passes alone and not the processor's feature and
  // cache queries of the first pass.
  ChosenSievePath();
  const double t1 = StoreReading(TimeOfDay());
  std::int32_t primeCount = 0;
  for (std::int32_t pass = 0; pass < kPassCount; ++pass) primeCount = SievePass(cells);
  const double t2 = StoreReading(TimeOfDay());

  PrintNumber(FromInt32(primeCount));
  PrintText(FixedText(kPrimesInText, 9));
  PrintNumber(ElapsedMilliseconds(t1, t2));
  PrintText(FixedText(kMillisecondsText, 3));
  EndLine();

  Text typed = ReadLine();
  ReleaseText(typed);
  if (GlobalFree(cells) != nullptr) RaiseFailure(kFailureHeapRelease);
  return 0;
}
