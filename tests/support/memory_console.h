// A console held in memory, for the test programs: a screen buffer of W x H
// cells with a cursor, cursor info and modes, and a queue of input records.
// Tests create one of any size, point the standard handles and "CONIN$" at
// it, queue key records, and read cells, cursor and call counts back.
//
// It stands in for the Linux layer's console calls: memory_console.cpp
// defines CreateFileA and every Win32 console call, and the test programs
// link it ahead of the platform library, so the layer's own console calls
// are never linked in. Its handles are its own (not the layer's handle
// table); a console call on any other handle fails, as on a handle that is
// no console, so no test ever draws on the terminal it runs in.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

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
// Closes the console's handles, those that CreateFileA opened on it too.
void DestroyMemoryConsole(const MemoryConsoleHandles& handles);

// While attached, CreateFileA("CONIN$") opens a new handle on this console's
// input; while none is, it fails, as in a process without a console.
void AttachMemoryConsole(const MemoryConsoleHandles& handles);
void DetachMemoryConsole();

// These take either of the console's handles.
CHAR_INFO MemoryConsoleCell(HANDLE console, int x, int y);
// The characters of row y, one byte per cell.
std::string MemoryConsoleRow(HANDLE console, int y);
// Every cell set to c in attribute attributes, e.g. to see which cells a call changes.
void FillMemoryConsole(HANDLE console, char c, WORD attributes);
MemoryConsoleCalls MemoryConsoleCallCounts(HANDLE console);

void QueueInputRecord(HANDLE console, const INPUT_RECORD& record);
std::size_t PendingInputRecords(HANDLE console);
// While set, PeekConsoleInputA on the console fails.
void FailMemoryConsolePeek(HANDLE console, bool fail);
