// The terminal console's screen side, the top of the layer: the terminal is
// the whole screen buffer. Cells are drawn at their place as code page 437
// glyphs in UTF-8, the console's cursor is tracked here and the terminal's
// cursor put back on it after every call, and every call sends its bytes
// with one write().
#include "platform/linux/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "platform/common/cp437.h"
#include "platform/linux/terminal_input.h"
#include "platform/linux/terminal_restore.h"
#include "platform/linux/terminal_sequences.h"
#include "platform/linux/terminal_state.h"

// ---- Colours ----------------------------------------------------------------

int FormatAttribute(WORD attributes, char* text) {
  // Console colour bits are blue 1, green 2, red 4; SGR counts red 1,
  // green 2, blue 4.
  constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  constexpr int kDefaultForeground = 7;  // grey: red, green and blue at normal intensity
  constexpr int kDefaultBackground = 0;  // black
  const int foreground = attributes & 0x0F;
  const int background = (attributes >> 4) & 0x0F;
  std::size_t n = 0;
  text[n++] = kSgrResetParameter;
  // Grey on black is the console's default look, and a terminal's default
  // look is its own foreground and background (which may be dark on light):
  // the reset alone draws it.
  if (foreground == kDefaultForeground && background == kDefaultBackground) {
    return static_cast<int>(n);
  }
  const int fg =
      ((foreground & 8) != 0 ? kSgrBrightForeground : kSgrForeground) + kSgrColour[foreground & 7];
  const int bg =
      ((background & 8) != 0 ? kSgrBrightBackground : kSgrBackground) + kSgrColour[background & 7];
  text[n++] = static_cast<char>(kParameterSeparator);
  n = AppendNumber(text, n, fg);
  text[n++] = static_cast<char>(kParameterSeparator);
  n = AppendNumber(text, n, bg);
  return static_cast<int>(n);
}

CursorAfterResize PlaceCursorAfterResize(int columnBefore, COORD found, COORD size) {
  // A cursor that stood a whole number of new widths along its row now
  // stands past the last column of a row: where the terminal reflows its
  // rows, the cells before it fill whole rows of the new width; where it
  // cuts them, the row keeps its first new width of cells. Either way the
  // terminal reports the last column, the nearest place it can show.
  const bool pastLastColumn =
      columnBefore > 0 && columnBefore % size.X == 0 && found.X == size.X - 1;
  if (!pastLastColumn) return {found, false};
  if (found.Y + 1 < size.Y) return {{0, static_cast<SHORT>(found.Y + 1)}, false};
  return {{0, static_cast<SHORT>(size.Y - 1)}, true};
}

