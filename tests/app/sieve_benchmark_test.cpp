// The benchmark routine: a whole run on a memory console, and its failure
// exits. The elapsed time is tested in elapsed_milliseconds_test.cpp.
#include "app/sieve_benchmark.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/console_setup.h"
#include "app/program.h"
#include "clock/fpu.h"
#include "clock/time_of_day.h"
#include "console/number_text.h"
#include "console/screen_writer.h"
#include "support/child_processes.h"
#include "support/key_records.h"
#include "support/memory_console.h"
#include "support/test_heap.h"

namespace {

// A whole run on a 40 x 10 memory console with keys queued before it starts,
// as if typed while the passes ran.
class BenchmarkRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console = CreateMemoryConsole(40, 10);
    consoleSetup.screen = console.screen;
    consoleSetup.consoleInput = console.input;
    consoleSetup.cursor = {25, TRUE};
    ResetScreenWriter();
    LoadControlWord(kStandardControlWord);
  }
  void TearDown() override {
    FailGlobalAllocAfter(-1);
    FailGlobalFree(false);
    DestroyMemoryConsole(console);
  }
  void Type(const std::string& keys) {
    for (char c : keys)
      QueueInputRecord(console.input,
                       Press(static_cast<unsigned char>(c), c == '\r' ? 0x1C : kNeutralScanCode));
  }
  std::string Row(int y) {
    std::string row = MemoryConsoleRow(console.screen, y);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  MemoryConsoleHandles console{};
};

TEST_F(BenchmarkRunTest, PrintsBothLinesAndEchoesTheTypedLine) {
  Type("ab\r");
  const int blocksBefore = LiveGlobalBlocks();
  EXPECT_EQ(RunSieveBenchmark(), 0);

  EXPECT_EQ(Row(0), " 50000 iterations");
  const std::string result = Row(1);
  ASSERT_EQ(result.rfind(" 5133 primes in ", 0), 0u) << result;
  ASSERT_GE(result.size(), 21u);
  EXPECT_EQ(result.substr(result.size() - 4), " ms.");
  const std::string milliseconds = result.substr(16, result.size() - 20);
  EXPECT_EQ(milliseconds.find_first_not_of("0123456789"), std::string::npos) << result;
  EXPECT_EQ(Row(2), "ab");
  COORD cursor{};
  ASSERT_TRUE(GetCursor(&cursor));
  EXPECT_EQ(cursor.X, 0);
  EXPECT_EQ(cursor.Y, 3);
  EXPECT_EQ(PendingInputRecords(console.input), 0u);
  // The work array and the typed text are both given back.
  EXPECT_EQ(LiveGlobalBlocks(), blocksBefore);
}

TEST_F(BenchmarkRunTest, NoMemoryForTheTypedTextStillEndsNormally) {
  Type("ab\r");
  FailGlobalAllocAfter(1);  // the work array, then nothing
  EXPECT_EQ(RunSieveBenchmark(), 0);
  EXPECT_EQ(Row(2), "ab");
}

#if SIEVEBENCH_CHILD_PROCESSES
// Checked as the dying process exits: anything on the screen turns its exit
// code into 1.
HANDLE screenToCheck = nullptr;
void ExitWithOneIfAnythingWasShown() {
  if (MemoryConsoleRow(screenToCheck, 0).find_first_not_of(' ') != std::string::npos) _exit(1);
}
#endif

TEST_F(BenchmarkRunTest, NoWorkArrayEndsAtOnceWithNothingShown) {
#if SIEVEBENCH_CHILD_PROCESSES
  Type("\r");
  EXPECT_EXIT(
      {
        screenToCheck = console.screen;
        std::atexit(ExitWithOneIfAnythingWasShown);
        FailGlobalAllocAfter(0);
        RunSieveBenchmark();
        // Not reached; an exit code of 0 here would mean the run went on.
        ExitProcess(0);
      },
      ::testing::ExitedWithCode(255), "");
#else
  GTEST_SKIP() << kNoChildProcesses;
#endif
}

TEST_F(BenchmarkRunTest, FailingToReturnTheWorkArrayIsFatal) {
#if SIEVEBENCH_CHILD_PROCESSES
  Type("\r");
  EXPECT_EXIT(
      {
        FailGlobalFree(true);
        RunSieveBenchmark();
        ExitProcess(0);
      },
      ::testing::ExitedWithCode(255), "");
#else
  GTEST_SKIP() << kNoChildProcesses;
#endif
}

TEST_F(BenchmarkRunTest, TheProcessExitsWithZeroAfterANormalRun) {
#if SIEVEBENCH_CHILD_PROCESSES
  Type("\r");
  EXPECT_EXIT(
      {
        SetStdHandle(STD_INPUT_HANDLE, console.input);
        SetStdHandle(STD_OUTPUT_HANDLE, console.screen);
        SetStdHandle(STD_ERROR_HANDLE, console.screen);
        AttachMemoryConsole(console);
        RunProgram();
      },
      ::testing::ExitedWithCode(0), "");
#else
  GTEST_SKIP() << kNoChildProcesses;
#endif
}

}  // namespace
