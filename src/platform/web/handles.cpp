// The handle calls: GetStdHandle, SetStdHandle and CloseHandle. CreateFileA,
// which opens only the console input, is with the console calls.
#include "platform/web/page_handles.h"

namespace {

HANDLE const kStdInput = reinterpret_cast<HANDLE>(4);
HANDLE const kStdOutput = reinterpret_cast<HANDLE>(8);
HANDLE const kStdError = reinterpret_cast<HANDLE>(12);
HANDLE const kConsoleInput = reinterpret_cast<HANDLE>(16);

// What GetStdHandle answers for input, output and error; SetStdHandle changes it.
HANDLE stdHandles[3] = {kStdInput, kStdOutput, kStdError};
bool consoleInputOpen = false;  // "CONIN$" opened and not closed

int StdSlot(DWORD nStdHandle) {
  switch (nStdHandle) {
    case STD_INPUT_HANDLE:
      return 0;
    case STD_OUTPUT_HANDLE:
      return 1;
    case STD_ERROR_HANDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

HANDLE OpenPageConsoleInput() {
  if (consoleInputOpen) return INVALID_HANDLE_VALUE;
  consoleInputOpen = true;
  return kConsoleInput;
}

bool IsPageScreenHandle(HANDLE handle) { return handle == kStdOutput || handle == kStdError; }

bool IsPageInputHandle(HANDLE handle) {
  return handle == kStdInput || (handle == kConsoleInput && consoleInputOpen);
}

HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
  const int slot = StdSlot(nStdHandle);
  return slot < 0 ? INVALID_HANDLE_VALUE : stdHandles[slot];
}

BOOL WINAPI SetStdHandle(DWORD nStdHandle, HANDLE hHandle) {
  const int slot = StdSlot(nStdHandle);
  if (slot < 0) return FALSE;
  stdHandles[slot] = hHandle;
  return TRUE;
}

// The standard handles stay for the life of the process: closing one
// succeeds and changes nothing.
BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (hObject == kConsoleInput && consoleInputOpen) {
    consoleInputOpen = false;
    return TRUE;
  }
  return hObject == kStdInput || IsPageScreenHandle(hObject) ? TRUE : FALSE;
}
