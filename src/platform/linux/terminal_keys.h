// The terminal's keyboard bytes turned into console keys. A pure function
// over a byte string: it keeps no state, so the caller holds the bytes that
// have arrived but not yet been decided, and the same bytes give the same
// keys however they were split across reads.
#pragma once

#include <cstddef>

#include "platform/win32.h"

// A key as the console reports it, before it becomes a press and a release.
struct TerminalKey {
  unsigned char character;  // code page 437; 0 for keys without one (arrows, F-keys)
  WORD scanCode;            // US set 1
  WORD virtualKey;          // Win32 virtual-key code; 0 for characters off the US layout
  DWORD controlKeyState;    // SHIFT/LEFT_CTRL/LEFT_ALT_PRESSED, ENHANCED_KEY
};

struct KeyDecoding {
  std::size_t consumed;  // bytes taken from the front; 0: undecided, more bytes may change it
  bool hasKey;           // false: the bytes were swallowed (unknown sequence, broken UTF-8)
  TerminalKey key;
};

// An escape sequence that reaches this many bytes without its final byte is
// swallowed there: the bound keeps the caller's byte queue finite.
constexpr std::size_t kMaxKeySequence = 64;

// Decodes the first key of bytes[0, count). `complete` says no more bytes
// are coming soon (the lone-Esc wait has passed): the bytes are then decided
// as they stand, so consumed is nonzero whenever count is. Without it,
// consumed is 0 exactly when the bytes are the start of a longer key. Never
// reads beyond bytes[count - 1]. eraseByte is the terminal's VERASE: 0x08 or
// 0x7F, whichever Backspace sends (any other value counts as 0x7F).
KeyDecoding DecodeTerminalKey(const unsigned char* bytes, std::size_t count, bool complete,
                              unsigned char eraseByte);

// The key-down and key-up records of a key, in that order.
void MakeKeyRecords(const TerminalKey& key, INPUT_RECORD records[2]);

// A cursor-position report, ESC [ row ; column R, within a byte string.
struct CursorReport {
  std::size_t offset;  // where the report starts
  std::size_t length;  // its bytes, to take out of the string
  int row;             // from 1
  int column;          // from 1
};

// Finds the first complete report in bytes[0, count); false when there is
// none yet.
bool FindCursorReport(const unsigned char* bytes, std::size_t count, CursorReport* report);
