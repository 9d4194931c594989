// The terminal console's screen side (terminal_screen.cpp), the top of the
// layer: drawing cells, scrolling, the cursor. Only the console calls are
// above it.
#pragma once

#include "platform/linux/handle_table.h"
#include "platform/win32.h"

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

// The SGR parameters of a cell attribute into text (at least 16 bytes):
// "0" (the terminal's own colours) for grey on black, 7, "0;97;44" for 0x1F;
// returns the length.
int FormatAttribute(WORD attributes, char* text);

// Where the console's cursor stands after a size change. The terminal cannot
// show a cursor past the last column of a row, where the next character
// goes to the next row: when the change leaves it there, it reports the
// last column, and the layer's cursor goes to the start of the next row
// instead. columnBefore is the cursor's column before the change, found
// where the terminal (or, where it gave no answer, the layer) has it now,
// inside the screen of the new size. On the bottom row the next row is
// below the screen: `scroll` says the screen has to move up a row first.
struct CursorAfterResize {
  COORD cursor;
  bool scroll;
};
CursorAfterResize PlaceCursorAfterResize(int columnBefore, COORD found, COORD size);
