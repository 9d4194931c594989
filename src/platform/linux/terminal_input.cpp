// The terminal console's input side: taking the terminal, asking it where
// its cursor is, the console modes, and the input buffer (terminal bytes
// decoded into key records). Above the record (terminal_state.cpp), the
// restore and the control events; the screen side (terminal_screen.cpp) is
// above this file.
//
// The terminal's own input queue is the console's input buffer: bytes are
// read from it only when a record is asked for, one key at a time, and a
// key's bytes only as far as the decoder needs them. Whatever the program
// does not read (a line pasted after the one it takes, a command typed
// ahead for the shell) stays there for the next reader; keys read past only
// to reach a reply of the terminal are given back to it at the restore.
//
// The file reads top-down, each section using only those above it: taking
// the terminal, reading bytes, asking the terminal, the input buffer, and
// the console calls last.
#include "platform/linux/terminal_input.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux/control_events.h"
#include "platform/linux/terminal_keys.h"
#include "platform/linux/terminal_restore.h"
#include "platform/linux/terminal_sequences.h"
#include "platform/linux/terminal_state.h"

// ---- Constants and the clock ------------------------------------------------

namespace {

// The flags SetConsoleMode accepts: the eight of a new console's mode
// (kDefaultInputMode) and virtual-terminal input (0x200) for input; processed, wrap,
// virtual-terminal processing, no auto return and grid (0x1 to 0x10) for output.
constexpr DWORD kValidInputModes = 0x2FF;
constexpr DWORD kValidOutputModes = 0x1F;

// A lone ESC is the Esc key once nothing has followed for this long. Longer
// than the gaps inside one sequence from a local terminal or tmux (well
// under a millisecond), shorter than two keystrokes.
constexpr long long kLoneEscapeWaitMs = 30;
// How long a query waits for the terminal's cursor-position reports, in ms.
constexpr long long kCursorReportWaitMs = 500;

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// ---- Taking the terminal ----------------------------------------------------

namespace {

// Record reading wants every key as it is typed and nothing echoed,
// whatever the console mode says; Ctrl+C raises SIGINT only with processed
// input. Ctrl+S/Q, Ctrl+V, Ctrl+\ and Ctrl+Z are keys, Enter is 13.
// TCSANOW: keys already typed stay queued.
void ApplyInputMode() {
  termios raw = terminal.found;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
  if ((terminal.inputMode & ENABLE_PROCESSED_INPUT) != 0) raw.c_lflag |= ISIG;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(terminal.fd, TCSANOW, &raw);
}

// Whether two descriptors lead to one terminal. /dev/tty is a device of its
// own that stands for the controlling terminal, so a descriptor on it
// matches the real device when both are the controlling terminal: only on
// that does tcgetpgrp succeed.
bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
      S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev) {
    return true;
  }
  return tcgetpgrp(a) >= 0 && tcgetpgrp(b) >= 0;
}

}  // namespace

