#include "support/memory_console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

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

// ---- The handles: a table of their own, apart from the layer's.

// A handle is kFirstHandle plus four times its slot: a multiple of four, as
// Win32 handles are, and far above the layer's own handles (4 to 256), so
// that the layer's CloseHandle does not know it and fails.
constexpr std::intptr_t kFirstHandle = 0x10000;
constexpr int kSlotCount = 64;

struct Slot {
  MemoryConsole* console;  // null: free
  bool input;              // the input buffer, not the screen
};

Slot slots[kSlotCount];
MemoryConsole* attachedConsole = nullptr;

HANDLE OpenSlot(MemoryConsole* console, bool input) {
  for (int index = 0; index < kSlotCount; ++index) {
    if (slots[index].console == nullptr) {
      slots[index] = {console, input};
      return reinterpret_cast<HANDLE>(kFirstHandle + std::intptr_t{index} * 4);
    }
  }
  return INVALID_HANDLE_VALUE;
}

const Slot* SlotOf(HANDLE handle) {
  const std::intptr_t offset = reinterpret_cast<std::intptr_t>(handle) - kFirstHandle;
  if (offset < 0 || offset % 4 != 0 || offset / 4 >= kSlotCount) return nullptr;
  const Slot* slot = &slots[offset / 4];
  return slot->console != nullptr ? slot : nullptr;
}

// The console behind either of its handles.
MemoryConsole* ConsoleOf(HANDLE handle) {
  const Slot* slot = SlotOf(handle);
  return slot != nullptr ? slot->console : nullptr;
}

MemoryConsole* ScreenOf(HANDLE handle) {
  const Slot* slot = SlotOf(handle);
  return slot != nullptr && !slot->input ? slot->console : nullptr;
}

MemoryConsole* InputOf(HANDLE handle) {
  const Slot* slot = SlotOf(handle);
  return slot != nullptr && slot->input ? slot->console : nullptr;
}

// ---- The buffer.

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

// ---- The tests' side.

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
  return {OpenSlot(console, false), OpenSlot(console, true)};
}

void DestroyMemoryConsole(const MemoryConsoleHandles& handles) {
  MemoryConsole* console = ConsoleOf(handles.screen);
  if (console == nullptr) return;
  if (console == attachedConsole) attachedConsole = nullptr;
  for (Slot& slot : slots) {
    if (slot.console == console) slot = Slot{};
  }
  delete console;
}

void AttachMemoryConsole(const MemoryConsoleHandles& handles) {
  attachedConsole = ConsoleOf(handles.screen);
}

void DetachMemoryConsole() { attachedConsole = nullptr; }

CHAR_INFO MemoryConsoleCell(HANDLE console, int x, int y) {
  MemoryConsole* memory = ConsoleOf(console);
  if (memory == nullptr || !InBuffer(*memory, x, y)) return CHAR_INFO{};
  return CellAt(*memory, x, y);
}

std::string MemoryConsoleRow(HANDLE console, int y) {
  MemoryConsole* memory = ConsoleOf(console);
  std::string row;
  if (memory == nullptr || !InBuffer(*memory, 0, y)) return row;
  for (int x = 0; x < memory->width; ++x) row.push_back(CellAt(*memory, x, y).Char.AsciiChar);
  return row;
}

void FillMemoryConsole(HANDLE console, char c, WORD attributes) {
  if (MemoryConsole* memory = ConsoleOf(console)) {
    CHAR_INFO cell = Blank(attributes);
    cell.Char.AsciiChar = c;
    std::fill(memory->cells.begin(), memory->cells.end(), cell);
  }
}

MemoryConsoleCalls MemoryConsoleCallCounts(HANDLE console) {
  MemoryConsole* memory = ConsoleOf(console);
  return memory != nullptr ? memory->calls : MemoryConsoleCalls{};
}

void QueueInputRecord(HANDLE console, const INPUT_RECORD& record) {
  if (MemoryConsole* memory = ConsoleOf(console)) memory->input.push_back(record);
}

std::size_t PendingInputRecords(HANDLE console) {
  MemoryConsole* memory = ConsoleOf(console);
  return memory != nullptr ? memory->input.size() : 0;
}

void FailMemoryConsolePeek(HANDLE console, bool fail) {
  if (MemoryConsole* memory = ConsoleOf(console)) memory->peekFails = fail;
}

