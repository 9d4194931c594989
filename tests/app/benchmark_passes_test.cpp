// The benchmark routine times exactly its 50,000 passes: nothing more and
// nothing less between the two clock readings, and the choice of path made
// before the first. A program of its own, in which the pass (SievePass,
// ChosenSievePath) and the clock (GetLocalTime) are stand-ins that keep a
// log, linked ahead of the core and the platform library as the memory
// console is (tests/support), so that the routine is the program's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/console_setup.h"
#include "app/sieve_benchmark.h"
#include "clock/fpu.h"
#include "console/screen_writer.h"
#include "platform/win32.h"
#include "sieve/sieve_pass.h"
#include "support/key_records.h"
#include "support/memory_console.h"

namespace {

constexpr std::int32_t kMostReadings = 4;

// What the stand-ins saw.
struct PassLog {
  std::int64_t passes;                          // calls of SievePass so far
  bool chosen;                                  // whether ChosenSievePath was called
  std::int32_t readings;                        // calls of GetLocalTime
  std::int64_t passesAtReading[kMostReadings];  // passes made before each reading
  bool chosenAtReading[kMostReadings];          // whether the path was chosen by then
};
PassLog passLog;

}  // namespace

std::int32_t SievePass(std::int32_t* /*cells*/) {
  ++passLog.passes;
  return 5133;
}

const SievePath& ChosenSievePath() {
  static const SievePath kStandIn = {"stand-in", "none", 1, "none", nullptr, nullptr};
  passLog.chosen = true;
  return kStandIn;
}

// 10:00:00 plus one millisecond per pass made: the printed time is then the
// number of passes between the readings.
void WINAPI GetLocalTime(SYSTEMTIME* lpSystemTime) {
  if (passLog.readings < kMostReadings) {
    passLog.passesAtReading[passLog.readings] = passLog.passes;
    passLog.chosenAtReading[passLog.readings] = passLog.chosen;
  }
  ++passLog.readings;
  const auto milliseconds = static_cast<std::int32_t>(passLog.passes);
  *lpSystemTime = {};
  lpSystemTime->wHour = static_cast<WORD>(10 + milliseconds / 3600000);
  lpSystemTime->wMinute = static_cast<WORD>(milliseconds / 60000 % 60);
  lpSystemTime->wSecond = static_cast<WORD>(milliseconds / 1000 % 60);
  lpSystemTime->wMilliseconds = static_cast<WORD>(milliseconds % 1000);
}

namespace {

TEST(BenchmarkPassesTest, TheClockReadingsEncloseExactlyTheFiftyThousandPasses) {
  MemoryConsoleHandles console = CreateMemoryConsole(40, 10);
  consoleSetup.screen = console.screen;
  consoleSetup.consoleInput = console.input;
  consoleSetup.cursor = {25, TRUE};
  ResetScreenWriter();
  LoadControlWord(kStandardControlWord);
  QueueInputRecord(console.input, Press('\r', 0x1C));
  passLog = {};

  EXPECT_EQ(RunSieveBenchmark(), 0);

  ASSERT_EQ(passLog.readings, 2);
  EXPECT_TRUE(passLog.chosenAtReading[0]) << "the path is chosen before the first reading";
  EXPECT_EQ(passLog.passesAtReading[0], 0);
  EXPECT_EQ(passLog.passesAtReading[1], 50000);
  EXPECT_EQ(passLog.passes, 50000);
  // 36,000 s and 36,050 s, exact in a double: 50,000 ms to the digit.
  const std::string row = MemoryConsoleRow(console.screen, 1);
  EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), " 5133 primes in 50000 ms.");
  DestroyMemoryConsole(console);
}

}  // namespace
