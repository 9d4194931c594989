// The bottom of the terminal console: what every other file of it shares.
// The one record of the user's terminal and its lock, the count of size
// changes and the descriptor that wakes a waiting reader, the writer and
// the text builders that are safe in a signal handler, and the screen's
// size. This file calls no other file of the layer; the files above it call
// downwards only (terminal_console.h shows the order).
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <atomic>
#include <cstddef>

#include "platform/win32.h"

// Terminal bytes read but not yet decided: room for several escape
// sequences of the longest kind the decoder waits for (64 bytes), and for
// keys typed before a cursor-position report that has to be read past them.
constexpr std::size_t kInputBytes = 512;
// Decoded records not yet read: 128 keys (a press and a release each).
constexpr std::size_t kInputRecords = 256;

// A new console's input mode: processed, line and echo input, mouse, insert
// and quick edit (with the extended flag that quick edit needs).
constexpr DWORD kDefaultInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                    ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE |
                                    ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;

// A flag that a signal handler or the signal thread sets and exchanges. A
// word, not a bool: GCC does not inline one-byte atomic exchanges on every
// processor (RISC-V calls libatomic for them), and the layer links nothing
// beyond the C library; a word-sized exchange is lock-free and inline
// everywhere the program runs.
using SignalFlag = std::atomic<int>;
static_assert(SignalFlag::is_always_lock_free);

// ---- The record -------------------------------------------------------------

// Every field is guarded by the terminal lock, except that the restore reads
// and clears fields from a fault handler, where no lock can be taken (it runs
// at most once, see terminal_restore.cpp).
//
// Kept outside the record, because they are touched where the lock cannot
// be waited for:
// - the size-change count and the wake descriptor (here, atomic): the signal
//   thread notes a size change while a console call may hold the lock for
//   the length of a query to the terminal, up to half a second;
// - the restore's "owed" flag (terminal_restore.cpp, atomic): the fault
//   handler claims the one restore with it;
// - the close event's "raised" flag (control_events.cpp, atomic): a reader
//   that sees a hang-up raises the event once;
// - the lock itself, and the screen's output buffer (terminal_screen.cpp),
//   which is a call's scratch space, not state.
struct TerminalState {
  // Taking the terminal.
  int fd = -1;               // the layer's one descriptor on the terminal, -1 before it is taken
  bool controlling = false;  // fd is the controlling terminal (/dev/tty), which "CONIN$" names
  bool inputTaken = false;   // termios changed from `found`
  termios found = {};        // as found, put back at the end; VERASE: the byte Backspace sends
  // The console modes: of the input mode only ENABLE_PROCESSED_INPUT reaches
  // termios; the output mode is kept and reported.
  DWORD inputMode = kDefaultInputMode;
  DWORD outputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  bool hooksInstalled = false;  // at-exit and fault handlers registered

  // The screen.
  int screenFd = -1;              // where the layer draws; -1 before drawing, after the restore
  bool cursorKnown = false;       // the cursor has been learnt from the terminal (or guessed)
  unsigned cursorLearntAt = 0;    // the resize count when it was learnt
  COORD kernelSizeThen = {0, 0};  // and the kernel's size of the terminal then
  COORD cursor = {0, 0};          // the console's cursor, from (0, 0); kept inside the screen
  COORD learntSize = {0, 0};      // the size the terminal itself gave, {0, 0} if none
  bool unanswered = false;        // a query went unanswered: the terminal is not asked again
  CONSOLE_CURSOR_INFO cursorInfo = {25, TRUE};  // as last set; 25 and visible before
  bool shapeChanged = false;                    // a cursor shape was sent

  // Input: bytes in arrival order, then records in decoding order. Bytes
  // are read from the terminal only as a record is asked for, one key at a
  // time, so that what the program never reads stays in the terminal's own
  // input queue for whoever reads it next.
  unsigned char bytes[kInputBytes] = {};
  std::size_t byteCount = 0;
  long long lastByteMs = 0;  // monotonic time of the latest byte, for the lone-Esc wait
  INPUT_RECORD records[kInputRecords] = {};
  std::size_t recordHead = 0;   // index of the oldest record
  std::size_t recordCount = 0;  // records queued
  unsigned resizesSeen = 0;     // size events queued so far
  bool hungUp = false;          // the terminal went away
};

// Constant-initialised: the signal thread, started by a static initialiser
// of another file, may use it before this file's own initialisers run.
extern TerminalState terminal;

// ---- The lock ---------------------------------------------------------------

// Held for the length of every console call on the terminal.
void LockTerminal();
void UnlockTerminal();

struct TerminalLock {
  TerminalLock() { LockTerminal(); }
  ~TerminalLock() { UnlockTerminal(); }
  TerminalLock(const TerminalLock&) = delete;
  TerminalLock& operator=(const TerminalLock&) = delete;
};

// Stops every console call on the terminal for good (they wait), so that
// nothing changes it after the process's last RestoreTerminal. Waits at most
// a second for a call in progress.
void HoldTerminal();

// ---- Size changes -----------------------------------------------------------

// From the signal thread: the terminal changed size. A size event joins the
// input, a reader waiting for keys wakes, and the next screen call asks the
// terminal where its cursor is now. Takes no lock.
void NoteTerminalResized();
// Size changes noted so far.
unsigned ResizesNoted();

// The descriptor NoteTerminalResized writes to, made once when the terminal
// is taken; -1 before. A reader polls it beside the terminal.
void OpenResizeWake();
int ResizeWakeFd();
// Empties it before the reader looks at the count.
void DrainResizeWake();

// ---- Descriptors and writing ------------------------------------------------

// The layer's own descriptors stay above 2: with a standard stream closed
// (`>&-`), open() would hand out its number, and the standard handle would
// then name the layer's descriptor and lose it when that is closed. Takes
// fd and returns the descriptor to use (fd itself, or -1 on failure).
int AboveStandardStreams(int fd);

// Writes all of bytes to fd, going on after interruptions and waiting where
// someone made fd non-blocking; false when a write fails or writes nothing.
// Async-signal-safe: the restore sends with it from a fault handler.
bool WriteFully(int fd, const char* bytes, std::size_t length);

// ---- Building terminal text -------------------------------------------------

// In a caller's fixed buffer, for the restore, the queries and the screen
// alike; async-signal-safe. Each appends at `length` and returns the new
// length; the caller leaves room.
std::size_t AppendText(char* buffer, std::size_t length, const char* text);
// A number in decimal, at most 10 digits; a negative one as 0.
std::size_t AppendNumber(char* buffer, std::size_t length, int value);
// CSI row ; column H for the cell (x, y) counted from 0: at most 24 bytes.
std::size_t AppendCursorAt(char* buffer, std::size_t length, int x, int y);

// ---- The screen's size ------------------------------------------------------

// The kernel's size of the terminal, 0 where it knows none; COORD holds at
// most 32,767.
COORD KernelSize(const winsize& window);

// W and H now: the kernel's size of the terminal, or, where the kernel
// knows none (0 rows or columns: a serial line, some containers, `stty rows
// 0 cols 0`), the size the terminal gave when asked, or else 80 x 24.
COORD ScreenSize(const winsize& window);
