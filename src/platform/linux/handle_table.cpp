#include "platform/linux/handle_table.h"

#include <cstdint>

namespace {

constexpr int kHandleCount = 64;

HandleEntry handleTable[kHandleCount] = {
    {0, HandleKind::kFileDescriptor, true, false},
    {1, HandleKind::kFileDescriptor, false, false},
    {2, HandleKind::kFileDescriptor, false, false},
};

HANDLE HandleOfIndex(int index) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(index + 1) * 4);
}

}  // namespace

HandleEntry* LookUpHandle(HANDLE handle) {
  const std::intptr_t value = reinterpret_cast<std::intptr_t>(handle);
  if (value <= 0 || value % 4 != 0 || value / 4 > kHandleCount) return nullptr;
  HandleEntry* entry = &handleTable[value / 4 - 1];
  return entry->kind == HandleKind::kFree ? nullptr : entry;
}

HANDLE OpenHandle(const HandleEntry& entry) {
  for (int index = kStandardEntries; index < kHandleCount; ++index) {
    if (handleTable[index].kind == HandleKind::kFree) {
      handleTable[index] = entry;
      return HandleOfIndex(index);
    }
  }
  return INVALID_HANDLE_VALUE;
}

HANDLE StandardEntryHandle(int index) { return HandleOfIndex(index); }

void FreeHandleEntry(HandleEntry& entry) {
  if (&entry >= handleTable && &entry < handleTable + kStandardEntries) return;
  entry = HandleEntry{-1, HandleKind::kFree, false, false};
}
