#include "platform/linux/control_events.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/linux/console_ctrl_handler.h"
#include "platform/linux/terminal_restore.h"
#include "platform/linux/terminal_state.h"

namespace {

// Nonzero once the close event has been raised.
SignalFlag closeRaised{0};

// Posted by the signal thread once it is running its own code.
sem_t signalThreadRunning;

// ---- The signal thread.

sigset_t ConsoleSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGWINCH}) sigaddset(&set, signal);
  return set;
}

// Restores the terminal, then dies of signal by its default action. No
// console call runs after the restore: the terminal stays held.
[[noreturn]] void EndProcessBySignal(int signal) {
  HoldTerminal();
  RestoreTerminal();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Unblocked in this thread alone, the signal raised here ends the process.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void* WaitForSignals(void* /*unused*/) {
  const sigset_t set = ConsoleSignals();
  sem_post(&signalThreadRunning);
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    switch (signal) {
      case SIGWINCH:
        NoteTerminalResized();
        break;
      case SIGINT:
        if (!DispatchConsoleControlEvent(CTRL_C_EVENT)) EndProcessBySignal(signal);
        break;
      case SIGQUIT:
        if (!DispatchConsoleControlEvent(CTRL_BREAK_EVENT)) EndProcessBySignal(signal);
        break;
      case SIGHUP:
        // Whatever the handlers answer, the console is gone.
        DispatchConsoleControlEvent(CTRL_CLOSE_EVENT);
        EndProcessBySignal(signal);
      case SIGTERM:
        DispatchConsoleControlEvent(CTRL_SHUTDOWN_EVENT);
        EndProcessBySignal(signal);
      default:
        break;
    }
  }
}

// The signals are blocked in the initial thread before main, so every later
// thread inherits the mask and only the signal thread ever receives them: a
// signal taken by some other thread would kill the process by its default
// action with the terminal still raw. Doing it at static initialisation,
// rather than at the layer's first call, holds however early anyone starts
// a thread. Without the thread no Ctrl policy can be kept: the process
// cannot set aside what it needs and ends with 255.
//
// Start-up waits until the thread runs its own code: a thread still being
// set up holds the C library's and the allocator's locks now and then, and
// a process that forks then (a test playing a terminal, a death test)
// leaves its child those locks held for ever.
bool StartSignalThread() {
  const sigset_t set = ConsoleSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_attr_t attributes;
  pthread_t thread;
  if (sem_init(&signalThreadRunning, 0, 0) != 0 || pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) != 0 ||
      pthread_create(&thread, &attributes, WaitForSignals, nullptr) != 0) {
    std::_Exit(255);
  }
  pthread_attr_destroy(&attributes);
  // Only an interruption (EINTR) fails the wait on an initialised semaphore.
  while (sem_wait(&signalThreadRunning) != 0) {
  }
  return true;
}

[[maybe_unused]] const bool kSignalThreadStarted = StartSignalThread();

}  // namespace

void RaiseCloseEvent() {
  // To the process, not this thread: the signal thread is the one waiting.
  if (closeRaised.exchange(1) == 0) kill(getpid(), SIGHUP);
}
