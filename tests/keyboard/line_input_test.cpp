#include "keyboard/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_records.h"
#include "support/test_console.h"
#include "support/test_heap.h"

namespace {

std::string Pattern(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

std::string Contents(const Text& text) {
  return text.length > 0 ? std::string(text.bytes, static_cast<std::size_t>(text.length))
                         : std::string();
}

std::string Backspaces(int n) { return std::string(static_cast<std::size_t>(n), '\b'); }

// Every control code that line input ignores: 1 to 31 but Backspace and Enter.
std::string IgnoredControls() {
  std::string codes;
  for (char c = 1; c < 32; ++c) {
    if (c != '\b' && c != '\r') codes.push_back(c);
  }
  return codes;
}

const std::string kBlank10(10, ' ');

struct LineCase {
  const char* what;
  SHORT width, height;
  COORD start;
  std::string keys;  // bytes typed, each as a press and a release
  std::string text;  // what ReadLine returns
  std::vector<std::string> rows;
  COORD cursor;  // after ReadLine
  int scrolls;
  int writes;
};

TEST(LineInputTest, EditsEchoesAndEndsTheLine) {
  const LineCase cases[] = {
      {"Enter first", 10, 3, {0, 0}, "\r", "", {kBlank10, kBlank10, kBlank10}, {0, 1}, 0, 0},
      {"Backspace with nothing stored",
       10,
       3,
       {3, 1},
       "\b\b\r",
       "",
       {kBlank10, kBlank10, kBlank10},
       {0, 2},
       0,
       0},
      {"abc, two Backspaces, x",
       10,
       3,
       {0, 0},
       "abc\b\bx\r",
       "ax",
       {"ax        ", kBlank10, kBlank10},
       {0, 1},
       0,
       6},
      // A space is the lowest character kept: stored, echoed, the cursor moved.
      {"typed spaces",
       10,
       3,
       {0, 0},
       " a b\r",
       " a b",
       {" a b      ", kBlank10, kBlank10},
       {0, 1},
       0,
       4},
      {"ignored control codes",
       10,
       3,
       {0, 0},
       IgnoredControls() + "ok\r",
       "ok",
       {"ok        ", kBlank10, kBlank10},
       {0, 1},
       0,
       2},
      {"127 and bytes above",
       10,
       3,
       {0, 0},
       "\x7f\x80\xc8\xff\r",
       "\x7f\x80\xc8\xff",
       {"\x7f\x80\xc8\xff      ", kBlank10, kBlank10},
       {0, 1},
       0,
       4},
      {"last cell of a row, then the next row",
       10,
       3,
       {0, 0},
       "0123456789X\r",
       "0123456789X",
       {"0123456789", "X         ", kBlank10},
       {0, 2},
       0,
       11},
      {"Backspace from the start of the next row",
       10,
       3,
       {0, 0},
       "0123456789\b\r",
       "012345678",
       {"012345678 ", kBlank10, kBlank10},
       {0, 1},
       0,
       11},
      // The Backspace makes no scroll; the one scroll is Enter's on the bottom row.
      {"bottom-right cell, then Backspace",
       10,
       3,
       {5, 2},
       "abcde\b\r",
       "abcd",
       {kBlank10, "     abcd ", kBlank10},
       {0, 2},
       1,
       6},
      {"text ends at a row's last cell",
       10,
       3,
       {0, 0},
       "0123456789\r",
       "0123456789",
       {"0123456789", kBlank10, kBlank10},
       {0, 2},
       0,
       10},
      {"text ends at the bottom-right cell",
       10,
       3,
       {0, 2},
       "0123456789\r",
       "0123456789",
       {"0123456789", kBlank10, kBlank10},
       {0, 2},
       2,
       10},
      // 35 characters scroll the first ten off the top; 26 Backspaces reach
      // column 0 of row 0 and then step to its last cell, where Z lands.
      {"Backspace at column 0 of the top row",
       10,
       3,
       {0, 0},
       Pattern(35) + Backspaces(26) + "Z\r",
       Pattern(9) + "Z",
       {"         Z", kBlank10, kBlank10},
       {0, 2},
       1,
       62},
  };
  for (const LineCase& c : cases) {
    TestConsole console(c.width, c.height);
    console.StartAt(c.start.X, c.start.Y);
    TypeBytes(console.input(), c.keys);
    const int blocks = LiveGlobalBlocks();

    Text text = ReadLine();
    EXPECT_EQ(Contents(text), c.text) << c.what;
    EXPECT_EQ(text.bytes == nullptr, c.text.empty()) << c.what;
    EXPECT_EQ(LiveGlobalBlocks() - blocks, c.text.empty() ? 0 : 1) << c.what;
    for (std::size_t y = 0; y < c.rows.size(); ++y) {
      EXPECT_EQ(console.Row(static_cast<int>(y)), c.rows[y]) << c.what << ", row " << y;
    }
    EXPECT_EQ(console.Cursor(), c.cursor) << c.what;
    const MemoryConsoleCalls calls = console.Calls();
    EXPECT_EQ(calls.scrolls, c.scrolls) << c.what;
    EXPECT_EQ(calls.writes, c.writes) << c.what;
    EXPECT_EQ(calls.cursorInfoSets, 0) << c.what;  // the cursor record says visible
    // Reading stops at the Enter press: only its release is left.
    EXPECT_EQ(PendingInputRecords(console.input()), 1u) << c.what;
    ReleaseText(text);
    EXPECT_EQ(LiveGlobalBlocks(), blocks) << c.what;
  }
}

TEST(LineInputTest, CtrlHIsBackspaceAndCtrlMIsEnter) {
  TestConsole console(10, 3);
  console.StartAt(0, 0);
  TypeBytes(console.input(), "ab");
  QueueInputRecord(console.input(), Press(8, 0x23, LEFT_CTRL_PRESSED));
  QueueInputRecord(console.input(), Press(13, 0x32, LEFT_CTRL_PRESSED));
  Text text = ReadLine();
  EXPECT_EQ(Contents(text), "a");
  EXPECT_EQ(console.Row(0), "a         ");
  ReleaseText(text);
}

TEST(LineInputTest, HiddenCursorIsShownForInputAndHiddenAgain) {
  TestConsole console(10, 3);
  consoleSetup.cursor = {40, FALSE};
  SetConsoleCursorInfo(console.screen(), &consoleSetup.cursor);
  console.StartAt(0, 0);

  for (int line = 0; line < 2; ++line) {  // each call shows and hides anew
    TypeBytes(console.input(), "a\r");
    Text text = ReadLine();
    ReleaseText(text);
  }
  EXPECT_EQ(console.Calls().cursorInfoSets, 4);
  EXPECT_EQ(console.CursorShape().dwSize, 40u);
  EXPECT_FALSE(console.CursorShape().bVisible);
  EXPECT_EQ(consoleSetup.cursor.dwSize, 40u);  // the record is left as it was
  EXPECT_FALSE(consoleSetup.cursor.bVisible);
}

TEST(LineInputTest, WithoutMemoryForTheTextTheResultIsEmptyAndTheRunGoesOn) {
  TestConsole console(10, 3);
  consoleSetup.cursor = {40, FALSE};
  console.StartAt(0, 0);
  TypeBytes(console.input(), "ab\r");
  const int blocks = LiveGlobalBlocks();

  FailGlobalAllocAfter(0);
  Text text = ReadLine();
  FailGlobalAllocAfter(-1);
  EXPECT_EQ(text.bytes, nullptr);
  EXPECT_EQ(text.length, 0);
  EXPECT_EQ(LiveGlobalBlocks(), blocks);
  // The line was still echoed and ended, and the cursor hidden again.
  EXPECT_EQ(console.Row(0), "ab        ");
  EXPECT_EQ(console.Cursor(), (COORD{0, 1}));
  EXPECT_EQ(console.Calls().cursorInfoSets, 2);
  EXPECT_FALSE(console.CursorShape().bVisible);

  TypeBytes(console.input(), "c\r");
  text = ReadLine();
  EXPECT_EQ(Contents(text), "c");
  ReleaseText(text);
}

// The one long test: every delivered key costs NextChar a pause of 1 ms.
TEST(LineInputTest, FullLineIgnoresCharactersUntilABackspace) {
  TestConsole console(100, 103);
  console.StartAt(0, 0);
  const std::string full = Pattern(kLineCapacity);
  TypeBytes(console.input(), full + "#\b!$\r");

  Text text = ReadLine();
  ASSERT_EQ(text.length, kLineCapacity);
  EXPECT_EQ(Contents(text), full.substr(0, kLineCapacity - 1) + "!");
  EXPECT_EQ(console.Row(99), full.substr(9900, 99) + "!");
  EXPECT_EQ(console.Row(100), std::string(100, ' '));  // neither # nor $ was shown
  EXPECT_EQ(console.Cursor(), (COORD{0, 101}));
  EXPECT_EQ(console.Calls().writes, kLineCapacity + 2);
  ReleaseText(text);
}

}  // namespace