namespace {

// ---- Output buffer ----------------------------------------------------------

// One call's bytes. The largest call the program makes, a 255-cell piece
// of one row, needs at most 14 (position) + 255 x (11 colours + 3 glyph)
// + 4 (reset) + 14 (cursor back) = 3,602 bytes, even
// if every cell changed colour. Calls beyond the buffer (whole screens of
// changing colours) are sent in buffer-sized writes as it fills.
constexpr std::size_t kOutputBytes = 16384;

struct ScreenOutput {
  int fd;              // where the bytes go
  std::size_t length;  // bytes waiting
  bool failed;         // a write failed: the call reports it
  char bytes[kOutputBytes];
} output;

void FlushOutput() {
  if (!output.failed && !WriteFully(output.fd, output.bytes, output.length)) output.failed = true;
  output.length = 0;
}

void Put(const char* bytes, std::size_t n) {
  if (output.length + n > kOutputBytes) FlushOutput();
  std::memcpy(output.bytes + output.length, bytes, n);
  output.length += n;
}

void PutText(const char* text) { Put(text, std::strlen(text)); }

void PutByte(char byte) { Put(&byte, 1); }

// CSI row ; column H for the cell (x, y) counted from 0.
void PutCursorAt(int x, int y) {
  char text[24];
  Put(text, AppendCursorAt(text, 0, x, y));
}

void PutAttribute(WORD attributes) {
  char text[16];
  const int n = FormatAttribute(attributes, text);
  PutText(kCsi);
  Put(text, static_cast<std::size_t>(n));
  PutByte(kSgrFinal);
}

void PutGlyph(CHAR c) {
  const Cp437Glyph& glyph = Cp437GlyphOf(static_cast<unsigned char>(c));
  Put(reinterpret_cast<const char*>(glyph.bytes), glyph.length);
}

// ---- Drawing ----------------------------------------------------------------

// Starts a call's bytes. The terminal's line wrapping is left as it was
// found: a glyph drawn in its last column leaves a wrap pending, and every
// call's bytes end in a cursor positioning, which cancels it before anything
// else is printed (each row is drawn from a positioning of its own, and a
// scroll is line feeds on the bottom row, which wrap nothing either).
void BeginDrawing(int fd) {
  output.fd = fd;
  output.length = 0;
  output.failed = false;
  if (terminal.screenFd != fd) NoteScreenTaken(fd);
}

// Ends a call: the terminal's own colours back, its cursor onto the
// console's, and the bytes sent.
BOOL EndDrawing() {
  PutText(kSgrReset);
  PutCursorAt(terminal.cursor.X, terminal.cursor.Y);
  FlushOutput();
  return output.failed ? FALSE : TRUE;
}

// ---- Screen state -----------------------------------------------------------

// For every screen call: the size now, and the cursor. The cursor is learnt
// from the terminal on the first call and again after every size change,
// since the terminal may have moved it (tmux and others reflow their text
// on a resize); between changes the layer tracks it itself. Without an
// answer it starts at column 0 of the bottom row, and is kept inside the
// screen when the screen shrinks.
bool PrepareScreen(const HandleEntry& entry, COORD* size) {
  winsize window{};
  if (ioctl(entry.fd, TIOCGWINSZ, &window) != 0) return false;
  // Taken first, so that the replies come back unechoed.
  TakeTerminal(entry.fd);
  // A size change is seen by the signal's count or, should a key come in
  // before the signal thread has counted it, by the kernel's size itself.
  const unsigned resizes = ResizesNoted();
  const COORD kernelSize = KernelSize(window);
  bool guessCursor = false;
  bool resized = false;
  const SHORT columnBefore = terminal.cursor.X;
  if (!terminal.cursorKnown || resizes != terminal.cursorLearntAt ||
      kernelSize.X != terminal.kernelSizeThen.X || kernelSize.Y != terminal.kernelSizeThen.Y) {
    const bool first = !terminal.cursorKnown;
    terminal.cursorKnown = true;
    terminal.cursorLearntAt = resizes;
    terminal.kernelSizeThen = kernelSize;
    const bool sizeless = kernelSize.X == 0 || kernelSize.Y == 0;
    const TerminalAnswer answer = AskTerminal(entry.fd, sizeless);
    if (answer.hasSize) terminal.learntSize = answer.size;
    if (answer.hasCursor) terminal.cursor = answer.cursor;
    guessCursor = first && !answer.hasCursor;
    resized = !first;
  }
  *size = ScreenSize(window);
  if (guessCursor) terminal.cursor = {0, static_cast<SHORT>(size->Y - 1)};
  if (terminal.cursor.X >= size->X) terminal.cursor.X = static_cast<SHORT>(size->X - 1);
  if (terminal.cursor.Y >= size->Y) terminal.cursor.Y = static_cast<SHORT>(size->Y - 1);
  if (resized) {
    const CursorAfterResize placed = PlaceCursorAfterResize(columnBefore, terminal.cursor, *size);
    terminal.cursor = placed.cursor;
    if (placed.scroll) {
      // The next row is below the screen: the screen moves up a row, the
      // top row into the scrollback, as a line feed at the bottom does.
      BeginDrawing(entry.fd);
      PutCursorAt(0, size->Y - 1);
      PutText(kLineFeed);
      EndDrawing();
    }
  }
  return true;
}

bool Covers(const SMALL_RECT& rect, COORD size) {
  return rect.Left <= 0 && rect.Top <= 0 && rect.Right >= size.X - 1 && rect.Bottom >= size.Y - 1;
}

}  // namespace

// ---- Console calls ----------------------------------------------------------

BOOL TerminalGetScreenBufferInfo(const HandleEntry& entry, CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (info == nullptr) return FALSE;
  TerminalLock lock;
  COORD size{};
  if (!PrepareScreen(entry, &size)) return FALSE;
  const SHORT right = static_cast<SHORT>(size.X - 1);
  const SHORT bottom = static_cast<SHORT>(size.Y - 1);
  *info = {size, terminal.cursor, 7, {0, 0, right, bottom}, size};
  return TRUE;
}

