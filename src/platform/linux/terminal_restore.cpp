// Putting the terminal back as it was found, on every way out: normal exit
// and ExitProcess (at exit), the control events that end the process (the
// signal thread), and faults (a signal handler). A Unix shell does not reset
// the terminal after a program, so nothing the layer changed may outlive it:
// termios, colours, cursor visibility and shape. Line wrapping is never
// changed (terminal_screen.cpp), so it is as found without a word. Input that the program never
// read stays in the terminal's queue: the settings go back without flushing it, and keys the layer
// read past to find a reply of the terminal go back into it first.
#include "platform/linux/terminal_restore.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/linux/terminal_sequences.h"
#include "platform/linux/terminal_state.h"

namespace {

// ---- What is owed -----------------------------------------------------------

// Nonzero while the terminal differs from how it was found; RestoreTerminal
// clears it first, so that only one restore runs.
SignalFlag terminalChanged{0};

// ---- Faults -----------------------------------------------------------------

// The signal handlers' stack, so that a stack overflow can still restore.
alignas(16) unsigned char faultStack[64 * 1024];

// A fault: put the terminal back, then die of the same signal, by its
// default action (SA_RESETHAND restored it; SA_NODEFER lets it through).
void RestoreAndRaise(int signal) {
  RestoreTerminal();
  raise(signal);
}

// ---- Keys read but never taken ----------------------------------------------

// A byte into the terminal's input queue as if typed; false where the
// kernel refuses (some allow it only to privileged processes).
bool Requeue(unsigned char byte) { return ioctl(terminal.fd, TIOCSTI, &byte) == 0; }

// Keys in the layer's byte queue were read only to get past them to a
// cursor-position report; the program never took them (a line and a
// command typed ahead while the size changed). They go back into the
// terminal's queue ahead of whatever arrived since, so that the next
// reader, the shell, gets everything in the order typed. Only
// async-signal-safe calls: this runs in the fault handler too.
void GiveBackUnreadBytes() {
  if (terminal.byteCount == 0 || terminal.fd < 0) return;
  // Nothing given back may raise a signal or be echoed on its way in.
  termios now{};
  if (tcgetattr(terminal.fd, &now) != 0) return;
  termios quiet = now;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ISIG | ECHO | ECHONL | ICANON);
  tcsetattr(terminal.fd, TCSANOW, &quiet);
  int pending = 0;
  if (ioctl(terminal.fd, FIONREAD, &pending) != 0) pending = 0;
  std::size_t given = 0;
  while (given < terminal.byteCount && Requeue(terminal.bytes[given])) ++given;
  terminal.byteCount = 0;
  // The bytes that were waiting before now stand in front: read them and
  // queue them again behind.
  while (given > 0 && pending > 0) {
    unsigned char chunk[256];
    const std::size_t want = static_cast<std::size_t>(pending) < sizeof chunk
                                 ? static_cast<std::size_t>(pending)
                                 : sizeof chunk;
    const ssize_t n = read(terminal.fd, chunk, want);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) Requeue(chunk[i]);
    pending -= static_cast<int>(n);
  }
  tcsetattr(terminal.fd, TCSANOW, &now);
}

}  // namespace

// ---- Registering the restore ------------------------------------------------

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

void NoteTerminalChanged() { terminalChanged = 1; }

void NoteScreenTaken(int fd) {
  terminal.screenFd = fd;
  terminalChanged = 1;
}

// ---- The restore ------------------------------------------------------------

void RestoreTerminal() {
  if (terminalChanged.exchange(0) == 0) return;
  if (terminal.screenFd >= 0) {
    // The screen: our colours off, the cursor visible and in the terminal's
    // own shape. Where the layer's cursor stands is where the shell goes on.
    char bytes[32];
    std::size_t length = AppendText(bytes, 0, kSgrReset);
    if (!terminal.cursorInfo.bVisible) length = AppendText(bytes, length, kCursorShow);
    if (terminal.shapeChanged) length = AppendText(bytes, length, kCursorDefaultShape);
    WriteFully(terminal.screenFd, bytes, length);
    terminal.screenFd = -1;
  }
  if (terminal.inputTaken) {
    GiveBackUnreadBytes();
    // TCSANOW, never TCSAFLUSH: keys typed ahead for the shell stay.
    tcsetattr(terminal.fd, TCSANOW, &terminal.found);
    terminal.inputTaken = false;
  }
}
