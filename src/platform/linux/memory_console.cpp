#include "platform/linux/memory_console.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/linux/handle_table.h"

struct MemoryConsole {
  SHORT width;
  SHORT height;
  std::vector<CHAR_INFO> cells;  // row by row, width x height
  COORD cursor;
  CONSOLE_CURSOR_INFO cursorInfo;
  DWORD inputMode;
  DWORD outputMode;
  std::deque<INPUT_RECORD> input;
  bool peekFails;
  MemoryConsoleCalls calls;
};

namespace {

MemoryConsole* attachedConsole = nullptr;

MemoryConsole* ConsoleOf(HANDLE handle) {
  HandleEntry* entry = LookUpHandle(handle);
  return entry != nullptr && entry->console != nullptr ? entry->console : nullptr;
}

bool InBuffer(const MemoryConsole& console, int x, int y) {
  return x >= 0 && y >= 0 && x < console.width && y < console.height;
}

// x and y lie inside the buffer, so the index is never negative.
std::size_t CellIndex(const MemoryConsole& console, int x, int y) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(console.width) +
         static_cast<std::size_t>(x);
}

CHAR_INFO& CellAt(MemoryConsole& console, int x, int y) {
  return console.cells[CellIndex(console, x, y)];
}

CHAR_INFO Blank(WORD attributes) {
  CHAR_INFO cell{};
  cell.Char.AsciiChar = ' ';
  cell.Attributes = attributes;
  return cell;
}

}  // namespace

MemoryConsoleHandles CreateMemoryConsole(SHORT width, SHORT height) {
  auto* console = new MemoryConsole{};
  console->width = width;
  console->height = height;
  console->cells.assign(static_cast<std::size_t>(width * height), Blank(7));
  console->cursorInfo = {25, TRUE};
  console->inputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                       ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                       ENABLE_EXTENDED_FLAGS;
  console->outputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  return {OpenHandle({HandleKind::MemoryScreen, -1, false, false, console}),
          OpenHandle({HandleKind::MemoryInput, -1, true, false, console})};
}

void DestroyMemoryConsole(const MemoryConsoleHandles& handles) {
  MemoryConsole* console = ConsoleOf(handles.screen);
  if (console == attachedConsole) attachedConsole = nullptr;
  CloseHandle(handles.screen);
  CloseHandle(handles.input);
  delete console;
}

void AttachMemoryConsole(const MemoryConsoleHandles& handles) {
  attachedConsole = ConsoleOf(handles.screen);
}

void DetachMemoryConsole() { attachedConsole = nullptr; }

MemoryConsole* AttachedMemoryConsole() { return attachedConsole; }

CHAR_INFO MemoryConsoleCell(HANDLE screen, int x, int y) {
  MemoryConsole* console = ConsoleOf(screen);
  if (console == nullptr || !InBuffer(*console, x, y)) return CHAR_INFO{};
  return CellAt(*console, x, y);
}

std::string MemoryConsoleRow(HANDLE screen, int y) {
  MemoryConsole* console = ConsoleOf(screen);
  std::string row;
  if (console == nullptr || !InBuffer(*console, 0, y)) return row;
  for (int x = 0; x < console->width; ++x) row.push_back(CellAt(*console, x, y).Char.AsciiChar);
  return row;
}

void FillMemoryConsole(HANDLE screen, char c, WORD attributes) {
  if (MemoryConsole* console = ConsoleOf(screen)) {
    CHAR_INFO cell = Blank(attributes);
    cell.Char.AsciiChar = c;
    std::fill(console->cells.begin(), console->cells.end(), cell);
  }
}

MemoryConsoleCalls MemoryConsoleCallCounts(HANDLE screen) {
  MemoryConsole* console = ConsoleOf(screen);
  return console != nullptr ? console->calls : MemoryConsoleCalls{};
}

void QueueInputRecord(HANDLE input, const INPUT_RECORD& record) {
  if (MemoryConsole* console = ConsoleOf(input)) console->input.push_back(record);
}

std::size_t PendingInputRecords(HANDLE input) {
  MemoryConsole* console = ConsoleOf(input);
  return console != nullptr ? console->input.size() : 0;
}

void FailMemoryConsolePeek(HANDLE input, bool fail) {
  if (MemoryConsole* console = ConsoleOf(input)) console->peekFails = fail;
}

BOOL MemoryGetConsoleMode(MemoryConsole& console, bool input, DWORD* mode) {
  if (mode == nullptr) return FALSE;
  *mode = input ? console.inputMode : console.outputMode;
  return TRUE;
}

BOOL MemorySetConsoleMode(MemoryConsole& console, bool input, DWORD mode) {
  (input ? console.inputMode : console.outputMode) = mode;
  return TRUE;
}

BOOL MemoryGetCursorInfo(MemoryConsole& console, CONSOLE_CURSOR_INFO* info) {
  if (info == nullptr) return FALSE;
  *info = console.cursorInfo;
  return TRUE;
}

