#include "console/screen_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "support/test_console.h"

namespace {

// n characters that differ from their neighbours, so a misplaced cell shows.
std::string Pattern(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

void Write(const std::string& text) {
  WriteText(text.data(), static_cast<std::int32_t>(text.size()));
}

const std::string kBlankRow10(10, ' ');

TEST(ScreenWriterTest, EmptyTextChangesNothingNotEvenAPendingWrap) {
  TestConsole console(10, 3);
  console.StartAt(0, 2);
  screenWriter.wrapPending = true;

  PrintText(Text{nullptr, 0});
  EXPECT_EQ(console.Calls().writes + console.Calls().cursorPlacements, 0);
  EXPECT_TRUE(screenWriter.wrapPending);

  WriteText("x", 0);
  EXPECT_EQ(console.Calls().writes, 0);
  EXPECT_EQ(console.Calls().scrolls, 0);
  EXPECT_TRUE(screenWriter.wrapPending);
  EXPECT_EQ(console.Cursor(), (COORD{0, 2}));
}

TEST(ScreenWriterTest, TextEndingAtRightEdgeAboveLastRowMovesToNextRowWithoutScroll) {
  TestConsole console(10, 4);
  console.StartAt(4, 1);
  Write("abcdef");
  EXPECT_EQ(console.Cursor(), (COORD{0, 2}));
  EXPECT_FALSE(screenWriter.wrapPending);

  EndLine();  // passes over the row the cursor had moved to
  EXPECT_EQ(console.Cursor(), (COORD{0, 3}));
  EXPECT_EQ(console.Row(1), RowWith(10, 4, "abcdef"));
  EXPECT_EQ(console.Row(2), kBlankRow10);
  EXPECT_EQ(console.Calls().scrolls, 0);
}

// Fills the last row of a 10 x 4 screen from column 4 to its edge.
void FillLastRowToEdge(TestConsole& console) {
  console.StartAt(4, 3);
  Write("abcdef");
  ASSERT_EQ(console.Cursor(), (COORD{0, 3}));
  ASSERT_TRUE(screenWriter.wrapPending);
  ASSERT_EQ(console.Calls().scrolls, 0);  // the scroll is owed, not yet made
  ASSERT_EQ(console.Row(3), RowWith(10, 4, "abcdef"));
}

TEST(ScreenWriterTest, EndLineAfterFillingLastRowScrollsTwice) {
  TestConsole console(10, 4);
  FillLastRowToEdge(console);
  EndLine();
  EXPECT_EQ(console.Calls().scrolls, 2);
  EXPECT_EQ(console.Row(1), RowWith(10, 4, "abcdef"));
  EXPECT_EQ(console.Row(2), kBlankRow10);
  EXPECT_EQ(console.Row(3), kBlankRow10);
  EXPECT_EQ(console.Cursor(), (COORD{0, 3}));
  EXPECT_FALSE(screenWriter.wrapPending);
}

TEST(ScreenWriterTest, WriteTextAfterFillingLastRowScrollsOnce) {
  TestConsole console(10, 4);
  FillLastRowToEdge(console);
  Write("XY");
  EXPECT_EQ(console.Calls().scrolls, 1);
  EXPECT_EQ(console.Row(2), RowWith(10, 4, "abcdef"));
  EXPECT_EQ(console.Row(3), RowWith(10, 0, "XY"));
  EXPECT_EQ(console.Cursor(), (COORD{2, 3}));
  EXPECT_FALSE(screenWriter.wrapPending);
}

TEST(ScreenWriterTest, TextWrappingOnLastRowScrollsWithinOneCall) {
  TestConsole console(10, 3);
  console.StartAt(5, 2);
  Write("0123456789AB");
  EXPECT_EQ(console.Row(1), RowWith(10, 5, "01234"));
  EXPECT_EQ(console.Row(2), RowWith(10, 0, "56789AB"));
  EXPECT_EQ(console.Cursor(), (COORD{7, 2}));
  EXPECT_EQ(console.Calls().scrolls, 1);
  EXPECT_EQ(console.Calls().cursorPlacements, 1);
  EXPECT_FALSE(screenWriter.wrapPending);
}

TEST(ScreenWriterTest, LongTextWrapsRowByRowAndLeavesTheRestOfTheLastRow) {
  TestConsole console(80, 25);
  FillMemoryConsole(console.screen(), '.', 7);
  console.StartAt(70, 2);
  const std::string text = Pattern(200);
  Write(text);

  EXPECT_EQ(console.Row(2), std::string(70, '.') + text.substr(0, 10));
  EXPECT_EQ(console.Row(3), text.substr(10, 80));
  EXPECT_EQ(console.Row(4), text.substr(90, 80));
  EXPECT_EQ(console.Row(5), text.substr(170, 30) + std::string(50, '.'));
  EXPECT_EQ(console.Cursor(), (COORD{30, 5}));
  const MemoryConsoleCalls calls = console.Calls();
  EXPECT_EQ(calls.writes, 4);  // one per piece of a row: 10, 80, 80, 30
  EXPECT_EQ(calls.cursorPlacements, 1);
  EXPECT_EQ(calls.scrolls, 0);
}

TEST(ScreenWriterTest, WideRowIsWrittenInPiecesOfAtMost255Cells) {
  struct Case {
    int length;
    int writes;
    COORD cursor;
  };
  const Case cases[] = {{255, 1, {255, 0}}, {256, 2, {256, 0}}, {300, 2, {0, 1}}};  // 300: 255 + 45
  for (const Case& c : cases) {
    TestConsole console(300, 3);
    console.StartAt(0, 0);
    const std::string text = Pattern(c.length);
    Write(text);
    EXPECT_EQ(console.Row(0), RowWith(300, 0, text)) << c.length;
    EXPECT_EQ(console.Cursor(), c.cursor) << c.length;
    EXPECT_EQ(console.Calls().writes, c.writes) << c.length;
  }
}

TEST(ScreenWriterTest, EveryByteIsOneCellControlCodesIncluded) {
  TestConsole console(20, 3);
  console.StartAt(3, 1);
  Write("A\tB\r\n");
  EXPECT_EQ(console.Row(1), RowWith(20, 3, "A\tB\r\n"));
  EXPECT_EQ(console.Cursor(), (COORD{8, 1}));

  const std::string bytes("\0\a\b\xff", 4);
  Write(bytes);
  EXPECT_EQ(console.Row(1), RowWith(20, 3, "A\tB\r\n" + bytes));
  EXPECT_EQ(console.Cursor(), (COORD{12, 1}));
}

TEST(ScreenWriterTest, CellsTakeTheWritersColoursNotTheConsoles) {
  TestConsole console(4, 3);
  FillMemoryConsole(console.screen(), '.', 0x4F);
  console.StartAt(0, 0);
  Write("ab");
  EXPECT_EQ(console.Cell(0, 0).Attributes, 7);
  const CHAR_INFO cell = console.Cell(0, 0);
  EXPECT_EQ(cell.Char.AsciiChar, 'a');
  // The union's other byte is cleared: read as bytes, since which end of
  // UnicodeChar holds AsciiChar depends on the processor's byte order.
  unsigned char charBytes[sizeof cell.Char];
  std::memcpy(charBytes, &cell.Char, sizeof charBytes);
  EXPECT_EQ(charBytes[1], 0);

  screenWriter.foreground = 0xE;
  screenWriter.background = 1;
  Write("c");
  EXPECT_EQ(console.Cell(2, 0).Attributes, 0x1E);

  ScrollUp();  // the new last row is blanks in the current attribute
  EXPECT_EQ(console.Row(2), "    ");
  EXPECT_EQ(console.Cell(0, 2).Attributes, 0x1E);
  EXPECT_EQ(console.Row(1), "....");
}

TEST(ScreenWriterTest, ScrollUpMovesRowsUpAndLeavesTheCursor) {
  TestConsole console(4, 3);
  for (SHORT y = 0; y < 3; ++y) {
    console.StartAt(0, y);
    Write(std::string(4, static_cast<char>('a' + y)));
  }
  console.StartAt(2, 1);
  ScrollUp();
  EXPECT_EQ(console.Row(0), "bbbb");
  EXPECT_EQ(console.Row(1), "cccc");
  EXPECT_EQ(console.Row(2), "    ");
  EXPECT_EQ(console.Cursor(), (COORD{2, 1}));
  EXPECT_EQ(console.Calls().scrolls, 1);
}

TEST(ScreenWriterTest, EndLineOnLastRowScrollsOnce) {
  TestConsole console(10, 4);
  console.StartAt(0, 3);
  Write("abc");
  console.ResetCalls();
  EndLine();
  EXPECT_EQ(console.Calls().scrolls, 1);
  EXPECT_EQ(console.Row(2), RowWith(10, 0, "abc"));
  EXPECT_EQ(console.Row(3), kBlankRow10);
  EXPECT_EQ(console.Cursor(), (COORD{0, 3}));
}

TEST(ScreenWriterTest, EndLineAboveLastRowClearsAPendingWrapWithoutScroll) {
  TestConsole console(10, 4);
  console.StartAt(5, 1);
  screenWriter.wrapPending = true;
  EndLine();
  EXPECT_EQ(console.Cursor(), (COORD{0, 2}));
  EXPECT_EQ(console.Calls().scrolls, 0);
  EXPECT_FALSE(screenWriter.wrapPending);
}

TEST(ScreenWriterTest, PlaceCursorKeepsAComponentOutOfRange) {
  struct Case {
    std::int32_t column, row;
    COORD expected;
  };
  // Screen 10 x 5, cursor at column 3, row 2 (from 0).
  const Case cases[] = {
      {1, 1, {0, 0}}, {10, 5, {9, 4}}, {0, 4, {3, 3}},   {11, 4, {3, 3}},
      {5, 0, {4, 2}}, {5, 6, {4, 2}},  {-1, -1, {3, 2}}, {0, 0, {3, 2}},
  };
  for (const Case& c : cases) {
    TestConsole console(10, 5);
    console.StartAt(3, 2);
    screenWriter.wrapPending = true;
    PlaceCursor(c.column, c.row);
    COORD cursor{};
    ASSERT_TRUE(GetCursor(&cursor));
    EXPECT_EQ(cursor, c.expected) << "column " << c.column << ", row " << c.row;
    EXPECT_FALSE(screenWriter.wrapPending);
  }
}

TEST(ScreenWriterTest, StepBackGoesOneCellBackAcrossRowStarts) {
  struct Case {
    COORD start;
    bool wrapPending;
    COORD expected;
  };
  // Screen 10 x 5.
  const Case cases[] = {
      {{5, 3}, false, {4, 3}},                           // same row
      {{0, 3}, false, {9, 2}},                           // last column of the row above
      {{0, 4}, false, {9, 3}}, {{0, 0}, false, {9, 0}},  // no row above: last column of row 0
      {{0, 4}, true, {9, 4}},  // the bottom-right cell just filled, no scroll
  };
  for (const Case& c : cases) {
    TestConsole console(10, 5);
    console.StartAt(c.start.X, c.start.Y);
    screenWriter.wrapPending = c.wrapPending;
    StepBack();
    EXPECT_EQ(console.Cursor(), c.expected) << "from " << c.start << " pending " << c.wrapPending;
    EXPECT_FALSE(screenWriter.wrapPending);
    EXPECT_EQ(console.Calls().scrolls, 0);
  }
}

TEST(ScreenWriterTest, WithoutAConsoleEveryOperationDoesNothing) {
  TestConsole console(10, 3);
  // Not a screen: an input handle, and the failure value of an open.
  for (HANDLE screen : {console.input(), INVALID_HANDLE_VALUE}) {
    consoleSetup.screen = screen;
    screenWriter.wrapPending = true;
    Write("abc");
    PrintText(Text{const_cast<char*>("abc"), 3});
    EndLine();
    ScrollUp();
    PlaceCursor(1, 1);
    StepBack();
    COORD value{};
    EXPECT_FALSE(GetScreenSize(&value));
    EXPECT_FALSE(GetCursor(&value));
    EXPECT_TRUE(screenWriter.wrapPending);
  }
  const MemoryConsoleCalls calls = MemoryConsoleCallCounts(console.screen());
  EXPECT_EQ(calls.writes + calls.scrolls + calls.cursorPlacements, 0);
}

TEST(ScreenWriterTest, ResetGivesGreyOnBlackWithNoWrapPending) {
  screenWriter = {1, 2, true};
  ResetScreenWriter();
  EXPECT_EQ(screenWriter.foreground, 7);
  EXPECT_EQ(screenWriter.background, 0);
  EXPECT_FALSE(screenWriter.wrapPending);
}

}  // namespace
