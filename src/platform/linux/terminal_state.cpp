// The bottom of the terminal console: the record and its lock, size
// changes, the one write loop, the text builders and the screen's size.
// Nothing here calls another file of the layer.
#include "platform/linux/terminal_state.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/linux/terminal_sequences.h"

// ---- The record and its lock ------------------------------------------------

constinit TerminalState terminal;

namespace {

pthread_mutex_t terminalLock = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

void LockTerminal() { pthread_mutex_lock(&terminalLock); }
void UnlockTerminal() { pthread_mutex_unlock(&terminalLock); }

void HoldTerminal() {
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += 1;
  pthread_mutex_timedlock(&terminalLock, &deadline);
}

// ---- Size changes -----------------------------------------------------------

namespace {

// Size changes noted by the signal thread; the reader queues one event per
// change it sees, the screen side asks the terminal again.
constinit std::atomic<unsigned> resizeCount{0};
// Written by the signal thread to wake a reader waiting in poll.
constinit std::atomic<int> wakeFd{-1};

}  // namespace

void NoteTerminalResized() {
  resizeCount.fetch_add(1);
  const int fd = wakeFd.load();
  const std::uint64_t one = 1;
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
    // The reader is woken already (the counter is full) or will look anyway.
  }
}

unsigned ResizesNoted() { return resizeCount.load(); }

void OpenResizeWake() {
  if (wakeFd.load() < 0) wakeFd = AboveStandardStreams(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

int ResizeWakeFd() { return wakeFd.load(); }

void DrainResizeWake() {
  const int fd = wakeFd.load();
  if (fd < 0) return;
  std::uint64_t count = 0;
  while (read(fd, &count, sizeof count) > 0) {
  }
}

// ---- Descriptors and writing ------------------------------------------------

int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

bool WriteFully(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // Someone made the descriptor non-blocking: wait until it takes more.
      pollfd ready = {fd, POLLOUT, 0};
      poll(&ready, 1, -1);
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// ---- Building terminal text -------------------------------------------------

std::size_t AppendText(char* buffer, std::size_t length, const char* text) {
  const std::size_t n = std::strlen(text);
  std::copy(text, text + n, buffer + length);
  return length + n;
}

std::size_t AppendNumber(char* buffer, std::size_t length, int value) {
  char digits[10];
  std::size_t n = 0;
  unsigned rest = value < 0 ? 0U : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (n > 0) buffer[length++] = digits[--n];
  return length;
}

std::size_t AppendCursorAt(char* buffer, std::size_t length, int x, int y) {
  length = AppendText(buffer, length, kCsi);
  length = AppendNumber(buffer, length, y + 1);
  buffer[length++] = static_cast<char>(kParameterSeparator);
  length = AppendNumber(buffer, length, x + 1);
  buffer[length++] = kCursorPositionFinal;
  return length;
}

// ---- The screen's size ------------------------------------------------------

COORD KernelSize(const winsize& window) {
  const int width = window.ws_col > 32767 ? 32767 : window.ws_col;
  const int height = window.ws_row > 32767 ? 32767 : window.ws_row;
  return {static_cast<SHORT>(width), static_cast<SHORT>(height)};
}

COORD ScreenSize(const winsize& window) {
  if (window.ws_col == 0 || window.ws_row == 0) {
    if (terminal.learntSize.X > 0 && terminal.learntSize.Y > 0) return terminal.learntSize;
    return {80, 24};
  }
  return KernelSize(window);
}
