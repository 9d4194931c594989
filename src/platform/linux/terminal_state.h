// Inside the terminal console: the one record of the user's terminal, shared
// by the input side (terminal_console.cpp) and the screen side
// (terminal_screen.cpp). Every field is guarded by the terminal lock.
#pragma once

#include <termios.h>

#include <cstddef>

#include "platform/win32.h"

// Terminal bytes read but not yet decided: room for several escape
// sequences of the longest kind the decoder waits for (64 bytes).
constexpr std::size_t kInputBytes = 512;
// Decoded records not yet read: 128 keys (a press and a release each).
constexpr std::size_t kInputRecords = 256;

struct TerminalState {
  // Taking the terminal.
  int fd;               // the layer's own descriptor on the terminal, -1 before it is taken
  bool inputTaken;      // termios changed from `found`
  termios found;        // as found, put back at the end
  unsigned char erase;  // VERASE as found: the byte Backspace sends
  DWORD inputMode;      // console input mode; only ENABLE_PROCESSED_INPUT reaches termios
  DWORD outputMode;     // console output mode, kept and reported
  bool hooksInstalled;  // at-exit and fault handlers registered

  // The screen.
  int screenFd;      // descriptor on which autowrap went off, -1 before the first drawing
  bool screenTaken;  // autowrap is off on screenFd
  bool cursorKnown;  // the start position has been learnt
  COORD cursor;      // the console's cursor, from (0, 0); kept inside the screen
  CONSOLE_CURSOR_INFO cursorInfo;  // as last set; 25 and visible before
  bool shapeChanged;               // a cursor shape was sent

  // Input: bytes in arrival order, then records in decoding order.
  unsigned char bytes[kInputBytes];
  std::size_t byteCount;
  long long lastByteMs;  // monotonic time of the latest byte, for the lone-Esc wait
  INPUT_RECORD records[kInputRecords];
  std::size_t recordHead;   // index of the oldest record
  std::size_t recordCount;  // records queued
  unsigned resizesSeen;     // size events queued so far
  bool hungUp;              // the terminal went away
};

extern TerminalState terminal;

// Held for the length of every console call on the terminal.
void LockTerminal();
void UnlockTerminal();

struct TerminalLock {
  TerminalLock() { LockTerminal(); }
  ~TerminalLock() { UnlockTerminal(); }
  TerminalLock(const TerminalLock&) = delete;
  TerminalLock& operator=(const TerminalLock&) = delete;
};

// Takes the terminal on first use: the controlling terminal, or else the
// terminal on hintFd. Saves its settings and sets them for reading keys.
// False when the process has no terminal to take.
bool TakeTerminal(int hintFd);

// Marks the screen on fd as changed, so that RestoreTerminal sets it back.
void NoteScreenTaken(int fd);

// Learns where the terminal's cursor stands, asking it over screenFd and
// waiting a bounded time for the reply; keys that arrive meanwhile stay
// queued in order. Without a reply the cursor is taken to be at column 0 of
// the bottom row.
void LearnCursor(int screenFd, COORD size);
