// The Win32 console calls, and CreateFileA, which opens nothing but the
// console input ("CONIN$"). A handle's entry is a console when its
// descriptor is a terminal: the calls act on the terminal behind it. A handle
// that is no console, or of the wrong side (a screen call on an input
// handle), fails as on Windows.
//
// The test programs link a memory console in place of this file
// (tests/support/memory_console.cpp), which defines the same calls; the
// linker then takes nothing from here.
#include <cstring>

#include "platform/linux/handle_table.h"
#include "platform/linux/terminal_console.h"

namespace {

const HandleEntry* ScreenEntry(HANDLE handle) {
  const HandleEntry* entry = LookUpHandle(handle);
  return entry != nullptr && !entry->reads ? entry : nullptr;
}

const HandleEntry* InputEntry(HANDLE handle) {
  const HandleEntry* entry = LookUpHandle(handle);
  return entry != nullptr && entry->reads ? entry : nullptr;
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                          DWORD dwCreationDisposition, DWORD /*dwFlagsAndAttributes*/,
                          HANDLE /*hTemplateFile*/) {
  if (lpFileName == nullptr || std::strcmp(lpFileName, "CONIN$") != 0 ||
      dwCreationDisposition != OPEN_EXISTING || (dwDesiredAccess & GENERIC_READ) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  const int fd = OpenTerminalInput();
  if (fd < 0) return INVALID_HANDLE_VALUE;
  const HANDLE handle = OpenHandle({fd, HandleKind::kFileDescriptor, true, true});
  if (handle == INVALID_HANDLE_VALUE) CloseTerminalInput(fd);
  return handle;
}

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode) {
  const HandleEntry* entry = LookUpHandle(hConsoleHandle);
  return entry != nullptr ? TerminalGetConsoleMode(*entry, lpMode) : FALSE;
}

BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode) {
  const HandleEntry* entry = LookUpHandle(hConsoleHandle);
  return entry != nullptr ? TerminalSetConsoleMode(*entry, dwMode) : FALSE;
}

BOOL WINAPI GetConsoleCursorInfo(HANDLE hConsoleOutput, CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  const HandleEntry* entry = ScreenEntry(hConsoleOutput);
  return entry != nullptr ? TerminalGetCursorInfo(*entry, lpConsoleCursorInfo) : FALSE;
}

BOOL WINAPI SetConsoleCursorInfo(HANDLE hConsoleOutput,
                                 const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
  const HandleEntry* entry = ScreenEntry(hConsoleOutput);
  return entry != nullptr ? TerminalSetCursorInfo(*entry, lpConsoleCursorInfo) : FALSE;
}

BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                       CONSOLE_SCREEN_BUFFER_INFO* lpConsoleScreenBufferInfo) {
  const HandleEntry* entry = ScreenEntry(hConsoleOutput);
  return entry != nullptr ? TerminalGetScreenBufferInfo(*entry, lpConsoleScreenBufferInfo) : FALSE;
}

BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer,
                                COORD dwBufferSize, COORD dwBufferCoord,
                                SMALL_RECT* lpWriteRegion) {
  const HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  return TerminalWriteOutput(*entry, lpBuffer, dwBufferSize, dwBufferCoord, lpWriteRegion);
}

BOOL WINAPI ScrollConsoleScreenBufferA(HANDLE hConsoleOutput, const SMALL_RECT* lpScrollRectangle,
                                       const SMALL_RECT* lpClipRectangle, COORD dwDestinationOrigin,
                                       const CHAR_INFO* lpFill) {
  const HandleEntry* entry = ScreenEntry(hConsoleOutput);
  if (entry == nullptr) return FALSE;
  return TerminalScroll(*entry, lpScrollRectangle, lpClipRectangle, dwDestinationOrigin, lpFill);
}

BOOL WINAPI SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition) {
  const HandleEntry* entry = ScreenEntry(hConsoleOutput);
  return entry != nullptr ? TerminalSetCursorPosition(*entry, dwCursorPosition) : FALSE;
}

BOOL WINAPI PeekConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  const HandleEntry* entry = InputEntry(hConsoleInput);
  if (entry == nullptr) return FALSE;
  return TerminalReadInput(*entry, lpBuffer, nLength, lpNumberOfEventsRead, false);
}

BOOL WINAPI ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                              DWORD* lpNumberOfEventsRead) {
  const HandleEntry* entry = InputEntry(hConsoleInput);
  if (entry == nullptr) return FALSE;
  return TerminalReadInput(*entry, lpBuffer, nLength, lpNumberOfEventsRead, true);
}
