// The console on the user's terminal: the console calls on a handle whose
// descriptor is a terminal.
//
// The terminal is the whole screen buffer (its size read at every call) and
// the console's one input buffer. The layer takes it on first use: the
// settings found are saved, keys are read raw and unechoed, autowrap goes
// off; RestoreTerminal puts everything back on every way out.
//
// Sequences sent (CSI = ESC [):
//   CSI row ; column H     place the cursor (1-based): before each run of cells, and
//                          after every call, where the console's cursor is
//   CSI 0 ; fg ; bg m      a cell's colours: fg 30-37 / 90-97, bg 40-47 / 100-107
//   CSI 0 m                back to the terminal's own colours, at the end of every call
//   CSI ? 7 l, CSI ? 7 h   autowrap off before the first drawing, on again at the end
//   CSI ? 25 l, CSI ? 25 h cursor hidden, shown
//   CSI 3 SP q, CSI 1 SP q cursor as a blinking underline (size below 50) or block
//   CSI 0 SP q             the terminal's own cursor shape again, at the end
//   CSI 6 n                ask for the cursor position, once (reply CSI row ; column R)
//   LF on the bottom row   scroll the screen up a row, the top row into the scrollback
// Sequences read: see terminal_keys.cpp.
#pragma once

#include "platform/linux/handle_table.h"
#include "platform/win32.h"

// The controlling terminal opened for reading keys ("CONIN$"), or -1 when
// the process has none.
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
// input, and a reader waiting for keys wakes.
void NoteTerminalResized();

// The SGR parameters of a cell attribute, "0;37;40" for 7, into text (at
// least 16 bytes); returns the length.
int FormatAttribute(WORD attributes, char* text);