bool TakeTerminal(int hintFd) {
  if (terminal.fd < 0) {
    // The one open of the controlling terminal; everything else that needs
    // the terminal is handed this descriptor.
    int fd = AboveStandardStreams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    terminal.controlling = fd >= 0;
    if (fd < 0 && hintFd >= 0 && isatty(hintFd)) fd = fcntl(hintFd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return false;
    terminal.fd = fd;
    OpenResizeWake();
  }
  if (!terminal.inputTaken) {
    termios found{};
    if (tcgetattr(terminal.fd, &found) != 0) return false;
    terminal.found = found;
    InstallRestoreHooks();
    // Marked before the change, so that a fault in between still restores.
    terminal.inputTaken = true;
    NoteTerminalChanged();
    ApplyInputMode();
  }
  return true;
}

// ---- Reading bytes ----------------------------------------------------------

namespace {

void HangUp() {
  if (terminal.hungUp) return;
  terminal.hungUp = true;
  RaiseCloseEvent();
}

// Reads one byte into the byte queue if the terminal sends one within
// timeoutMs (0: only one already there). False when none came, the queue
// is full, or the terminal went away.
bool ReadOneByte(int fd, int timeoutMs) {
  if (terminal.byteCount == kInputBytes || terminal.hungUp) return false;
  pollfd ready = {fd, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return false;
  if ((ready.revents & POLLIN) != 0) {
    const ssize_t n = read(fd, terminal.bytes + terminal.byteCount, 1);
    if (n > 0) {
      ++terminal.byteCount;
      terminal.lastByteMs = NowMs();
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // With VMIN 1 a terminal read gives 0 bytes only after a hang-up.
    HangUp();
    return false;
  }
  if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) HangUp();
  return false;
}

void DropBytes(std::size_t at, std::size_t length) {
  std::memmove(terminal.bytes + at, terminal.bytes + at + length, terminal.byteCount - at - length);
  terminal.byteCount -= length;
}

}  // namespace

// ---- Asking the terminal ----------------------------------------------------

namespace {

// Takes the first complete cursor-position report at or after `from` out of
// the byte queue; the keys around it stay in order.
bool TakeReport(std::size_t from, COORD* position) {
  CursorReport report{};
  if (!FindCursorReport(terminal.bytes + from, terminal.byteCount - from, &report)) return false;
  DropBytes(from + report.offset, report.length);
  // Reports count from 1; COORD holds at most 32,767.
  const int column = report.column < 32767 ? report.column : 32767;
  const int row = report.row < 32767 ? report.row : 32767;
  *position = {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
  return true;
}

// The replies a query waits for: one or two cursor reports, in the order
// asked.
struct Replies {
  std::size_t wanted;  // cursor reports asked for
  std::size_t got;     // cursor reports in
  COORD reports[2];
};

// Reads the terminal a byte at a time until every cursor report asked for
// is in, or the bounded wait is over; only as far as the last reply, so
// that keys after it stay in the terminal's queue. The replies are taken
// out of the byte queue from searchFrom on, the keys around them kept.
void AwaitReplies(std::size_t searchFrom, Replies* replies) {
  const long long deadline = NowMs() + kCursorReportWaitMs;
  for (;;) {
    while (replies->got < replies->wanted &&
           TakeReport(searchFrom, &replies->reports[replies->got])) {
      ++replies->got;
    }
    if (replies->got == replies->wanted) return;
    const long long left = deadline - NowMs();
    if (left <= 0 || terminal.hungUp || terminal.byteCount == kInputBytes) {
      // A terminal that lets the wait run out does not answer at all; with
      // a full queue the replies are only late.
      if (left <= 0) terminal.unanswered = true;
      return;
    }
    ReadOneByte(terminal.fd, static_cast<int>(left));
  }
}

// The terminal's cursor back to `cursor`.
void PutCursorBack(int screenFd, COORD cursor) {
  char back[24];
  WriteFully(screenFd, back, AppendCursorAt(back, 0, cursor.X, cursor.Y));
}

}  // namespace

TerminalAnswer AskTerminal(int screenFd, bool wantSize) {
  TerminalAnswer answer = {false, {0, 0}, false, {0, 0}};
  if (terminal.fd < 0 || terminal.unanswered || !SameTerminal(screenFd, terminal.fd)) {
    return answer;
  }
  // The cursor first; for the size, then the cursor sent to the far corner
  // and asked again. One write, so that the replies come in this order.
  char query[48];
  Replies replies = {1, 0, {}};
  std::size_t length = AppendText(query, 0, kCursorPositionQuery);
  if (wantSize) {
    length = AppendText(query, length, kCursorToFarCorner);
    length = AppendText(query, length, kCursorPositionQuery);
    ++replies.wanted;
  }
  // Only bytes from here on can hold a reply; earlier ones are keys.
  const std::size_t searchFrom = terminal.byteCount;
  WriteFully(screenFd, query, length);
  AwaitReplies(searchFrom, &replies);

  answer.hasCursor = replies.got >= 1;
  answer.cursor = replies.reports[0];
  if (wantSize && replies.got == replies.wanted) {
    const COORD corner = replies.reports[1];
    answer.hasSize = true;
    answer.size = {static_cast<SHORT>(corner.X + 1), static_cast<SHORT>(corner.Y + 1)};
  }
  // Back from the far corner.
  if (answer.hasCursor && wantSize) PutCursorBack(screenFd, answer.cursor);
  return answer;
}

// ---- The input buffer -------------------------------------------------------

namespace {

void PushRecord(const INPUT_RECORD& record) {
  terminal.records[(terminal.recordHead + terminal.recordCount) % kInputRecords] = record;
  ++terminal.recordCount;
}

// Decides the first key of the byte queue: its records join the queue, its
// bytes leave. False when the bytes so far may be the start of a longer key
// (or there are none).
bool DecodeFirstKey() {
  if (terminal.byteCount == 0) return false;
  const bool waited = NowMs() - terminal.lastByteMs >= kLoneEscapeWaitMs;
  const KeyDecoding decoding =
      DecodeTerminalKey(terminal.bytes, terminal.byteCount, waited, terminal.found.c_cc[VERASE]);
  if (decoding.consumed == 0) return false;
  if (decoding.hasKey) {
    INPUT_RECORD pair[2];
    MakeKeyRecords(decoding.key, pair);
    PushRecord(pair[0]);
    PushRecord(pair[1]);
  }
  DropBytes(0, decoding.consumed);
  return true;
}

// Decodes keys until `wanted` records are queued, reading the terminal a
// byte at a time and only while a key is unfinished or none is queued.
void DecodeKeys(int fd, std::size_t wanted) {
  while (terminal.recordCount < wanted && kInputRecords - terminal.recordCount >= 2) {
    if (DecodeFirstKey()) continue;
    if (!ReadOneByte(fd, 0)) return;
  }
}

void QueueResize(int fd) {
  const unsigned resizes = ResizesNoted();
  if (resizes == terminal.resizesSeen || terminal.recordCount == kInputRecords) return;
  terminal.resizesSeen = resizes;
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return;
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = ScreenSize(size);
  PushRecord(record);
}

// What a request for `wanted` records needs, turned into records.
void PumpInput(int fd, std::size_t wanted) {
  DrainResizeWake();
  QueueResize(fd);
  DecodeKeys(fd, wanted);
}

// Waits until fd has bytes, a resize wakes it, or timeoutMs passes (-1: no
// limit); the lock is let go meanwhile.
void WaitForInput(int fd, int timeoutMs) {
  pollfd ready[2] = {{fd, POLLIN, 0}, {ResizeWakeFd(), POLLIN, 0}};
  UnlockTerminal();
  poll(ready, ready[1].fd >= 0 ? 2 : 1, timeoutMs);
  LockTerminal();
}

}  // namespace

// ---- Console calls ----------------------------------------------------------

int OpenTerminalInput() {
  TerminalLock lock;
  // Opening the console input takes the terminal: from here on typed keys
  // wait, unechoed, for the reader, as in a console's input buffer.
  // "CONIN$" is the controlling terminal; the handle gets its own number
  // for the one open description, so that closing it leaves the layer's.
  if (!TakeTerminal(-1) || !terminal.controlling) return -1;
  return fcntl(terminal.fd, F_DUPFD_CLOEXEC, 3);
}

void CloseTerminalInput(int fd) { close(fd); }

BOOL TerminalGetConsoleMode(const HandleEntry& entry, DWORD* mode) {
  if (mode == nullptr || !isatty(entry.fd)) return FALSE;
  TerminalLock lock;
  *mode = entry.reads ? terminal.inputMode : terminal.outputMode;
  return TRUE;
}

BOOL TerminalSetConsoleMode(const HandleEntry& entry, DWORD mode) {
  if (!isatty(entry.fd)) return FALSE;
  TerminalLock lock;
  if (!entry.reads) {
    if ((mode & ~kValidOutputModes) != 0) return FALSE;
    terminal.outputMode = mode;
    return TRUE;
  }
  if ((mode & ~kValidInputModes) != 0) return FALSE;
  terminal.inputMode = mode;
  if (TakeTerminal(entry.fd)) ApplyInputMode();
  return TRUE;
}

BOOL TerminalReadInput(const HandleEntry& entry, INPUT_RECORD* records, DWORD length, DWORD* read,
                       bool remove) {
  if (records == nullptr || read == nullptr || !isatty(entry.fd)) return FALSE;
  TerminalLock lock;
  if (!TakeTerminal(entry.fd)) return FALSE;
  // Every input handle reads the one descriptor the terminal was taken on,
  // the one whose settings the layer set and whose queue it shares.
  const int fd = terminal.fd;
  for (;;) {
    PumpInput(fd, length);
    // Peeking never waits; reading waits for one record at least.
    if (terminal.recordCount > 0 || !remove || length == 0) break;
    if (terminal.hungUp) return FALSE;
    long long timeoutMs = -1;
    if (terminal.byteCount > 0) {
      // Undecided bytes (a lone ESC so far) are decided when the wait is over.
      timeoutMs = kLoneEscapeWaitMs - (NowMs() - terminal.lastByteMs);
      if (timeoutMs < 1) timeoutMs = 1;
    }
    WaitForInput(fd, static_cast<int>(timeoutMs));
  }
  if (terminal.recordCount == 0 && terminal.hungUp) return FALSE;
  DWORD count = 0;
  while (count < length && count < terminal.recordCount) {
    records[count] = terminal.records[(terminal.recordHead + count) % kInputRecords];
    ++count;
  }
  if (remove) {
    terminal.recordHead = (terminal.recordHead + count) % kInputRecords;
    terminal.recordCount -= count;
  }
  *read = count;
  return TRUE;
}
