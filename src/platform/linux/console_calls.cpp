// The Win32 console calls: each finds its handle's entry and acts on the
// memory console or the terminal behind it. A handle that is neither, or of
// the wrong side (a screen call on an input handle), fails as on Windows.
#include "platform/linux/handle_table.h"
#include "platform/linux/memory_console.h"
#include "platform/linux/terminal_console.h"

namespace {

HandleEntry* ScreenEntry(HANDLE handle) {
  HandleEntry* entry = LookUpHandle(handle);
  if (entry == nullptr) return nullptr;
  if (entry->kind == HandleKind::MemoryScreen) return entry;
  if (entry->kind == HandleKind::FileDescriptor && !entry->reads) return entry;
  return nullptr;
}

HandleEntry* InputEntry(HANDLE handle) {
  HandleEntry* entry = LookUpHandle(handle);
  if (entry == nullptr) return nullptr;
  if (entry->kind == HandleKind::MemoryInput) return entry;
  if (entry->kind == HandleKind::FileDescriptor && entry->reads) return entry;
  return nullptr;
}

}  // namespace

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode) {
  HandleEntry* entry = LookUpHandle(hConsoleHandle);
  if (entry == nullptr) return FALSE;
  switch (entry->kind) {
    case HandleKind::MemoryScreen:
    case HandleKind::MemoryInput:
      return MemoryGetConsoleMode(*entry->console, entry->kind == HandleKind::MemoryInput, lpMode);
    case HandleKind::FileDescriptor:
      return TerminalGetConsoleMode(*entry, lpMode);
    default:
      return FALSE;
  }
}

BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode) {
  HandleEntry* entry = LookUpHandle(hConsoleHandle);
  if (entry == nullptr) return FALSE;
  switch (entry->kind) {
    case HandleKind::MemoryScreen:
    case HandleKind::MemoryInput:
      return MemorySetConsoleMode(*entry->console, entry->kind == HandleKind::MemoryInput, dwMode);
    case HandleKind::FileDescriptor:
      return TerminalSetConsoleMode(*entry, dwMode);
    default:
      return FALSE;
  }
}

BOOL WINAPI GetConsoleCursorInfo(HANDLE hConsoleOutput, CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) return MemoryGetCursorInfo(*entry->console, lpConsoleCursorInfo);
  return TerminalGetCursorInfo(*entry, lpConsoleCursorInfo);
}

BOOL WINAPI SetConsoleCursorInfo(HANDLE hConsoleOutput,
                                 const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) return MemorySetCursorInfo(*entry->console, lpConsoleCursorInfo);
  return TerminalSetCursorInfo(*entry, lpConsoleCursorInfo);
}

BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                       CONSOLE_SCREEN_BUFFER_INFO* lpConsoleScreenBufferInfo) {
  HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) {
    return MemoryGetScreenBufferInfo(*entry->console, lpConsoleScreenBufferInfo);
  }
  return TerminalGetScreenBufferInfo(*entry, lpConsoleScreenBufferInfo);
}

BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer,
                                COORD dwBufferSize, COORD dwBufferCoord,
                                SMALL_RECT* lpWriteRegion) {
  HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) {
    return MemoryWriteOutput(*entry->console, lpBuffer, dwBufferSize, dwBufferCoord, lpWriteRegion);
  }
  return TerminalWriteOutput(*entry, lpBuffer, dwBufferSize, dwBufferCoord, lpWriteRegion);
}

BOOL WINAPI ScrollConsoleScreenBufferA(HANDLE hConsoleOutput, const SMALL_RECT* lpScrollRectangle,
                                       const SMALL_RECT* lpClipRectangle, COORD dwDestinationOrigin,
                                       const CHAR_INFO* lpFill) {
  HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) {
    return MemoryScroll(*entry->console, lpScrollRectangle, lpClipRectangle, dwDestinationOrigin,
                        lpFill);
  }
  return TerminalScroll(*entry, lpScrollRectangle, lpClipRectangle, dwDestinationOrigin, lpFill);
}

BOOL WINAPI SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition) {
  HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) return MemorySetCursorPosition(*entry->console, dwCursorPosition);
  return TerminalSetCursorPosition(*entry, dwCursorPosition);
}

BOOL WINAPI PeekConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  HandleEntry* entry = InputEntry(hConsoleInput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) {
    return MemoryReadInput(*entry->console, lpBuffer, nLength, lpNumberOfEventsRead, false);
  }
  return TerminalReadInput(*entry, lpBuffer, nLength, lpNumberOfEventsRead, false);
}

BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  HandleEntry* entry = InputEntry(hConsoleInput);
  if (entry == nullptr) return FALSE;
  if (entry->console != nullptr) {
    return MemoryReadInput(*entry->console, lpBuffer, nLength, lpNumberOfEventsRead, true);
  }
  return TerminalReadInput(*entry, lpBuffer, nLength, lpNumberOfEventsRead, true);
}
