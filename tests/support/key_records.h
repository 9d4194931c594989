// Console input records as a keyboard would queue them, for the key reader
// and line input tests.
#pragma once

#include <string>

#include "platform/win32.h"
#include "support/memory_console.h"

// Scan code used for typed characters whose key does not matter: the space
// bar, outside the letter rows, the symbol table and the lock keys.
constexpr WORD kNeutralScanCode = 0x39;

inline INPUT_RECORD KeyRecord(bool down, unsigned char c, WORD scanCode, DWORD state = 0,
                              WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.AsciiChar = static_cast<CHAR>(c);
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

inline INPUT_RECORD Press(unsigned char c, WORD scanCode, DWORD state = 0) {
  return KeyRecord(true, c, scanCode, state);
}
inline INPUT_RECORD Release(unsigned char c, WORD scanCode, DWORD state = 0) {
  return KeyRecord(false, c, scanCode, state);
}

// A record that is no key event at all.
inline INPUT_RECORD OtherEvent(WORD eventType) {
  INPUT_RECORD record{};
  record.EventType = eventType;
  return record;
}

// Each byte as a press and its release; the release never counts.
inline void TypeBytes(HANDLE input, const std::string& bytes) {
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    QueueInputRecord(input, Press(code, kNeutralScanCode));
    QueueInputRecord(input, Release(code, kNeutralScanCode));
  }
}
