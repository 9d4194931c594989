// Sleep, alone in its file: a test program that must not wait supplies a
// Sleep of its own, and the linker then takes nothing from here.
#include <time.h>

#include <cerrno>

#include "platform/win32.h"

// The whole wait, in milliseconds, however often a signal interrupts it.
void WINAPI Sleep(DWORD dwMilliseconds) {
  timespec wait{static_cast<time_t>(dwMilliseconds / 1000),
                static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}
