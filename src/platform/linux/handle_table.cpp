#include "platform/linux/handle_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/linux/memory_console.h"
#include "platform/linux/terminal_console.h"

namespace {

// Entries 0 to 2 are descriptors 0 to 2 for the life of the process.
constexpr int kHandleCount = 64;

HandleEntry handleTable[kHandleCount] = {
    {HandleKind::FileDescriptor, 0, true, false, nullptr},
    {HandleKind::FileDescriptor, 1, false, false, nullptr},
    {HandleKind::FileDescriptor, 2, false, false, nullptr},
};

HANDLE HandleOfIndex(int index) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(index + 1) * 4);
}

// What GetStdHandle answers for input, output and error; SetStdHandle changes it.
HANDLE stdHandles[3] = {HandleOfIndex(0), HandleOfIndex(1), HandleOfIndex(2)};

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

HandleEntry* LookUpHandle(HANDLE handle) {
  const std::intptr_t value = reinterpret_cast<std::intptr_t>(handle);
  if (value <= 0 || value % 4 != 0 || value / 4 > kHandleCount) return nullptr;
  HandleEntry* entry = &handleTable[value / 4 - 1];
  return entry->kind == HandleKind::Free ? nullptr : entry;
}

HANDLE OpenHandle(const HandleEntry& entry) {
  for (int index = 3; index < kHandleCount; ++index) {
    if (handleTable[index].kind == HandleKind::Free) {
      handleTable[index] = entry;
      return HandleOfIndex(index);
    }
  }
  return INVALID_HANDLE_VALUE;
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

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                          DWORD dwCreationDisposition, DWORD /*dwFlagsAndAttributes*/,
                          HANDLE /*hTemplateFile*/) {
  // Only the console input is ever opened by name.
  if (lpFileName == nullptr || std::strcmp(lpFileName, "CONIN$") != 0 ||
      dwCreationDisposition != OPEN_EXISTING || (dwDesiredAccess & GENERIC_READ) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  if (MemoryConsole* console = AttachedMemoryConsole()) {
    return OpenHandle({HandleKind::MemoryInput, -1, true, false, console});
  }
  const int fd = OpenTerminalInput();
  if (fd < 0) return INVALID_HANDLE_VALUE;
  const HANDLE handle = OpenHandle({HandleKind::FileDescriptor, fd, true, true, nullptr});
  if (handle == INVALID_HANDLE_VALUE) close(fd);
  return handle;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  HandleEntry* entry = LookUpHandle(hObject);
  if (entry == nullptr) return FALSE;
  if (entry->kind == HandleKind::FileDescriptor && entry->ownsFd) CloseTerminalInput(entry->fd);
  if (entry->kind == HandleKind::FileDescriptor && entry->fd <= 2 && !entry->ownsFd) {
    // The standard entries stay for the life of the process, as the system's do.
    return TRUE;
  }
  *entry = HandleEntry{HandleKind::Free, -1, false, false, nullptr};
  return TRUE;
}
