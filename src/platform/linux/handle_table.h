// The Linux layer's handle table. A HANDLE is the table index plus one,
// times four (Win32 handles are multiples of four), so that null and
// INVALID_HANDLE_VALUE never name an entry.
#pragma once

#include "platform/win32.h"

struct MemoryConsole;

enum class HandleKind : unsigned char {
  Free,
  FileDescriptor,  // a descriptor: a console only when it is a terminal
  MemoryScreen,    // the screen buffer of a memory console
  MemoryInput,     // the input queue of a memory console
};

struct HandleEntry {  // NOLINT(clang-analyzer-optin.performance.Padding): goes with the memory
                      // console
  HandleKind kind;
  int fd;                  // FileDescriptor: the descriptor
  bool reads;              // FileDescriptor: an input handle (stdin, "CONIN$"), not a screen
  bool ownsFd;             // FileDescriptor: closed with the handle ("CONIN$"); std ones are not
  MemoryConsole* console;  // Memory kinds
};

// The entry a handle names, or null for null, INVALID_HANDLE_VALUE, a closed
// handle or anything else.
HandleEntry* LookUpHandle(HANDLE handle);

// A new handle on the entry, or INVALID_HANDLE_VALUE when the table is full.
HANDLE OpenHandle(const HandleEntry& entry);
