// The run-time failure rule: a code below 241 lets the run go on, 241 and
// above end the process at once with 255; a typed text whose memory cannot
// be given back is such a failure.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/failure.h"
#include "console/text.h"
#include "platform/win32.h"
#include "support/test_heap.h"

namespace {

TEST(FailureRuleTest, NoMemoryLetsTheRunGoOn) {
  RaiseFailure(kFailureOutOfMemory);
  RaiseFailure(kFailureHeapRelease - 1);
  SUCCEED();
}

TEST(FailureRuleTest, CodesFrom241EndTheProcessAtOnceWith255) {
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
}

// A typed text of two characters, as ReadLine makes it, released while the
// heap refuses to take memory back.
void ReleaseTextWithoutAHeap() {
  Text text = {static_cast<char*>(GlobalAlloc(GMEM_FIXED, 2)), 2};
  text.bytes[0] = 'o';
  text.bytes[1] = 'k';
  FailGlobalFree(true);
  ReleaseText(text);
}

TEST(FailureRuleTest, TypedTextWhoseMemoryCannotBeReturnedEndsTheProcess) {
  EXPECT_EXIT(
      {
        ReleaseTextWithoutAHeap();
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
