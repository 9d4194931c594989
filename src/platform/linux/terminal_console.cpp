#include "platform/linux/terminal_console.h"

// Not yet a console: every call fails, as on a process without one.

int OpenTerminalInput() { return -1; }
void CloseTerminalInput(int) {}

BOOL TerminalGetConsoleMode(const HandleEntry&, DWORD*) { return FALSE; }
BOOL TerminalSetConsoleMode(const HandleEntry&, DWORD) { return FALSE; }
BOOL TerminalGetCursorInfo(const HandleEntry&, CONSOLE_CURSOR_INFO*) { return FALSE; }
BOOL TerminalSetCursorInfo(const HandleEntry&, const CONSOLE_CURSOR_INFO*) { return FALSE; }
BOOL TerminalGetScreenBufferInfo(const HandleEntry&, CONSOLE_SCREEN_BUFFER_INFO*) { return FALSE; }
BOOL TerminalWriteOutput(const HandleEntry&, const CHAR_INFO*, COORD, COORD, SMALL_RECT*) {
  return FALSE;
}
BOOL TerminalScroll(const HandleEntry&, const SMALL_RECT*, const SMALL_RECT*, COORD,
                    const CHAR_INFO*) {
  return FALSE;
}
BOOL TerminalSetCursorPosition(const HandleEntry&, COORD) { return FALSE; }
BOOL TerminalReadInput(const HandleEntry&, INPUT_RECORD*, DWORD, DWORD*, bool) { return FALSE; }

void RestoreTerminal() {}
