// The run-time failure rule: a code below 241 lets the run go on, 241 and
// above end the process at once with 255; a typed text whose memory cannot
// be given back is such a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "app/failure.h"
#include "console/text.h"
#include "platform/win32.h"
#include "support/child_processes.h"
#include "support/key_records.h"
#include "support/test_console.h"
#include "support/test_heap.h"

namespace {

// The codes that let the run go on: no memory, and the bounds of the range.
constexpr int kGoOnCodes[] = {0, kFailureOutOfMemory, kFailureHeapRelease - 1};

TEST(FailureRuleTest, NoMemoryLetsTheRunGoOn) {
#if SIEVEBENCH_CHILD_PROCESSES
  // The call returns: the child reaches its own exit, with a code that
  // neither a normal exit (0) nor the fatal one (255) gives, and has written
  // nothing to standard error. _Exit, so that no exit handler writes either:
  // a sanitizer build's leak check would report the signal thread, which a
  // forked child lists but does not have.
  constexpr int kWentOn = 42;
  for (int code : kGoOnCodes) {
    EXPECT_EXIT(
        {
          RaiseFailure(code);
          std::_Exit(kWentOn);
        },
        ::testing::ExitedWithCode(kWentOn), "^$")
        << code;
  }
#endif

  // And leaves nothing behind: the screen, the cursor, the typed keys and
  // the heap are as they were.
  constexpr SHORT kWidth = 12;
  TestConsole console(kWidth, 3);
  FillMemoryConsole(console.screen(), '.', 0x1E);
  console.StartAt(4, 1);
  TypeBytes(console.input(), "a\r");
  const std::size_t pending = PendingInputRecords(console.input());
  const int blocks = LiveGlobalBlocks();
  for (int code : kGoOnCodes) RaiseFailure(code);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(console.Row(y), std::string(kWidth, '.')) << "row " << y;
  EXPECT_EQ(console.Cell(4, 1).Attributes, 0x1E);
  EXPECT_EQ(console.Cursor(), (COORD{4, 1}));
  const MemoryConsoleCalls calls = console.Calls();
  EXPECT_EQ(calls.writes + calls.scrolls + calls.cursorPlacements + calls.cursorInfoSets, 0);
  EXPECT_EQ(PendingInputRecords(console.input()), pending);
  EXPECT_EQ(LiveGlobalBlocks(), blocks);
  if (!SIEVEBENCH_CHILD_PROCESSES) GTEST_SKIP() << "the exit checks: " << kNoChildProcesses;
}

TEST(FailureRuleTest, CodesFrom241EndTheProcessAtOnceWith255) {
#if SIEVEBENCH_CHILD_PROCESSES
  for (int code : {kFailureHeapRelease, 255, 1000}) {
    // An exit code of 0 would mean the call returned.
    EXPECT_EXIT(
        {
          RaiseFailure(code);
          std::exit(0);
        },
        ::testing::ExitedWithCode(255), "")
        << code;
  }
#else
  GTEST_SKIP() << kNoChildProcesses;
#endif
}

#if SIEVEBENCH_CHILD_PROCESSES
// A typed text of two characters, as ReadLine makes it, released while the
// heap refuses to take memory back.
void ReleaseTextWithoutAHeap() {
  Text text = {static_cast<char*>(GlobalAlloc(GMEM_FIXED, 2)), 2};
  text.bytes[0] = 'o';
  text.bytes[1] = 'k';
  FailGlobalFree(true);
  ReleaseText(text);
}
#endif

TEST(FailureRuleTest, TypedTextWhoseMemoryCannotBeReturnedEndsTheProcess) {
#if SIEVEBENCH_CHILD_PROCESSES
  EXPECT_EXIT(
      {
        ReleaseTextWithoutAHeap();
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "");
#else
  GTEST_SKIP() << kNoChildProcesses;
#endif
}

}  // namespace
