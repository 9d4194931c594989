#include "platform/linux/console_ctrl_handler.h"

#include <mutex>

namespace {

constexpr int kMaxHandlers = 16;

// The handlers in the order of registration; the newest is called first.
struct ControlHandlers {
  std::mutex lock;
  PHANDLER_ROUTINE routines[kMaxHandlers];
  int count;
  bool ignoreCtrlC;  // SetConsoleCtrlHandler(NULL, TRUE)
} handlers;

}  // namespace

// Win32's parameter names.
// NOLINTNEXTLINE(readability-identifier-naming)
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add) {
  std::lock_guard<std::mutex> guard(handlers.lock);
  if (HandlerRoutine == nullptr) {
    handlers.ignoreCtrlC = Add != FALSE;
    return TRUE;
  }
  if (Add) {
    if (handlers.count == kMaxHandlers) return FALSE;
    handlers.routines[handlers.count++] = HandlerRoutine;
    return TRUE;
  }
  for (int i = handlers.count - 1; i >= 0; --i) {
    if (handlers.routines[i] == HandlerRoutine) {
      for (int j = i; j + 1 < handlers.count; ++j) handlers.routines[j] = handlers.routines[j + 1];
      --handlers.count;
      return TRUE;
    }
  }
  return FALSE;
}

bool DispatchConsoleControlEvent(DWORD ctrlType) {
  PHANDLER_ROUTINE routines[kMaxHandlers];
  int count;
  {
    std::lock_guard<std::mutex> guard(handlers.lock);
    if (ctrlType == CTRL_C_EVENT && handlers.ignoreCtrlC) return true;
    count = handlers.count;
    for (int i = 0; i < count; ++i) routines[i] = handlers.routines[i];
  }
  // Outside the lock: a handler may register or remove handlers itself.
  for (int i = count - 1; i >= 0; --i) {
    if (routines[i](ctrlType)) return true;
  }
  return false;
}
