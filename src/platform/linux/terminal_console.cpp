// The terminal console's input side: taking the terminal and putting it
// back, the console modes, and the input buffer (terminal bytes decoded into
// key records). The screen side is in terminal_screen.cpp.
#include "platform/linux/terminal_console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/linux/control_events.h"
#include "platform/linux/terminal_keys.h"
#include "platform/linux/terminal_state.h"

namespace {

// A new console's input mode: processed, line and echo input, mouse, insert
// and quick edit (with the extended flag that quick edit needs).
constexpr DWORD kDefaultInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                    ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE |
                                    ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
// The flags SetConsoleMode accepts: the eight above and virtual-terminal
// input (0x200) for input; processed, wrap, virtual-terminal processing,
// no auto return and grid (0x1 to 0x10) for output.
constexpr DWORD kValidInputModes = 0x2FF;
constexpr DWORD kValidOutputModes = 0x1F;

// A lone ESC is the Esc key once nothing has followed for this long. Longer
// than the gaps inside one sequence from a local terminal or tmux (well
// under a millisecond), shorter than two keystrokes.
constexpr long long kLoneEscapeWaitMs = 30;
// How long the first screen call waits for the cursor-position report.
constexpr long long kCursorReportWaitMs = 500;

pthread_mutex_t terminalLock = PTHREAD_MUTEX_INITIALIZER;

// Set while the terminal differs from how it was found; RestoreTerminal
// clears it first, so that only one restore runs.
std::atomic<bool> terminalChanged{false};
// Size changes noted by the signal thread; the reader queues one event per
// change it sees.
std::atomic<unsigned> resizeCount{0};
// Written by the signal thread to wake a reader waiting in poll.
std::atomic<int> wakeFd{-1};

// The signal handlers' stack, so that a stack overflow can still restore.
alignas(16) unsigned char faultStack[64 * 1024];

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// ---- Restoring.

// Appends text to a fixed buffer; for the signal-safe restore.
std::size_t Append(char* buffer, std::size_t length, const char* text) {
  const std::size_t n = std::strlen(text);
  std::copy(text, text + n, buffer + length);
  return length + n;
}

void WriteFully(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// A fault: put the terminal back, then die of the same signal, by its
// default action (SA_RESETHAND restored it; SA_NODEFER lets it through).
void RestoreAndRaise(int signal) {
  RestoreTerminal();
  raise(signal);
}

void InstallRestoreHooks() {
  if (terminal.hooksInstalled) return;
  terminal.hooksInstalled = true;
  std::atexit(RestoreTerminal);

  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t stack{};
    stack.ss_sp = faultStack;
    stack.ss_size = sizeof faultStack;
    sigaltstack(&stack, nullptr);
  }
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction old {};
    // A handler someone else installed (a sanitizer, a debugger) stays.
    if (sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
        old.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RestoreAndRaise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    sigaction(signal, &action, nullptr);
  }
}

// ---- Taking the terminal.

// The layer's own descriptors stay above 2. With a standard stream closed
// (`>&-`), open() would hand out its number, and the standard handle would
// then name the layer's descriptor and lose it when that is closed.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

// Record reading wants every key as it is typed and nothing echoed,
// whatever the console mode says; Ctrl+C raises SIGINT only with processed
// input. Ctrl+S/Q, Ctrl+V, Ctrl+\ and Ctrl+Z are keys, Enter is 13.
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
// matches the real device by the session both belong to.
bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
      S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev) {
    return true;
  }
  const pid_t session = tcgetsid(a);
  return session >= 0 && session == tcgetsid(b);
}

// ---- The input buffer.

void HangUp() {
  if (terminal.hungUp) return;
  terminal.hungUp = true;
  RaiseCloseEvent();
}

