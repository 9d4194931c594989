// Inside the terminal console: the one record of the user's terminal, shared
// by the input side (terminal_console.cpp), the screen side
// (terminal_screen.cpp) and the restore (terminal_restore.cpp). Every field
// is guarded by the terminal lock.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <cstddef>

#include "platform/win32.h"

// Terminal bytes read but not yet decided: room for several escape
// sequences of the longest kind the decoder waits for (64 bytes), and for
// keys typed before a cursor-position report that has to be read past them.
constexpr std::size_t kInputBytes = 512;
// Decoded records not yet read: 128 keys (a press and a release each).
constexpr std::size_t kInputRecords = 256;

struct TerminalState {
  // Taking the terminal.
  int fd;               // the layer's one descriptor on the terminal, -1 before it is taken
  bool controlling;     // fd is the controlling terminal (/dev/tty), which "CONIN$" names
  bool inputTaken;      // termios changed from `found`
  termios found;        // as found, put back at the end; VERASE: the byte Backspace sends
  DWORD inputMode;      // console input mode; only ENABLE_PROCESSED_INPUT reaches termios
  DWORD outputMode;     // console output mode, kept and reported
  bool hooksInstalled;  // at-exit and fault handlers registered

  // The screen.
  int screenFd;                    // where autowrap is off; -1 before drawing, after the restore
  bool cursorKnown;                // the cursor has been learnt from the terminal (or guessed)
  unsigned cursorLearntAt;         // the resize count when it was learnt
  COORD kernelSizeThen;            // and the kernel's size of the terminal then
  COORD cursor;                    // the console's cursor, from (0, 0); kept inside the screen
  COORD learntSize;                // the size the terminal itself gave, {0, 0} if none
  bool unanswered;                 // a query went unanswered: the terminal is not asked again
  CONSOLE_CURSOR_INFO cursorInfo;  // as last set; 25 and visible before
  bool shapeChanged;               // a cursor shape was sent

  // Input: bytes in arrival order, then records in decoding order. Bytes
  // are read from the terminal only as a record is asked for, one key at a
  // time, so that what the program never reads stays in the terminal's own
  // input queue for whoever reads it next.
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

// ---- Taking the terminal (terminal_console.cpp) -----------------------------

// Takes the terminal on first use: the controlling terminal, opened once,
// or else the terminal on hintFd (-1: none). Saves its settings and sets
// them for reading keys. False when the process has no terminal to take.
bool TakeTerminal(int hintFd);

// Size changes the signal thread has noted so far.
unsigned ResizesNoted();

// What the terminal answered when asked where its cursor is.
struct TerminalAnswer {
  bool hasCursor;
  COORD cursor;  // from (0, 0), as reported (not yet clipped to any size)
  bool hasSize;
  COORD size;  // the screen's size, when it was asked for
};

// Asks the terminal over screenFd where its cursor stands and, with
// wantSize, how big its screen is, waiting a bounded time for the replies;
// keys that arrive before or between them stay queued in order. The
// terminal's cursor is where it was afterwards.
TerminalAnswer AskTerminal(int screenFd, bool wantSize);

// Writes all of bytes to fd, going on after interruptions; async-signal-safe.
void WriteFully(int fd, const char* bytes, std::size_t length);

// Building terminal text in a caller's fixed buffer, for the restore, the
// queries and the screen alike; async-signal-safe. Each appends at `length`
// and returns the new length; the caller leaves room.
std::size_t AppendText(char* buffer, std::size_t length, const char* text);
// A number in decimal, at most 10 digits; a negative one as 0.
std::size_t AppendNumber(char* buffer, std::size_t length, int value);
// CSI row ; column H for the cell (x, y) counted from 0: at most 24 bytes.
std::size_t AppendCursorAt(char* buffer, std::size_t length, int x, int y);

// ---- The screen (terminal_screen.cpp) ---------------------------------------

// W and H now: the kernel's size of the terminal, or, where the kernel
// knows none (0 rows or columns: a serial line, some containers, `stty rows
// 0 cols 0`), the size the terminal gave when asked, or else 80 x 24.
COORD ScreenSize(const winsize& window);

// ---- Putting it back (terminal_restore.cpp) ---------------------------------

// Registers the at-exit and fault handlers that restore, once.
void InstallRestoreHooks();
// The terminal now differs from how it was found: the restore is owed.
void NoteTerminalChanged();
// Marks the screen on fd as changed, so that RestoreTerminal sets it back.
void NoteScreenTaken(int fd);
