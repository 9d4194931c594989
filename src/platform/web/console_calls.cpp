// The Win32 console calls on the page console, and CreateFileA, which opens
// nothing but the console input ("CONIN$"). A screen call on the input
// handle, or the reverse, fails as on Windows.
//
// The test programs link a memory console in place of this file
// (tests/support/memory_console.cpp), which defines the same calls; the
// linker then takes nothing from here.
#include <algorithm>
#include <cstring>

#include "platform/common/cp437.h"
#include "platform/web/page_console.h"
#include "platform/web/page_handles.h"

namespace {

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// The cells of the rectangle [left, right] x [top, bottom], which lies in
// the buffer, become `cells` (row-major, `stride` cells a row).
void PutCells(int left, int top, int right, int bottom, const CHAR_INFO* cells, int stride) {
  for (int y = top; y <= bottom; ++y) {
    const CHAR_INFO* row = cells + static_cast<std::ptrdiff_t>(y - top) * stride;
    for (int x = left; x <= right; ++x) {
      pageConsole.chars[y][x] = static_cast<unsigned char>(row[x - left].Char.AsciiChar);
      pageConsole.attributes[y][x] = row[x - left].Attributes;
    }
    pageConsole.rowChanged[y] = true;
  }
}

}  // namespace

// ---- Opening the input, and the modes ---------------------------------------

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                          DWORD dwCreationDisposition, DWORD /*dwFlagsAndAttributes*/,
                          HANDLE /*hTemplateFile*/) {
  if (lpFileName == nullptr || std::strcmp(lpFileName, "CONIN$") != 0 ||
      dwCreationDisposition != OPEN_EXISTING || (dwDesiredAccess & GENERIC_READ) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  return OpenPageConsoleInput();
}

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode) {
  if (lpMode == nullptr) return FALSE;
  if (IsPageInputHandle(hConsoleHandle)) {
    *lpMode = pageConsole.inputMode;
    return TRUE;
  }
  if (IsPageScreenHandle(hConsoleHandle)) {
    *lpMode = pageConsole.outputMode;
    return TRUE;
  }
  return FALSE;
}

// The modes are kept and reported. The page console has no line editing or
// echo of its own to switch, and no Ctrl+C to process: of the input modes
// only ENABLE_WINDOW_INPUT changes anything (size records are reported).
BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode) {
  if (IsPageInputHandle(hConsoleHandle)) {
    pageConsole.inputMode = dwMode;
    return TRUE;
  }
  if (IsPageScreenHandle(hConsoleHandle)) {
    pageConsole.outputMode = dwMode;
    return TRUE;
  }
  return FALSE;
}

// ---- The cursor -------------------------------------------------------------

BOOL WINAPI GetConsoleCursorInfo(HANDLE hConsoleOutput, CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  if (!IsPageScreenHandle(hConsoleOutput) || lpConsoleCursorInfo == nullptr) return FALSE;
  *lpConsoleCursorInfo = pageConsole.cursorInfo;
  return TRUE;
}

BOOL WINAPI SetConsoleCursorInfo(HANDLE hConsoleOutput,
                                 const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  if (!IsPageScreenHandle(hConsoleOutput) || lpConsoleCursorInfo == nullptr ||
      lpConsoleCursorInfo->dwSize < 1 || lpConsoleCursorInfo->dwSize > 100) {
    return FALSE;
  }
  TakePageSize();
  pageConsole.cursorInfo = {lpConsoleCursorInfo->dwSize,
                            lpConsoleCursorInfo->bVisible ? TRUE : FALSE};
  pageConsole.cursorChanged = true;
  PresentScreen();
  return TRUE;
}

BOOL WINAPI SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition) {
  if (!IsPageScreenHandle(hConsoleOutput)) return FALSE;
  TakePageSize();
  if (dwCursorPosition.X < 0 || dwCursorPosition.Y < 0 ||
      dwCursorPosition.X >= pageConsole.size.X || dwCursorPosition.Y >= pageConsole.size.Y) {
    return FALSE;
  }
  pageConsole.cursor = dwCursorPosition;
  pageConsole.cursorChanged = true;
  PresentScreen();
  return TRUE;
}

// ---- The screen buffer ------------------------------------------------------

BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                       CONSOLE_SCREEN_BUFFER_INFO* lpConsoleScreenBufferInfo) {
  if (!IsPageScreenHandle(hConsoleOutput) || lpConsoleScreenBufferInfo == nullptr) return FALSE;
  TakePageSize();
  if (pageConsole.size.X == 0) return FALSE;  // the page has not started the console
  // The window is the part of the buffer the page shows as it follows the
  // cursor; the user's own scrolling of the page is not reported.
  const COORD size = pageConsole.size;
  const COORD origin = pageConsole.windowOrigin;
  const SMALL_RECT window = {origin.X, origin.Y,
                             static_cast<SHORT>(origin.X + pageConsole.windowSize.X - 1),
                             static_cast<SHORT>(origin.Y + pageConsole.windowSize.Y - 1)};
  *lpConsoleScreenBufferInfo = {size, pageConsole.cursor, 7, window, size};
  return TRUE;
}

// The cells of the buffer at bufferCoord go to writeRegion, clipped to the
// screen and to the buffer; writeRegion comes back as what was written.
BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer,
                                COORD dwBufferSize, COORD dwBufferCoord,
                                SMALL_RECT* lpWriteRegion) {
  if (!IsPageScreenHandle(hConsoleOutput) || lpBuffer == nullptr || lpWriteRegion == nullptr ||
      dwBufferSize.X <= 0 || dwBufferSize.Y <= 0 || dwBufferCoord.X < 0 || dwBufferCoord.Y < 0 ||
      dwBufferCoord.X >= dwBufferSize.X || dwBufferCoord.Y >= dwBufferSize.Y) {
    return FALSE;
  }
  TakePageSize();
  const SMALL_RECT wanted = *lpWriteRegion;
  const int left = wanted.Left > 0 ? wanted.Left : 0;
  const int top = wanted.Top > 0 ? wanted.Top : 0;
  const int right =
      Clamp(wanted.Right, -1,
            std::min(pageConsole.size.X - 1, wanted.Left + (dwBufferSize.X - dwBufferCoord.X) - 1));
  const int bottom =
      Clamp(wanted.Bottom, -1,
            std::min(pageConsole.size.Y - 1, wanted.Top + (dwBufferSize.Y - dwBufferCoord.Y) - 1));
  if (left > right || top > bottom) {
    *lpWriteRegion = {static_cast<SHORT>(left), static_cast<SHORT>(top),
                      static_cast<SHORT>(left - 1), static_cast<SHORT>(top - 1)};
    return TRUE;
  }
  const CHAR_INFO* first =
      lpBuffer +
      static_cast<std::ptrdiff_t>(dwBufferCoord.Y + (top - wanted.Top)) * dwBufferSize.X +
      (dwBufferCoord.X + (left - wanted.Left));
  PutCells(left, top, right, bottom, first, dwBufferSize.X);
  *lpWriteRegion = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                    static_cast<SHORT>(bottom)};
  PresentScreen();
  return TRUE;
}

// The scroll rectangle (cut to the buffer) moves so that its top-left cell
// lands on dwDestinationOrigin; the cells it leaves that the move does not
// cover take the fill. Only cells inside the clip rectangle (the whole
// buffer without one) change.
BOOL WINAPI ScrollConsoleScreenBufferA(HANDLE hConsoleOutput, const SMALL_RECT* lpScrollRectangle,
                                       const SMALL_RECT* lpClipRectangle, COORD dwDestinationOrigin,
                                       const CHAR_INFO* lpFill) {
  if (!IsPageScreenHandle(hConsoleOutput) || lpScrollRectangle == nullptr || lpFill == nullptr) {
    return FALSE;
  }
  TakePageSize();
  const int width = pageConsole.size.X;
  const int height = pageConsole.size.Y;
  const int left = std::max<int>(lpScrollRectangle->Left, 0);
  const int top = std::max<int>(lpScrollRectangle->Top, 0);
  const int right = std::min<int>(lpScrollRectangle->Right, width - 1);
  const int bottom = std::min<int>(lpScrollRectangle->Bottom, height - 1);
  if (left > right || top > bottom) return FALSE;
  SMALL_RECT clip = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  if (lpClipRectangle != nullptr) {
    clip = {std::max<SHORT>(lpClipRectangle->Left, clip.Left),
            std::max<SHORT>(lpClipRectangle->Top, clip.Top),
            std::min<SHORT>(lpClipRectangle->Right, clip.Right),
            std::min<SHORT>(lpClipRectangle->Bottom, clip.Bottom)};
  }
  auto inClip = [&clip](int x, int y) {
    return x >= clip.Left && x <= clip.Right && y >= clip.Top && y <= clip.Bottom;
  };
  // The source is copied first: source and destination may overlap.
  static unsigned char chars[kMaxRows][kMaxColumns];
  static WORD attributes[kMaxRows][kMaxColumns];
  const std::size_t cells = static_cast<std::size_t>(right - left) + 1;  // a row of the source
  for (int y = top; y <= bottom; ++y) {
    std::memcpy(&chars[y][left], &pageConsole.chars[y][left], cells);
    std::memcpy(&attributes[y][left], &pageConsole.attributes[y][left], sizeof(WORD) * cells);
  }
  const auto fillChar = static_cast<unsigned char>(lpFill->Char.AsciiChar);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (!inClip(x, y)) continue;
      pageConsole.chars[y][x] = fillChar;
      pageConsole.attributes[y][x] = lpFill->Attributes;
      pageConsole.rowChanged[y] = true;
    }
  }
  const int dx = dwDestinationOrigin.X - left;
  const int dy = dwDestinationOrigin.Y - top;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int tx = x + dx;
      const int ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= width || ty >= height || !inClip(tx, ty)) continue;
      pageConsole.chars[ty][tx] = chars[y][x];
      pageConsole.attributes[ty][tx] = attributes[y][x];
      pageConsole.rowChanged[ty] = true;
    }
  }
  PresentScreen();
  return TRUE;
}