// Reads whatever the terminal has sent, without waiting, as far as the byte
// queue has room.
void ReadAvailableBytes(int fd) {
  while (terminal.byteCount < kInputBytes && !terminal.hungUp) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return;
    if ((ready.revents & POLLIN) != 0) {
      const ssize_t n =
          read(fd, terminal.bytes + terminal.byteCount, kInputBytes - terminal.byteCount);
      if (n > 0) {
        terminal.byteCount += static_cast<std::size_t>(n);
        terminal.lastByteMs = NowMs();
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
      // With VMIN 1 a terminal read gives 0 bytes only after a hang-up.
      HangUp();
      return;
    }
    if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) HangUp();
    return;
  }
}

void PushRecord(const INPUT_RECORD& record) {
  terminal.records[(terminal.recordHead + terminal.recordCount) % kInputRecords] = record;
  ++terminal.recordCount;
}

// Decodes queued bytes into records while there is room for a key's two.
void DecodeQueuedBytes() {
  std::size_t start = 0;
  const bool waited = NowMs() - terminal.lastByteMs >= kLoneEscapeWaitMs;
  while (start < terminal.byteCount && kInputRecords - terminal.recordCount >= 2) {
    const KeyDecoding decoding = DecodeTerminalKey(
        terminal.bytes + start, terminal.byteCount - start, waited, terminal.erase);
    if (decoding.consumed == 0) break;
    if (decoding.hasKey) {
      INPUT_RECORD pair[2];
      MakeKeyRecords(decoding.key, pair);
      PushRecord(pair[0]);
      PushRecord(pair[1]);
    }
    start += decoding.consumed;
  }
  std::memmove(terminal.bytes, terminal.bytes + start, terminal.byteCount - start);
  terminal.byteCount -= start;
}

void QueueResize(int fd) {
  const unsigned resizes = resizeCount.load();
  if (resizes == terminal.resizesSeen || terminal.recordCount == kInputRecords) return;
  terminal.resizesSeen = resizes;
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return;
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {static_cast<SHORT>(size.ws_col & 0x7FFF),
                                               static_cast<SHORT>(size.ws_row & 0x7FFF)};
  PushRecord(record);
}

void DrainWake() {
  const int fd = wakeFd.load();
  if (fd < 0) return;
  std::uint64_t count = 0;
  while (read(fd, &count, sizeof count) > 0) {
  }
}

// Everything that has arrived, turned into records.
void PumpInput(int fd) {
  DrainWake();
  ReadAvailableBytes(fd);
  DecodeQueuedBytes();
  QueueResize(fd);
}

// Waits until fd has bytes, a resize wakes it, or timeoutMs passes (-1: no
// limit); the lock is let go meanwhile.
void WaitForInput(int fd, int timeoutMs) {
  pollfd ready[2] = {{fd, POLLIN, 0}, {wakeFd.load(), POLLIN, 0}};
  UnlockTerminal();
  poll(ready, ready[1].fd >= 0 ? 2 : 1, timeoutMs);
  LockTerminal();
}

}  // namespace

TerminalState terminal = {
    .fd = -1,
    .inputTaken = false,
    .found = {},
    .erase = 0x7F,
    .inputMode = kDefaultInputMode,
    .outputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT,
    .hooksInstalled = false,
    .screenFd = -1,
    .screenTaken = false,
    .cursorKnown = false,
    .cursor = {0, 0},
    .cursorInfo = {25, TRUE},
    .shapeChanged = false,
    .bytes = {},
    .byteCount = 0,
    .lastByteMs = 0,
    .records = {},
    .recordHead = 0,
    .recordCount = 0,
    .resizesSeen = 0,
    .hungUp = false,
};

void LockTerminal() { pthread_mutex_lock(&terminalLock); }
void UnlockTerminal() { pthread_mutex_unlock(&terminalLock); }

void HoldTerminal() {
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 1;
  pthread_mutex_timedlock(&terminalLock, &deadline);
}

