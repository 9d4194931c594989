// The Linux layer's handle table. A HANDLE is the table index plus one,
// times four (Win32 handles are multiples of four), so that null and
// INVALID_HANDLE_VALUE never name an entry. Every entry is a descriptor; the
// console calls treat it as a console only when it is a terminal.
#pragma once

#include "platform/win32.h"

enum class HandleKind : unsigned char {
  kFree,
  kFileDescriptor,
};

struct HandleEntry {
  int fd;  // the descriptor
  HandleKind kind;
  bool reads;   // an input handle (stdin, "CONIN$"), not a screen
  bool ownsFd;  // closed with the handle ("CONIN$"); the standard ones are not
};

// Entries 0 to 2 are descriptors 0 to 2 for the life of the process.
constexpr int kStandardEntries = 3;

// The entry a handle names, or null for null, INVALID_HANDLE_VALUE, a closed
// handle or anything else.
HandleEntry* LookUpHandle(HANDLE handle);

// A new handle on the entry, or INVALID_HANDLE_VALUE when the table is full.
HANDLE OpenHandle(const HandleEntry& entry);

// The handle of standard entry index (0 to kStandardEntries - 1).
HANDLE StandardEntryHandle(int index);

// Frees the entry for reuse; the standard entries are never freed.
void FreeHandleEntry(HandleEntry& entry);
