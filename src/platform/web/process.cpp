// The process calls in the page's worker: the end of the program, and the
// console control handlers, which a page never calls.
#include <emscripten/emscripten.h>

#include "platform/win32.h"

// A page has no Ctrl+C or Ctrl+Break signal and no close event: Ctrl+C
// arrives as the key it is (character 3), closing the tab ends the worker.
// Registering a handler succeeds and changes nothing.
// Win32's parameter names.
// NOLINTNEXTLINE(readability-identifier-naming)
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE /*HandlerRoutine*/, BOOL /*Add*/) {
  return TRUE;
}

// The worker's runtime ends with the code, which the page shows (the
// worker's Module.onExit). Every console call has sent the screen as it
// left it, so nothing is left to send.
void WINAPI ExitProcess(UINT uExitCode) { emscripten_force_exit(static_cast<int>(uExitCode)); }
