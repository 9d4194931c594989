// The screen writer: text as character cells at the console cursor, with
// wrapping at the right edge, scrolling at the bottom and line ends made by
// moving the cursor. Every call goes to consoleSetup.screen; no call's
// result is reported, and on a handle that is no console every operation
// does nothing.
#pragma once

#include <cstdint>

#include "console/text.h"
#include "platform/win32.h"

struct ScreenWriter {
  std::int32_t foreground;  // colour number, 7 from start-up
  std::int32_t background;  // colour number, 0 from start-up
  bool wrapPending;         // the last row was filled to its edge; one scroll is owed
};

extern ScreenWriter screenWriter;

// Start state: grey on black, no wrap pending.
void ResetScreenWriter();

// Writes count characters (0 or more) at the cursor; every byte is one cell.
void WriteText(const char* chars, std::int32_t count);
// WriteText for a text of at least one character; an empty text does nothing.
void PrintText(const Text& text);
// Cursor to column 0 of the next row, scrolling on the last row.
void EndLine();
// Whole buffer up one row; the new last row is blanks in the current attribute.
void ScrollUp();
// W and H of the whole buffer; false when the screen cannot be read.
bool GetScreenSize(COORD* size);
// The cursor's column and row from 0; false when the screen cannot be read.
bool GetCursor(COORD* cursor);
// Column and row counted from 1; a component out of range keeps its value.
void PlaceCursor(std::int32_t column, std::int32_t row);
// One cell back, across row starts; for Backspace.
void StepBack();
