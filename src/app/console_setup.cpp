#include "app/console_setup.h"

ConsoleSetup consoleSetup = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, {10, TRUE}};

namespace {

// A cursor record is usable when it can be read and has a size.
bool ReadCursor(HANDLE handle, CONSOLE_CURSOR_INFO* cursor) {
  return GetConsoleCursorInfo(handle, cursor) && cursor->dwSize != 0;
}

}  // namespace

void SetUpConsole() {
  consoleSetup.screen = GetStdHandle(STD_ERROR_HANDLE);
  const HANDLE standardInput = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  // Keys come from the console itself even when standard input is redirected.
  consoleSetup.consoleInput =
      CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);

  DWORD mode = 0;
  if (GetConsoleMode(standardOutput, &mode)) consoleSetup.screen = standardOutput;

  SetConsoleMode(consoleSetup.screen, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  // Processed input off: Ctrl+C typed at the console becomes an ordinary key
  // (3). Applied to standard input, so a redirected input leaves the
  // console's own mode alone.
  SetConsoleMode(standardInput, 0);
  SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);

  if (ReadCursor(consoleSetup.screen, &consoleSetup.cursor)) return;
  if (ReadCursor(standardOutput, &consoleSetup.cursor)) return;
  consoleSetup.cursor = {10, TRUE};
  SetConsoleCursorInfo(consoleSetup.screen, &consoleSetup.cursor);
}

// Called by the system on a thread of its own: touches no program state.
BOOL WINAPI ConsoleControlHandler(DWORD ctrlType) {
  switch (ctrlType) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      return TRUE;
    default:
      return FALSE;
  }
}
