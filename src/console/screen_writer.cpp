#include "console/screen_writer.h"

#include "app/console_setup.h"

ScreenWriter screenWriter = {7, 0, false};

namespace {

// A piece is the run of cells written by one platform call: at most 255
// cells, built in a fixed buffer of 256 so that nothing is allocated.
constexpr std::int32_t kPieceBufferCells = 256;
constexpr std::int32_t kMaxPieceCells = 255;

constexpr char kBlank = ' ';

WORD CurrentAttribute() {
  return static_cast<WORD>((screenWriter.background << 4) | screenWriter.foreground);
}

// One reading of the screen: size and cursor together. False when the handle
// is no console. A reading whose cursor lies outside the buffer counts as
// unreadable too: every operation below relies on 0 <= X < W and 0 <= Y < H
// (the write loop would make no progress otherwise).
bool ReadScreen(CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (!GetConsoleScreenBufferInfo(consoleSetup.screen, info)) return false;
  const COORD size = info->dwSize;
  const COORD cursor = info->dwCursorPosition;
  return cursor.X >= 0 && cursor.Y >= 0 && cursor.X < size.X && cursor.Y < size.Y;
}

// Rows 1..H-1 move to 0..H-2; row H-1 becomes blanks in the current
// attribute. The cursor stays where it is.
void ScrollScreen(COORD size) {
  const SMALL_RECT rows = {0, 1, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
  CHAR_INFO fill{};
  fill.Char.UnicodeChar = 0;
  fill.Char.AsciiChar = kBlank;
  fill.Attributes = CurrentAttribute();
  ScrollConsoleScreenBufferA(consoleSetup.screen, &rows, nullptr, COORD{0, 0}, &fill);
}

// The placement rule: column and row count from 1; a component outside 1..W
// (or 1..H) keeps the cursor's current value. Leaves wrapPending alone.
void PlaceCursorIn(const CONSOLE_SCREEN_BUFFER_INFO& info, std::int32_t column, std::int32_t row) {
  if (column < 1 || column > info.dwSize.X) column = info.dwCursorPosition.X + 1;
  if (row < 1 || row > info.dwSize.Y) row = info.dwCursorPosition.Y + 1;
  SetConsoleCursorPosition(consoleSetup.screen,
                           COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)});
}

}  // namespace

void ResetScreenWriter() { screenWriter = {7, 0, false}; }

void WriteText(const char* chars, std::int32_t count) {
  const WORD attribute = CurrentAttribute();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(&info)) return;
  const COORD size = info.dwSize;
  std::int32_t x = info.dwCursorPosition.X;
  std::int32_t y = info.dwCursorPosition.Y;

  CHAR_INFO piece[kPieceBufferCells];
  std::int32_t done = 0;
  while (done < count) {
    // The row filled last time was the bottom one: make room for this one.
    if (screenWriter.wrapPending) {
      screenWriter.wrapPending = false;
      ScrollScreen(size);
    }
    std::int32_t length = size.X - x;
    if (length > kMaxPieceCells) length = kMaxPieceCells;
    if (length > count - done) length = count - done;

    // Every byte is one cell: control codes are shown, never obeyed.
    for (std::int32_t i = 0; i < length; ++i) {
      piece[i].Char.UnicodeChar = 0;
      piece[i].Char.AsciiChar = chars[done + i];
      piece[i].Attributes = attribute;
    }
    SMALL_RECT region = {static_cast<SHORT>(x), static_cast<SHORT>(y),
                         static_cast<SHORT>(x + length - 1), static_cast<SHORT>(y)};
    WriteConsoleOutputA(consoleSetup.screen, piece, COORD{static_cast<SHORT>(length), 1},
                        COORD{0, 0}, &region);

    done += length;
    x += length;
    if (x == size.X) {
      x = 0;
      // On the bottom row the scroll is owed until something follows.
      if (y + 1 == size.Y) {
        screenWriter.wrapPending = true;
      } else {
        ++y;
      }
    }
  }
  // One placement per call; it must not clear a wrap just made pending.
  PlaceCursorIn(info, x + 1, y + 1);
}

void PrintText(const Text& text) {
  if (text.length > 0) WriteText(text.bytes, text.length);
}

void EndLine() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(&info)) return;
  std::int32_t target = info.dwCursorPosition.Y + 1;
  if (info.dwCursorPosition.Y + 1 == info.dwSize.Y) {
    if (screenWriter.wrapPending) {
      screenWriter.wrapPending = false;
      ScrollScreen(info.dwSize);
    }
    ScrollScreen(info.dwSize);
    target = info.dwCursorPosition.Y;
  }
  PlaceCursorIn(info, 1, target + 1);
  screenWriter.wrapPending = false;
}

void ScrollUp() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(&info)) return;
  ScrollScreen(info.dwSize);
}

bool GetScreenSize(COORD* size) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(&info)) return false;
  *size = info.dwSize;
  return true;
}

bool GetCursor(COORD* cursor) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(&info)) return false;
  *cursor = info.dwCursorPosition;
  return true;
}

void PlaceCursor(std::int32_t column, std::int32_t row) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(&info)) return;
  PlaceCursorIn(info, column, row);
  screenWriter.wrapPending = false;
}

void StepBack() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(&info)) return;
  const bool wasPending = screenWriter.wrapPending;
  screenWriter.wrapPending = false;
  const std::int32_t x = info.dwCursorPosition.X;
  const std::int32_t y = info.dwCursorPosition.Y;
  if (wasPending) {
    // The cursor shows at column 0 of the bottom row, but the cell just
    // filled is the bottom-right one; no scroll is made for it.
    PlaceCursorIn(info, info.dwSize.X, info.dwSize.Y);
  } else if (x > 0) {
    PlaceCursorIn(info, x, y + 1);
  } else {
    // Last column of the row above; on row 0 that row (0) is out of range
    // and the cursor stays on row 0.
    PlaceCursorIn(info, info.dwSize.X, y);
  }
}