// ---- The input buffer -------------------------------------------------------

namespace {

// A queued record as a console input record: the character in the console's
// code page, 0 where code page 437 has none.
INPUT_RECORD InputRecordOf(const PageRecord& record) {
  INPUT_RECORD input{};
  // A size record tells of the buffer's size, which the page's size (the
  // window's) has set by the time the record is read (TakePageSize).
  if (record.kind == 2) {
    input.EventType = WINDOW_BUFFER_SIZE_EVENT;
    input.Event.WindowBufferSizeEvent.dwSize = pageConsole.size;
    return input;
  }
  input.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = input.Event.KeyEvent;
  key.bKeyDown = record.keyDown != 0 ? TRUE : FALSE;
  key.wRepeatCount = static_cast<WORD>(record.repeatCount);
  key.wVirtualKeyCode = static_cast<WORD>(record.virtualKeyCode);
  key.wVirtualScanCode = static_cast<WORD>(record.virtualScanCode);
  const auto codePoint = static_cast<char32_t>(record.unicodeChar);
  int byte = codePoint == 0 ? 0 : Cp437FromCodePoint(codePoint);
  // The control characters a key gives (Ctrl+letter, Enter, Backspace, Tab,
  // Esc, and 0x7F for Ctrl+Backspace) are themselves in every code page, as
  // the whole ASCII range is.
  if (codePoint > 0 && codePoint < 0x80) byte = static_cast<int>(codePoint);
  key.uChar.AsciiChar = static_cast<CHAR>(byte < 0 ? 0 : byte);
  key.dwControlKeyState = static_cast<DWORD>(record.controlKeyState);
  return input;
}

// Copies up to nLength records from the front of the queue; `take` removes them.
BOOL ReadInput(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
               DWORD* lpNumberOfEventsRead, bool take) {
  if (!IsPageInputHandle(hConsoleInput) || lpBuffer == nullptr || lpNumberOfEventsRead == nullptr) {
    return FALSE;
  }
  TakePageSize();
  DWORD count = 0;
  int index = 0;  // of the next record in the queue
  PageRecord record{};
  while (count < nLength && PagePeekInput(index, &record)) {
    // A new size is reported only to a program that asked for it, as on
    // Windows; otherwise its record leaves the buffer unseen.
    if (record.kind == 2 && (pageConsole.inputMode & ENABLE_WINDOW_INPUT) == 0) {
      if (index == 0) {
        PageDropInput();
      } else {
        ++index;
      }
      continue;
    }
    lpBuffer[count++] = InputRecordOf(record);
    if (take) {
      PageDropInput();
    } else {
      ++index;
    }
  }
  *lpNumberOfEventsRead = count;
  return TRUE;
}

}  // namespace

BOOL WINAPI PeekConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  return ReadInput(hConsoleInput, lpBuffer, nLength, lpNumberOfEventsRead, false);
}

// Waits, as Windows does, until at least one record is there.
BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  for (;;) {
    if (!ReadInput(hConsoleInput, lpBuffer, nLength, lpNumberOfEventsRead, true)) return FALSE;
    if (*lpNumberOfEventsRead > 0 || nLength == 0) return TRUE;
    Sleep(1);
  }
}
