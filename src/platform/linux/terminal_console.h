// The console on the user's terminal: the console calls on a handle whose
// descriptor is a terminal.
//
// The terminal is the whole screen buffer (its size read at every call) and
// its input queue is the console's one input buffer. The layer takes it on
// first use: the settings found are saved, keys are read raw and unechoed,
// autowrap goes off; RestoreTerminal puts everything back on every way out.
//
// Files: terminal_console.cpp (taking the terminal, asking it where its
// cursor is, the input buffer), terminal_screen.cpp (drawing),
// terminal_restore.cpp (putting it back), terminal_keys.cpp (bytes into
// keys); every sequence sent or read is named in terminal_sequences.h.
#pragma once

#include "platform/linux/handle_table.h"
#include "platform/win32.h"

// A descriptor for reading keys ("CONIN$") on the controlling terminal,
// which the layer opens once and keeps (this is a copy of its descriptor,
// for the handle to close), or -1 when the process has none.
int OpenTerminalInput();
void CloseTerminalInput(int fd);

BOOL TerminalGetConsoleMode(const HandleEntry& entry, DWORD* mode);
BOOL TerminalSetConsoleMode(const HandleEntry& entry, DWORD mode);
BOOL TerminalGetCursorInfo(const HandleEntry& entry, CONSOLE_CURSOR_INFO* info);
BOOL TerminalSetCursorInfo(const HandleEntry& entry, const CONSOLE_CURSOR_INFO* info);
BOOL TerminalGetScreenBufferInfo(const HandleEntry& entry, CONSOLE_SCREEN_BUFFER_INFO* info);
BOOL TerminalWriteOutput(const HandleEntry& entry, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* writeRegion);
// Only the scroll that moves the whole buffer up (full width, down to the
// last row, onto row 0, no clipping) can be done on a terminal; any other
// rectangle fails.
BOOL TerminalScroll(const HandleEntry& entry, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                    COORD destination, const CHAR_INFO* fill);
BOOL TerminalSetCursorPosition(const HandleEntry& entry, COORD position);
BOOL TerminalReadInput(const HandleEntry& entry, INPUT_RECORD* records, DWORD length, DWORD* read,
                       bool remove);

// Puts the terminal back as it was found, if the layer changed it; safe to
// call more than once and from a signal handler.
void RestoreTerminal();

// Stops every console call on the terminal for good (they wait), so that
// nothing changes it after the process's last RestoreTerminal. Waits at most
// a second for a call in progress.
void HoldTerminal();

// From the signal thread: the terminal changed size. A size event joins the
// input, a reader waiting for keys wakes, and the next screen call asks the
// terminal where its cursor is now.
void NoteTerminalResized();

// The SGR parameters of a cell attribute into text (at least 16 bytes):
// "0" (the terminal's own colours) for grey on black, 7, "0;97;44" for 0x1F;
// returns the length.
int FormatAttribute(WORD attributes, char* text);
