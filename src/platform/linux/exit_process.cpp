// ExitProcess: the terminal put back as it was found, then the exit.
#include <cstdlib>

#include "platform/linux/terminal_restore.h"
#include "platform/win32.h"

// A Linux exit status holds 8 bits: a larger code keeps its low byte.
void WINAPI ExitProcess(UINT uExitCode) {
  RestoreTerminal();
  std::exit(static_cast<int>(uExitCode & 0xFF));
}
