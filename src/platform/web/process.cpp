// The process calls in the page's worker: the end of the program, and the
// console control handlers, which a page never calls.
#include <emscripten/emscripten.h>

#include "platform/web/page_console.h"

// A page has no Ctrl+C or Ctrl+Break signal and no close event: Ctrl+C
// arrives as the key it is (character 3), closing the tab ends the worker.
// Registering a handler succeeds and changes nothing.
// Win32's parameter names.
// NOLINTNEXTLINE(readability-identifier-naming)
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE /*HandlerRoutine*/, BOOL /*Add*/) {
  return TRUE;
}

// The screen is sent once more, then the worker's runtime ends with the code,
// which the page shows (the worker's Module.onExit).
void WINAPI ExitProcess(UINT uExitCode) {
  PresentScreen();
  emscripten_force_exit(static_cast<int>(uExitCode));
}
