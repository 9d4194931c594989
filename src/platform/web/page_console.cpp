// The page console's buffer: its size following the page's, the window over
// it following the cursor, and the changed rows, the cursor and the window
// sent to the page after every call that changes them.
#include "platform/web/page_console.h"

#include <algorithm>
#include <cstring>

#include "platform/common/cp437.h"

PageConsole pageConsole = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {25, TRUE}, 0, 0, false, {}, {}, {}};

namespace {

constexpr WORD kBlankAttribute = 7;  // grey on black: a new console's cells

void ClearRow(int y, int fromColumn) {
  for (int x = fromColumn; x < kMaxColumns; ++x) {
    pageConsole.chars[y][x] = ' ';
    pageConsole.attributes[y][x] = kBlankAttribute;
  }
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

bool IsBlank(int x, int y) {
  return pageConsole.chars[y][x] == ' ' && pageConsole.attributes[y][x] == kBlankAttribute;
}

// The columns that hold the program's text or the cursor: one past the
// rightmost cell of the buffer that is no blank, and past the cursor's.
int UsedColumns() {
  int used = pageConsole.cursor.X + 1;
  for (int y = 0; y < pageConsole.size.Y; ++y) {
    for (int x = pageConsole.size.X - 1; x >= used; --x) {
      if (!IsBlank(x, y)) {
        used = x + 1;
        break;
      }
    }
  }
  return used;
}

// The window becomes columns x rows, and the buffer follows it: as wide as
// the window but never narrower than what holds text or the cursor, as
// tall as the window or as it was, whichever is taller. Nothing the program
// wrote is cut, so the cursor stays where it was; cells the buffer gains are
// blank. It is never shorter than kMinRows.
void ResizeBuffer(int columns, int rows) {
  const bool first = pageConsole.size.X == 0;
  if (first) {
    for (int y = 0; y < kMaxRows; ++y) ClearRow(y, 0);
  }
  const int width = first ? columns : std::max(columns, UsedColumns());
  const int height = std::max({rows, kMinRows, static_cast<int>(pageConsole.size.Y)});
  // Cells beyond the buffer are kept blank, so that growing shows blanks.
  for (int y = 0; y < kMaxRows; ++y) {
    if (y >= height) {
      ClearRow(y, 0);
    } else {
      ClearRow(y, width);
    }
  }
  pageConsole.size = {static_cast<SHORT>(width), static_cast<SHORT>(height)};
  pageConsole.windowSize = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
  // A new window shows as much as fits of what lies above and left of the
  // cursor (PresentScreen moves it from the top left to the cursor): made
  // larger, it shows the lines a smaller one had to leave out.
  pageConsole.windowOrigin = {0, 0};
  for (bool& changed : pageConsole.rowChanged) changed = true;
  pageConsole.cursorChanged = true;
}

// The window moves the least that puts the cursor in it, and stays in the
// buffer (which is at least as large): the origin lies in
// [cursor - window + 1, cursor] and in [0, buffer - window] on each axis.
SHORT FollowCursorOn(int origin, int cursor, int window, int buffer) {
  return static_cast<SHORT>(
      Clamp(Clamp(origin, cursor - window + 1, cursor), 0, std::max(0, buffer - window)));
}

}  // namespace

void TakePageSize() {
  const int packed = PageTakeSize();
  if (packed == 0) return;
  const int columns = Clamp(packed >> 16, 1, kMaxColumns);
  const int rows = Clamp(packed & 0xFFFF, 1, kMaxRows);
  if (columns == pageConsole.windowSize.X && rows == pageConsole.windowSize.Y) return;
  ResizeBuffer(columns, rows);
  PresentScreen();
}

void PresentScreen() {
  // A row's text: at most 3 UTF-8 bytes a cell (every glyph is below U+10000).
  static char text[kMaxColumns * 3];
  const int columns = pageConsole.size.X;
  bool any = pageConsole.cursorChanged;
  for (int y = 0; y < pageConsole.size.Y; ++y) {
    if (!pageConsole.rowChanged[y]) continue;
    pageConsole.rowChanged[y] = false;
    any = true;
    int length = 0;
    for (int x = 0; x < columns; ++x) {
      const Cp437Glyph& glyph = Cp437GlyphOf(pageConsole.chars[y][x]);
      for (int i = 0; i < glyph.length; ++i) text[length++] = static_cast<char>(glyph.bytes[i]);
    }
    PagePostRow(y, text, length, pageConsole.attributes[y], columns);
  }
  if (!any) return;
  pageConsole.cursorChanged = false;
  COORD& origin = pageConsole.windowOrigin;
  const COORD window = pageConsole.windowSize;
  origin.X = FollowCursorOn(origin.X, pageConsole.cursor.X, window.X, columns);
  origin.Y = FollowCursorOn(origin.Y, pageConsole.cursor.Y, window.Y, pageConsole.size.Y);
  PagePostScreen(columns, pageConsole.size.Y, pageConsole.cursor.X, pageConsole.cursor.Y,
                 static_cast<int>(pageConsole.cursorInfo.dwSize),
                 pageConsole.cursorInfo.bVisible ? 1 : 0, origin.X, origin.Y, window.X, window.Y);
}
