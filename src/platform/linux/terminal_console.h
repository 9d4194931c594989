// The console on the user's terminal: the console calls on a handle whose
// descriptor is a terminal.
#pragma once

#include "platform/linux/handle_table.h"
#include "platform/win32.h"

// The controlling terminal opened for reading keys ("CONIN$"), or -1.
int OpenTerminalInput();
void CloseTerminalInput(int fd);

BOOL TerminalGetConsoleMode(const HandleEntry& entry, DWORD* mode);
BOOL TerminalSetConsoleMode(const HandleEntry& entry, DWORD mode);
BOOL TerminalGetCursorInfo(const HandleEntry& entry, CONSOLE_CURSOR_INFO* info);
BOOL TerminalSetCursorInfo(const HandleEntry& entry, const CONSOLE_CURSOR_INFO* info);
BOOL TerminalGetScreenBufferInfo(const HandleEntry& entry, CONSOLE_SCREEN_BUFFER_INFO* info);
BOOL TerminalWriteOutput(const HandleEntry& entry, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion);
BOOL TerminalScroll(const HandleEntry& entry, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                    COORD destination, const CHAR_INFO* fill);
BOOL TerminalSetCursorPosition(const HandleEntry& entry, COORD position);
BOOL TerminalReadInput(const HandleEntry& entry, INPUT_RECORD* records, DWORD length, DWORD* read,
                       bool remove);

// Puts the terminal back as it was found, if the layer changed it; safe to
// call more than once and from a signal handler.
void RestoreTerminal();