// ---- The Win32 calls.

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                          DWORD dwCreationDisposition, DWORD /*dwFlagsAndAttributes*/,
                          HANDLE /*hTemplateFile*/) {
  if (lpFileName == nullptr || std::strcmp(lpFileName, "CONIN$") != 0 ||
      dwCreationDisposition != OPEN_EXISTING || (dwDesiredAccess & GENERIC_READ) == 0 ||
      attachedConsole == nullptr) {
    return INVALID_HANDLE_VALUE;
  }
  return OpenSlot(attachedConsole, true);
}

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode) {
  const Slot* slot = SlotOf(hConsoleHandle);
  if (slot == nullptr || lpMode == nullptr) return FALSE;
  *lpMode = slot->input ? slot->console->inputMode : slot->console->outputMode;
  return TRUE;
}

BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode) {
  const Slot* slot = SlotOf(hConsoleHandle);
  if (slot == nullptr) return FALSE;
  (slot->input ? slot->console->inputMode : slot->console->outputMode) = dwMode;
  return TRUE;
}

BOOL WINAPI GetConsoleCursorInfo(HANDLE hConsoleOutput, CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  MemoryConsole* console = ScreenOf(hConsoleOutput);
  if (console == nullptr || lpConsoleCursorInfo == nullptr) return FALSE;
  *lpConsoleCursorInfo = console->cursorInfo;
  return TRUE;
}

BOOL WINAPI SetConsoleCursorInfo(HANDLE hConsoleOutput,
                                 const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  MemoryConsole* console = ScreenOf(hConsoleOutput);
  if (console == nullptr) return FALSE;
  ++console->calls.cursorInfoSets;
  const CONSOLE_CURSOR_INFO* info = lpConsoleCursorInfo;
  if (info == nullptr || info->dwSize < 1 || info->dwSize > 100) return FALSE;
  console->cursorInfo = {info->dwSize, info->bVisible ? TRUE : FALSE};
  return TRUE;
}

BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                       CONSOLE_SCREEN_BUFFER_INFO* lpConsoleScreenBufferInfo) {
  MemoryConsole* console = ScreenOf(hConsoleOutput);
  if (console == nullptr || lpConsoleScreenBufferInfo == nullptr) return FALSE;
  const SHORT right = static_cast<SHORT>(console->width - 1);
  const SHORT bottom = static_cast<SHORT>(console->height - 1);
  *lpConsoleScreenBufferInfo = {{console->width, console->height},
                                console->cursor,
                                7,
                                {0, 0, right, bottom},
                                {console->width, console->height}};
  return TRUE;
}

// Copies the buffer's cells at bufferCoord into writeRegion, clipped to the
// screen and to the source buffer; writeRegion comes back as what was written.
BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* buffer, COORD bufferSize,
                                COORD bufferCoord, SMALL_RECT* writeRegion) {
  MemoryConsole* screen = ScreenOf(hConsoleOutput);
  if (screen == nullptr) return FALSE;
  MemoryConsole& console = *screen;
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
BOOL WINAPI ScrollConsoleScreenBufferA(HANDLE hConsoleOutput, const SMALL_RECT* scroll,
                                       const SMALL_RECT* clip, COORD destination,
                                       const CHAR_INFO* fill) {
  MemoryConsole* screen = ScreenOf(hConsoleOutput);
  if (screen == nullptr) return FALSE;
  MemoryConsole& console = *screen;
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

BOOL WINAPI SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition) {
  MemoryConsole* console = ScreenOf(hConsoleOutput);
  if (console == nullptr) return FALSE;
  ++console->calls.cursorPlacements;
  if (!InBuffer(*console, dwCursorPosition.X, dwCursorPosition.Y)) return FALSE;
  console->cursor = dwCursorPosition;
  return TRUE;
}

namespace {

// Copies up to length pending records; remove takes them out of the queue.
// An empty queue gives 0 records at once: nothing could ever fill it while
// the caller waits.
BOOL ReadInput(MemoryConsole& console, INPUT_RECORD* records, DWORD length, DWORD* read,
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

}  // namespace

BOOL WINAPI PeekConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  MemoryConsole* console = InputOf(hConsoleInput);
  if (console == nullptr) return FALSE;
  return ReadInput(*console, lpBuffer, nLength, lpNumberOfEventsRead, false);
}

BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  MemoryConsole* console = InputOf(hConsoleInput);
  if (console == nullptr) return FALSE;
  return ReadInput(*console, lpBuffer, nLength, lpNumberOfEventsRead, true);
}
