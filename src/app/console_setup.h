// Where console output goes and where keys come from, chosen once at
// start-up, and the console control policy.
#pragma once

#include "platform/win32.h"

struct ConsoleSetup {
  HANDLE screen;               // every write and cursor call: stdout if a console, else stderr
  HANDLE consoleInput;         // "CONIN$", every key is read from it; closed at shutdown
  CONSOLE_CURSOR_INFO cursor;  // cursor shape read at start-up, applied by line input
};

extern ConsoleSetup consoleSetup;

// Fills consoleSetup, sets the console modes and registers the control
// handler. Reports nothing.
void SetUpConsole();

// Ctrl+C, Ctrl+Break and close are handled (TRUE); logoff and shutdown are
// passed on (FALSE).
BOOL WINAPI ConsoleControlHandler(DWORD ctrlType);