// The cells of the buffer at bufferCoord go to writeRegion, clipped to the
// screen and to the buffer; writeRegion comes back as what was written.
BOOL TerminalWriteOutput(const HandleEntry& entry, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion) {
  if (buffer == nullptr || writeRegion == nullptr || bufferSize.X <= 0 || bufferSize.Y <= 0 ||
      bufferCoord.X < 0 || bufferCoord.Y < 0 || bufferCoord.X >= bufferSize.X ||
      bufferCoord.Y >= bufferSize.Y) {
    return FALSE;
  }
  TerminalLock lock;
  COORD size{};
  if (!PrepareScreen(entry, &size)) return FALSE;
  const SMALL_RECT wanted = *writeRegion;
  const int left = wanted.Left > 0 ? wanted.Left : 0;
  const int top = wanted.Top > 0 ? wanted.Top : 0;
  int right = wanted.Right < size.X - 1 ? wanted.Right : size.X - 1;
  int bottom = wanted.Bottom < size.Y - 1 ? wanted.Bottom : size.Y - 1;
  if (right > wanted.Left + (bufferSize.X - bufferCoord.X) - 1) {
    right = wanted.Left + (bufferSize.X - bufferCoord.X) - 1;
  }
  if (bottom > wanted.Top + (bufferSize.Y - bufferCoord.Y) - 1) {
    bottom = wanted.Top + (bufferSize.Y - bufferCoord.Y) - 1;
  }
  if (left > right || top > bottom) {
    *writeRegion = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(left - 1),
                    static_cast<SHORT>(top - 1)};
    return TRUE;
  }
  BeginDrawing(entry.fd);
  int drawn = -1;  // the attribute the terminal has now; none yet
  for (int y = top; y <= bottom; ++y) {
    PutCursorAt(left, y);
    const std::size_t row = static_cast<std::size_t>(bufferCoord.Y + (y - wanted.Top)) *
                            static_cast<std::size_t>(bufferSize.X);
    for (int x = left; x <= right; ++x) {
      const CHAR_INFO& cell =
          buffer[row + static_cast<std::size_t>(bufferCoord.X + (x - wanted.Left))];
      if (cell.Attributes != drawn) {
        PutAttribute(cell.Attributes);
        drawn = cell.Attributes;
      }
      PutGlyph(cell.Char.AsciiChar);
    }
  }
  *writeRegion = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                  static_cast<SHORT>(bottom)};
  return EndDrawing();
}

// The whole buffer moves up by n = Top rows: the top n rows leave through
// the top into the terminal's scrollback, as ordinary output's would (line
// feeds on the bottom row, in the terminal's own colours), and the n new
// rows are painted with the fill cell, since not every terminal erases in
// the current background. A blank in the terminal's own colours (grey on
// black) is what the line feeds leave already, and is not painted: a
// terminal that reflows its rows on a resize counts painted blanks as text
// (tmux then gives such a row a blank row of its own when it narrows). With
// n at least H (a one-row screen scrolled by one) every row leaves and every
// row is new: the screen is blank in the fill.
BOOL TerminalScroll(const HandleEntry& entry, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                    COORD destination, const CHAR_INFO* fill) {
  if (scroll == nullptr || fill == nullptr) return FALSE;
  TerminalLock lock;
  COORD size{};
  if (!PrepareScreen(entry, &size)) return FALSE;
  const int top = scroll->Top > 0 ? scroll->Top : 0;
  const bool wholeBuffer = scroll->Left <= 0 && scroll->Right >= size.X - 1 &&
                           scroll->Bottom >= size.Y - 1 && top >= 1 && destination.X == 0 &&
                           destination.Y == 0 && (clip == nullptr || Covers(*clip, size));
  if (!wholeBuffer) return FALSE;
  const int rows = top < size.Y ? top : size.Y;
  BeginDrawing(entry.fd);
  PutText(kSgrReset);
  PutCursorAt(0, size.Y - 1);
  for (int i = 0; i < rows; ++i) PutText(kLineFeed);
  char colours[16];
  const int colourLength = FormatAttribute(fill->Attributes, colours);
  const bool ownBlank = fill->Char.AsciiChar == ' ' && colourLength == 1;
  if (ownBlank) return EndDrawing();
  PutAttribute(fill->Attributes);
  for (int y = size.Y - rows; y < size.Y; ++y) {
    PutCursorAt(0, y);
    for (int x = 0; x < size.X; ++x) PutGlyph(fill->Char.AsciiChar);
  }
  return EndDrawing();
}

BOOL TerminalSetCursorPosition(const HandleEntry& entry, COORD position) {
  TerminalLock lock;
  COORD size{};
  if (!PrepareScreen(entry, &size)) return FALSE;
  if (position.X < 0 || position.Y < 0 || position.X >= size.X || position.Y >= size.Y) {
    return FALSE;
  }
  terminal.cursor = position;
  BeginDrawing(entry.fd);
  PutCursorAt(position.X, position.Y);
  FlushOutput();
  return output.failed ? FALSE : TRUE;
}

// A terminal cannot report its cursor: the answer is what was last set, 25
// and visible before anything was.
BOOL TerminalGetCursorInfo(const HandleEntry& entry, CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr || !isatty(entry.fd)) return FALSE;
  TerminalLock lock;
  *info = terminal.cursorInfo;
  return TRUE;
}

// Visibility always; the shape only when the size changes, so that a
// program which keeps the size keeps the terminal's own shape.
BOOL TerminalSetCursorInfo(const HandleEntry& entry, const CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr || info->dwSize < 1 || info->dwSize > 100 || !isatty(entry.fd)) {
    return FALSE;
  }
  TerminalLock lock;
  BeginDrawing(entry.fd);
  if (info->dwSize != terminal.cursorInfo.dwSize) {
    PutText(info->dwSize < 50 ? kCursorUnderline : kCursorBlock);
    terminal.shapeChanged = true;
  }
  PutText(info->bVisible ? kCursorShow : kCursorHide);
  terminal.cursorInfo = {info->dwSize, info->bVisible ? TRUE : FALSE};
  FlushOutput();
  return output.failed ? FALSE : TRUE;
}