bool TakeTerminal(int hintFd) {
  if (terminal.fd < 0) {
    int fd = AboveStandardStreams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (fd < 0 && hintFd >= 0 && isatty(hintFd)) fd = fcntl(hintFd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return false;
    terminal.fd = fd;
    wakeFd = AboveStandardStreams(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  }
  if (!terminal.inputTaken) {
    termios found{};
    if (tcgetattr(terminal.fd, &found) != 0) return false;
    terminal.found = found;
    terminal.erase = found.c_cc[VERASE];
    InstallRestoreHooks();
    // Marked before the change, so that a fault in between still restores.
    terminal.inputTaken = true;
    terminalChanged = true;
    ApplyInputMode();
  }
  return true;
}

void NoteScreenTaken(int fd) {
  terminal.screenFd = fd;
  terminal.screenTaken = true;
  terminalChanged = true;
}

void RestoreTerminal() {
  if (!terminalChanged.exchange(false)) return;
  if (terminal.screenTaken && terminal.screenFd >= 0) {
    // The screen: our colours off, autowrap on, the cursor visible and in
    // the terminal's own shape. Where the layer's cursor stands is where
    // the shell goes on.
    char bytes[32];
    std::size_t length = Append(bytes, 0, "\x1b[0m\x1b[?7h");
    if (!terminal.cursorInfo.bVisible) length = Append(bytes, length, "\x1b[?25h");
    if (terminal.shapeChanged) length = Append(bytes, length, "\x1b[0 q");
    WriteFully(terminal.screenFd, bytes, length);
    terminal.screenTaken = false;
  }
  if (terminal.inputTaken) {
    tcsetattr(terminal.fd, TCSANOW, &terminal.found);
    terminal.inputTaken = false;
  }
}

void NoteTerminalResized() {
  resizeCount.fetch_add(1);
  const int fd = wakeFd.load();
  const std::uint64_t one = 1;
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
    // The reader is woken already (the counter is full) or will look anyway.
  }
}

void LearnCursor(int screenFd, COORD size) {
  terminal.cursorKnown = true;
  terminal.cursor = {0, static_cast<SHORT>(size.Y - 1)};
  if (terminal.fd < 0 || !SameTerminal(screenFd, terminal.fd)) return;
  // Only bytes from here on can hold the reply; earlier ones are keys.
  const std::size_t searchFrom = terminal.byteCount;
  WriteFully(screenFd, "\x1b[6n", 4);
  const long long deadline = NowMs() + kCursorReportWaitMs;
  for (;;) {
    CursorReport report{};
    if (FindCursorReport(terminal.bytes + searchFrom, terminal.byteCount - searchFrom, &report)) {
      const std::size_t at = searchFrom + report.offset;
      std::memmove(terminal.bytes + at, terminal.bytes + at + report.length,
                   terminal.byteCount - at - report.length);
      terminal.byteCount -= report.length;
      // Reports count from 1; a terminal bigger than it says is clamped.
      const int column = report.column < size.X ? report.column : size.X;
      const int row = report.row < size.Y ? report.row : size.Y;
      terminal.cursor = {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
      return;
    }
    const long long left = deadline - NowMs();
    if (left <= 0 || terminal.hungUp || terminal.byteCount == kInputBytes) return;
    pollfd ready = {terminal.fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left)) > 0) ReadAvailableBytes(terminal.fd);
  }
}

// ---- Console calls.

int OpenTerminalInput() {
  TerminalLock lock;
  const int fd = AboveStandardStreams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd < 0) return -1;
  // Opening the console input takes the terminal: from here on typed keys
  // wait, unechoed, for the reader, as in a console's input buffer.
  TakeTerminal(fd);
  return fd;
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
  for (;;) {
    PumpInput(entry.fd);
    // Peeking never waits; reading waits for one record at least.
    if (terminal.recordCount > 0 || !remove || length == 0) break;
    if (terminal.hungUp) return FALSE;
    long long timeoutMs = -1;
    if (terminal.byteCount > 0) {
      // Undecided bytes (a lone ESC so far) are decided when the wait is over.
      timeoutMs = kLoneEscapeWaitMs - (NowMs() - terminal.lastByteMs);
      if (timeoutMs < 1) timeoutMs = 1;
    }
    WaitForInput(entry.fd, static_cast<int>(timeoutMs));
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