BOOL MemorySetCursorInfo(MemoryConsole& console, const CONSOLE_CURSOR_INFO* info) {
  ++console.calls.cursorInfoSets;
  if (info == nullptr || info->dwSize < 1 || info->dwSize > 100) return FALSE;
  console.cursorInfo = {info->dwSize, info->bVisible ? TRUE : FALSE};
  return TRUE;
}

BOOL MemoryGetScreenBufferInfo(MemoryConsole& console, CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (info == nullptr) return FALSE;
  const SHORT right = static_cast<SHORT>(console.width - 1);
  const SHORT bottom = static_cast<SHORT>(console.height - 1);
  *info = {{console.width, console.height},
           console.cursor,
           7,
           {0, 0, right, bottom},
           {console.width, console.height}};
  return TRUE;
}

// Copies the buffer's cells at bufferCoord into writeRegion, clipped to the
// screen and to the source buffer; writeRegion comes back as what was written.
BOOL MemoryWriteOutput(MemoryConsole& console, const CHAR_INFO* buffer, COORD bufferSize,
                       COORD bufferCoord, SMALL_RECT* writeRegion) {
  ++console.calls.writes;
  if (buffer == nullptr || writeRegion == nullptr || bufferCoord.X < 0 || bufferCoord.Y < 0 ||
      bufferCoord.X >= bufferSize.X || bufferCoord.Y >= bufferSize.Y) {
    return FALSE;
  }
  const SMALL_RECT wanted = *writeRegion;
  const int left = std::max<int>(wanted.Left, 0);
  const int top = std::max<int>(wanted.Top, 0);
  const int right = std::min({static_cast<int>(wanted.Right), console.width - 1,
                              wanted.Left + (bufferSize.X - bufferCoord.X) - 1});
  const int bottom = std::min({static_cast<int>(wanted.Bottom), console.height - 1,
                               wanted.Top + (bufferSize.Y - bufferCoord.Y) - 1});
  if (left > right || top > bottom) {
    *writeRegion = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(left - 1),
                    static_cast<SHORT>(top - 1)};
    return TRUE;
  }
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int sourceX = bufferCoord.X + (x - wanted.Left);
      const int sourceY = bufferCoord.Y + (y - wanted.Top);
      CellAt(console, x, y) = buffer[static_cast<std::size_t>(sourceY * bufferSize.X + sourceX)];
    }
  }
  *writeRegion = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                  static_cast<SHORT>(bottom)};
  return TRUE;
}

// Moves the scroll rectangle (clipped to the screen) so that its top left
// lands on destination; cells it leaves, and that the moved block does not
// cover, take the fill cell. Only cells inside the clip rectangle change.
BOOL MemoryScroll(MemoryConsole& console, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                  COORD destination, const CHAR_INFO* fill) {
  ++console.calls.scrolls;
  if (scroll == nullptr || fill == nullptr) return FALSE;
  const int left = std::max<int>(scroll->Left, 0);
  const int top = std::max<int>(scroll->Top, 0);
  const int right = std::min<int>(scroll->Right, console.width - 1);
  const int bottom = std::min<int>(scroll->Bottom, console.height - 1);
  if (left > right || top > bottom) return FALSE;
  SMALL_RECT clipRect = {0, 0, static_cast<SHORT>(console.width - 1),
                         static_cast<SHORT>(console.height - 1)};
  if (clip != nullptr) {
    clipRect = {std::max(clipRect.Left, clip->Left), std::max(clipRect.Top, clip->Top),
                std::min(clipRect.Right, clip->Right), std::min(clipRect.Bottom, clip->Bottom)};
  }
  auto inClip = [&](int x, int y) {
    return x >= clipRect.Left && x <= clipRect.Right && y >= clipRect.Top && y <= clipRect.Bottom;
  };
  const std::vector<CHAR_INFO> before = console.cells;
  auto cellBefore = [&](int x, int y) { return before[CellIndex(console, x, y)]; };
  const int dx = destination.X - left;
  const int dy = destination.Y - top;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (inClip(x, y)) CellAt(console, x, y) = *fill;
    }
  }
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int toX = x + dx;
      const int toY = y + dy;
      if (InBuffer(console, toX, toY) && inClip(toX, toY)) {
        CellAt(console, toX, toY) = cellBefore(x, y);
      }
    }
  }
  return TRUE;
}

BOOL MemorySetCursorPosition(MemoryConsole& console, COORD position) {
  ++console.calls.cursorPlacements;
  if (!InBuffer(console, position.X, position.Y)) return FALSE;
  console.cursor = position;
  return TRUE;
}

// Copies up to length pending records; remove takes them out of the queue.
// An empty queue gives 0 records at once: nothing could ever fill it while
// the caller waits.
BOOL MemoryReadInput(MemoryConsole& console, INPUT_RECORD* records, DWORD length, DWORD* read,
                     bool remove) {
  if (records == nullptr || read == nullptr) return FALSE;
  if (!remove && console.peekFails) return FALSE;
  DWORD count = 0;
  while (count < length && count < console.input.size()) {
    records[count] = console.input[count];
    ++count;
  }
  if (remove) console.input.erase(console.input.begin(), console.input.begin() + count);
  *read = count;
  return TRUE;
}
