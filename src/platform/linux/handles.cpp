// The handle calls: GetStdHandle, SetStdHandle and CloseHandle, over the
// handle table. CreateFileA, which opens only the console input, is with
// the console calls.
#include "platform/linux/handle_table.h"
#include "platform/linux/terminal_input.h"
#include "platform/win32.h"

namespace {

// What GetStdHandle answers for input, output and error; SetStdHandle changes it.
HANDLE stdHandles[kStandardEntries] = {StandardEntryHandle(0), StandardEntryHandle(1),
                                       StandardEntryHandle(2)};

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

// The standard entries stay for the life of the process, as the system's
// do: closing one succeeds and changes nothing.
BOOL WINAPI CloseHandle(HANDLE hObject) {
  HandleEntry* entry = LookUpHandle(hObject);
  if (entry == nullptr) return FALSE;
  if (entry->ownsFd) CloseTerminalInput(entry->fd);
  FreeHandleEntry(*entry);
  return TRUE;
}
