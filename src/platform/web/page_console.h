// The console of the web page: the screen buffer, the cursor and the modes
// that the Win32 console calls act on, in the program's Web Worker, and the
// few calls into the worker's JavaScript (page_bridge.js) that carry them to
// the page and bring the page's keys and size back.
//
// The page owns no console state: it draws the rows and the cursor this
// side posts, and posts key records and its size in cells. As in a Windows
// console, the screen buffer and the window are two things: the page's size
// is the window's, the part of the buffer the page shows, and the buffer is
// at least that large. The page lets the user scroll over the rest, and
// scrolls to the window, which follows the cursor, whenever the program
// changes the screen. The input buffer
// is the worker's queue of those records (page_bridge.js), so keys typed
// while the program computes wait there, in order, until it reads again.
#pragma once

#include "platform/win32.h"

// The largest buffer the page is given: a 4K screen in a small font holds
// about 320 x 160 cells. A larger console area is cut to this.
constexpr int kMaxColumns = 320;
constexpr int kMaxRows = 160;
// The buffer's least height: a classic console window's 25 rows. A page that
// starts with room for fewer shows a window of fewer rows over it, and the
// program's lines still stay above the cursor instead of scrolling out.
constexpr int kMinRows = 25;

struct PageConsole {
  COORD size;                      // the buffer in cells; 0 x 0 until the page has said
  COORD cursor;                    // inside the buffer once it has a size
  COORD windowSize;                // the page's size in cells: at most the buffer's
  COORD windowOrigin;              // the window's top-left cell; the window lies in the buffer
  CONSOLE_CURSOR_INFO cursorInfo;  // 25 and visible, as a new console has
  DWORD inputMode;
  DWORD outputMode;
  bool cursorChanged;                          // the page has not seen the cursor yet
  bool rowChanged[kMaxRows];                   // the page has not seen the row yet
  unsigned char chars[kMaxRows][kMaxColumns];  // code page 437
  WORD attributes[kMaxRows][kMaxColumns];
};

extern PageConsole pageConsole;

// Takes a size the page has posted since the last call, if any, as the
// window's. The buffer follows it without losing a cell that the program
// wrote: its height only grows (a buffer made shorter would scroll the top
// rows out at the program's next line), and its width is the window's but
// never less than the columns that hold text or the cursor. Rows are not
// reflowed; blanks are added at the right and bottom. Every row is then sent
// again. Every console call starts with it.
void TakePageSize();

// Moves the window the least that brings the cursor into it, then posts the
// rows that changed, the cursor and the window to the page, in one message.
void PresentScreen();

// ---- The worker's side (page_bridge.js) -------------------------------------

// Fields of one queued input record, as the page posted it.
struct PageRecord {
  int kind;  // 0 none, 1 key, 2 size
  int keyDown;
  int repeatCount;
  int virtualKeyCode;
  int virtualScanCode;
  int unicodeChar;  // a code point, 0 for none
  int controlKeyState;
  int columns;  // of a size record
  int rows;
};

extern "C" {
// The page's size in cells posted since the last call, as columns * 65536 +
// rows, or 0 when it has not changed.
int PageTakeSize();
// Record `index` of the queue (0 the oldest) into *record; 0 past the end.
int PagePeekInput(int index, PageRecord* record);
// Removes the oldest record.
void PageDropInput();
// One changed row: `length` bytes of UTF-8 text and one attribute a cell.
void PagePostRow(int row, const char* text, int length, const WORD* attributes, int columns);
// Ends the message begun by the rows, with the buffer's size, the cursor and
// the window (its top-left cell and its size).
void PagePostScreen(int columns, int rows, int cursorX, int cursorY, int cursorSize,
                    int cursorVisible, int windowLeft, int windowTop, int windowColumns,
                    int windowRows);
// Gives the worker's event loop back (Asyncify) for at least
// `milliseconds`: until the first timer tick (in the worker every 1/64 s,
// counted from the call) at or after them, or sooner, once they are up,
// when a message from the page (keys, a new size) has come. 0 yields once.
void PageSleep(int milliseconds);
}
