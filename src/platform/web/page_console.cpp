// The page console's buffer: its size following the page, and the changed
// rows and the cursor sent to the page after every call that changes them.
#include "platform/web/page_console.h"

#include <cstring>

#include "platform/common/cp437.h"

PageConsole pageConsole = {{0, 0}, {0, 0}, {25, TRUE}, 0, 0, false, {}, {}, {}};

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

// The buffer becomes columns x rows. Text is not reflowed: a narrower buffer
// cuts each row at the right, a wider one adds blanks. A shorter buffer keeps
// its top rows unless the cursor would fall out, in which case the rows move
// up so that the cursor's row is the last: what was typed stays in view, and
// what is typed next goes on after it.
void ResizeBuffer(int columns, int rows) {
  const bool first = pageConsole.size.X == 0;
  const int shift =
      first ? 0 : (pageConsole.cursor.Y >= rows ? pageConsole.cursor.Y - rows + 1 : 0);
  if (first) {
    for (int y = 0; y < kMaxRows; ++y) ClearRow(y, 0);
  }
  if (shift > 0) {
    const int kept = pageConsole.size.Y - shift;
    std::memmove(pageConsole.chars[0], pageConsole.chars[shift],
                 sizeof pageConsole.chars[0] * static_cast<std::size_t>(kept));
    std::memmove(pageConsole.attributes[0], pageConsole.attributes[shift],
                 sizeof pageConsole.attributes[0] * static_cast<std::size_t>(kept));
    for (int y = kept; y < kMaxRows; ++y) ClearRow(y, 0);
  }
  // Cells beyond the buffer are kept blank, so that growing shows blanks.
  for (int y = 0; y < kMaxRows; ++y) {
    if (y >= rows) {
      ClearRow(y, 0);
    } else {
      ClearRow(y, columns);
    }
  }
  pageConsole.size = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
  pageConsole.cursor.X = static_cast<SHORT>(Clamp(pageConsole.cursor.X, 0, columns - 1));
  pageConsole.cursor.Y = static_cast<SHORT>(Clamp(pageConsole.cursor.Y - shift, 0, rows - 1));
  for (bool& changed : pageConsole.rowChanged) changed = true;
  pageConsole.cursorChanged = true;
}

}  // namespace

void TakePageSize() {
  const int packed = PageTakeSize();
  if (packed == 0) return;
  const int columns = Clamp(packed >> 16, 1, kMaxColumns);
  const int rows = Clamp(packed & 0xFFFF, 1, kMaxRows);
  if (columns == pageConsole.size.X && rows == pageConsole.size.Y) return;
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
  PagePostScreen(columns, pageConsole.size.Y, pageConsole.cursor.X, pageConsole.cursor.Y,
                 static_cast<int>(pageConsole.cursorInfo.dwSize),
                 pageConsole.cursorInfo.bVisible ? 1 : 0);
}
