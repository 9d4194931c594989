// The terminal console's input side (terminal_input.cpp): taking the
// terminal, asking it where its cursor is, the console modes and the input
// buffer. Above the record, the restore and the control events; only the
// screen side and the console calls are above it.
#pragma once

#include "platform/linux/handle_table.h"
#include "platform/win32.h"

// ---- Taking the terminal ----------------------------------------------------

// Takes the terminal on first use: the controlling terminal, opened once,
// or else the terminal on hintFd (-1: none). Saves its settings and sets
// them for reading keys. False when the process has no terminal to take.
// The caller holds the terminal lock.
bool TakeTerminal(int hintFd);

// ---- Asking the terminal ----------------------------------------------------

// What the terminal answered when asked where its cursor is.
struct TerminalAnswer {
  bool hasCursor;
  COORD cursor;  // from (0, 0), as reported (not yet clipped to any size)
  bool hasSize;
  COORD size;  // the screen's size, when it was asked for
};

// Asks the terminal over screenFd where its cursor stands, and with wantSize
// how big its screen is, waiting a bounded time for the replies; keys that arrive before or between
// them stay queued in order. The terminal's cursor is where it was afterwards. The caller holds the
// lock.
TerminalAnswer AskTerminal(int screenFd, bool wantSize);

// ---- Console calls ----------------------------------------------------------

// A descriptor for reading keys ("CONIN$") on the controlling terminal,
// which the layer opens once and keeps (this is a copy of its descriptor,
// for the handle to close), or -1 when the process has none.
int OpenTerminalInput();
void CloseTerminalInput(int fd);

BOOL TerminalGetConsoleMode(const HandleEntry& entry, DWORD* mode);
BOOL TerminalSetConsoleMode(const HandleEntry& entry, DWORD mode);
BOOL TerminalReadInput(const HandleEntry& entry, INPUT_RECORD* records, DWORD length, DWORD* read,
                       bool remove);
