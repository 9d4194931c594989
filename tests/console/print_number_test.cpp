// PrintNumber on a memory console (kept apart from the number texts, which
// need no console and also run in the Windows builds).
#include <gtest/gtest.h>

#include <string>

#include "clock/fpu.h"
#include "console/number_text.h"
#include "support/test_console.h"

namespace {

// PrintNumber writes the fifteen-digit text at the cursor and nothing else;
// the blanks around each number are its own.
TEST(NumberTextPrint, WritesFifteenDigitTextAtCursor) {
  LoadControlWord(kStandardControlWord);
  TestConsole console(40, 3);
  console.StartAt(3, 1);
  PrintNumber(FromInt64(5133));
  PrintNumber(FromInt64(-86391500));
  PrintNumber(FromInt64(1) / FromInt64(3));
  EXPECT_EQ(console.Row(1), RowWith(40, 3, " 5133 -86391500  .333333333333333 "));
  EXPECT_EQ(console.Cursor(), (COORD{37, 1}));
  EXPECT_EQ(console.Row(0), std::string(40, ' '));
  EXPECT_EQ(console.Row(2), std::string(40, ' '));
}

}  // namespace
