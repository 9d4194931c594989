// The memory console answers the Win32 console calls as a console would:
// clipped writes, scrolls with fill, cursor bounds, and screen calls refused
// on input handles and the other way round.
#include "support/memory_console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MemoryConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console = CreateMemoryConsole(6, 4);
    FillMemoryConsole(console.screen, '.', 7);
  }
  void TearDown() override { DestroyMemoryConsole(console); }
  std::string Screen() {
    std::string rows;
    for (int y = 0; y < 4; ++y) rows += MemoryConsoleRow(console.screen, y) + "|";
    return rows;
  }
  MemoryConsoleHandles console{};
};

CHAR_INFO Cell(char c, WORD attributes = 7) {
  CHAR_INFO cell{};
  cell.Char.AsciiChar = c;
  cell.Attributes = attributes;
  return cell;
}

TEST_F(MemoryConsoleTest, WriteIsClippedToTheBufferAndReportsWhatItWrote) {
  const CHAR_INFO cells[4] = {Cell('a'), Cell('b'), Cell('c'), Cell('d', 0x1E)};
  SMALL_RECT region = {4, 1, 7, 1};
  ASSERT_TRUE(WriteConsoleOutputA(console.screen, cells, {4, 1}, {0, 0}, &region));
  EXPECT_EQ(Screen(), "......|....ab|......|......|");
  EXPECT_EQ(region.Left, 4);
  EXPECT_EQ(region.Right, 5);

  region = {0, 3, 3, 3};  // from the source's third cell on: only two remain
  ASSERT_TRUE(WriteConsoleOutputA(console.screen, cells, {4, 1}, {2, 0}, &region));
  EXPECT_EQ(Screen(), "......|....ab|......|cd....|");
  EXPECT_EQ(MemoryConsoleCell(console.screen, 1, 3).Attributes, 0x1E);
  EXPECT_EQ(region.Right, 1);
}

TEST_F(MemoryConsoleTest, ScrollMovesTheRectangleAndFillsWhatItLeft) {
  for (SHORT y = 0; y < 4; ++y) {
    const CHAR_INFO row[6] = {Cell('0' + y), Cell('0' + y), Cell('0' + y),
                              Cell('0' + y), Cell('0' + y), Cell('0' + y)};
    SMALL_RECT region = {0, y, 5, y};
    WriteConsoleOutputA(console.screen, row, {6, 1}, {0, 0}, &region);
  }
  const SMALL_RECT rows1to3 = {0, 1, 5, 3};
  const CHAR_INFO fill = Cell(' ', 0x70);
  ASSERT_TRUE(ScrollConsoleScreenBufferA(console.screen, &rows1to3, nullptr, {0, 0}, &fill));
  EXPECT_EQ(Screen(), "111111|222222|333333|      |");
  EXPECT_EQ(MemoryConsoleCell(console.screen, 0, 3).Attributes, 0x70);
  EXPECT_EQ(MemoryConsoleCallCounts(console.screen).scrolls, 1);
}

TEST_F(MemoryConsoleTest, CursorOutsideTheBufferIsRefused) {
  EXPECT_TRUE(SetConsoleCursorPosition(console.screen, {5, 3}));
  EXPECT_FALSE(SetConsoleCursorPosition(console.screen, {6, 0}));
  EXPECT_FALSE(SetConsoleCursorPosition(console.screen, {0, -1}));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console.screen, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 5);
  EXPECT_EQ(info.dwCursorPosition.Y, 3);
  EXPECT_EQ(info.dwSize.X, 6);
  EXPECT_EQ(info.dwSize.Y, 4);
}

TEST_F(MemoryConsoleTest, CursorSizeMustBeAPercentage) {
  const CONSOLE_CURSOR_INFO tooBig = {101, TRUE};
  const CONSOLE_CURSOR_INFO zero = {0, TRUE};
  const CONSOLE_CURSOR_INFO hidden = {100, FALSE};
  EXPECT_FALSE(SetConsoleCursorInfo(console.screen, &tooBig));
  EXPECT_FALSE(SetConsoleCursorInfo(console.screen, &zero));
  EXPECT_TRUE(SetConsoleCursorInfo(console.screen, &hidden));
  CONSOLE_CURSOR_INFO info{};
  ASSERT_TRUE(GetConsoleCursorInfo(console.screen, &info));
  EXPECT_EQ(info.dwSize, 100u);
  EXPECT_FALSE(info.bVisible);
}

TEST_F(MemoryConsoleTest, InputIsPeekedInOrderAndReadOnce) {
  INPUT_RECORD first{}, second{}, seen{};
  first.EventType = KEY_EVENT;
  second.EventType = FOCUS_EVENT;
  QueueInputRecord(console.input, first);
  QueueInputRecord(console.input, second);
  DWORD count = 0;
  ASSERT_TRUE(PeekConsoleInputA(console.input, &seen, 1, &count));
  EXPECT_EQ(seen.EventType, KEY_EVENT);
  EXPECT_EQ(PendingInputRecords(console.input), 2u);
  ASSERT_TRUE(ReadConsoleInputA(console.input, &seen, 1, &count));
  ASSERT_TRUE(PeekConsoleInputA(console.input, &seen, 1, &count));
  EXPECT_EQ(seen.EventType, FOCUS_EVENT);
  FailMemoryConsolePeek(console.input, true);
  EXPECT_FALSE(PeekConsoleInputA(console.input, &seen, 1, &count));
}

TEST_F(MemoryConsoleTest, ScreenAndInputCallsGoOnlyToTheirOwnSide) {
  INPUT_RECORD record{};
  DWORD count = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_FALSE(PeekConsoleInputA(console.screen, &record, 1, &count));
  EXPECT_FALSE(GetConsoleScreenBufferInfo(console.input, &info));
  EXPECT_FALSE(GetConsoleScreenBufferInfo(INVALID_HANDLE_VALUE, &info));
  EXPECT_FALSE(GetConsoleScreenBufferInfo(nullptr, &info));
  DWORD mode = 0;
  EXPECT_TRUE(GetConsoleMode(console.input, &mode));
  EXPECT_TRUE(GetConsoleMode(console.screen, &mode));
  EXPECT_EQ(mode, 3u);
}

}  // namespace
