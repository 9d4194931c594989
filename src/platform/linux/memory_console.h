// A console held in memory: a screen buffer of W x H cells with a cursor,
// cursor info and modes, and a queue of input records. Tests create one of
// any size, point the standard handles and "CONIN$" at it, queue key
// records, and read cells, cursor and call counts back. The Win32 console
// calls act on its handles as on a real console's.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

struct MemoryConsole;

struct MemoryConsoleHandles {
  HANDLE screen;  // the screen buffer
  HANDLE input;   // the input buffer
};

// Calls made on the screen, counted from creation.
struct MemoryConsoleCalls {
  int writes;            // WriteConsoleOutputA
  int scrolls;           // ScrollConsoleScreenBufferA
  int cursorPlacements;  // SetConsoleCursorPosition
  int cursorInfoSets;    // SetConsoleCursorInfo
};

// A cleared buffer (blanks in attribute 7), cursor at (0, 0), cursor size 25
// and visible, output mode 3, a new console's input mode.
MemoryConsoleHandles CreateMemoryConsole(SHORT width, SHORT height);
void DestroyMemoryConsole(const MemoryConsoleHandles& handles);

// While attached, CreateFileA("CONIN$") opens this console's input.
void AttachMemoryConsole(const MemoryConsoleHandles& handles);
void DetachMemoryConsole();
MemoryConsole* AttachedMemoryConsole();

CHAR_INFO MemoryConsoleCell(HANDLE screen, int x, int y);
// The characters of row y, one byte per cell.
std::string MemoryConsoleRow(HANDLE screen, int y);
// Every cell set to c in attribute attributes, e.g. to see which cells a call changes.
void FillMemoryConsole(HANDLE screen, char c, WORD attributes);
MemoryConsoleCalls MemoryConsoleCallCounts(HANDLE screen);

void QueueInputRecord(HANDLE input, const INPUT_RECORD& record);
std::size_t PendingInputRecords(HANDLE input);
// While set, PeekConsoleInputA on the console fails.
void FailMemoryConsolePeek(HANDLE input, bool fail);

// The console calls on a memory console's entry (handle kind decides which).
BOOL MemoryGetConsoleMode(MemoryConsole& console, bool input, DWORD* mode);
BOOL MemorySetConsoleMode(MemoryConsole& console, bool input, DWORD mode);
BOOL MemoryGetCursorInfo(MemoryConsole& console, CONSOLE_CURSOR_INFO* info);
BOOL MemorySetCursorInfo(MemoryConsole& console, const CONSOLE_CURSOR_INFO* info);
BOOL MemoryGetScreenBufferInfo(MemoryConsole& console, CONSOLE_SCREEN_BUFFER_INFO* info);
BOOL MemoryWriteOutput(MemoryConsole& console, const CHAR_INFO* buffer, COORD bufferSize,
                       COORD bufferCoord, SMALL_RECT* writeRegion);
BOOL MemoryScroll(MemoryConsole& console, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                  COORD destination, const CHAR_INFO* fill);
BOOL MemorySetCursorPosition(MemoryConsole& console, COORD position);
BOOL MemoryReadInput(MemoryConsole& console, INPUT_RECORD* records, DWORD length, DWORD* read,
                     bool remove);
