#include "keyboard/key_reader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "app/console_setup.h"
#include "platform/win32.h"

namespace {

// ---- Key tables (scan codes of a US keyboard) -----------------------------

constexpr unsigned char kEscScanCode = 0x01;
constexpr unsigned char kEscChar = 27;
constexpr unsigned char kEnterChar = 13;

// Keys that, pressed without a character, are taken out and never reported.
constexpr unsigned char kLockAndShiftKeys[] = {
    0x1D,  // Ctrl (left or right)
    0x2A,  // Left Shift
    0x36,  // Right Shift
    0x38,  // Alt (left or right)
    0x3A,  // Caps Lock
    0x45,  // Num Lock
    0x46,  // Scroll Lock
};

// The three letter rows, bounds included: a character typed on them with Alt
// held is dropped.
struct ScanCodeRange {
  unsigned char first;
  unsigned char last;
};
constexpr ScanCodeRange kLetterRows[] = {
    {0x10, 0x19},  // Q to P
    {0x1E, 0x26},  // A to L
    {0x2C, 0x32},  // Z to M
};

// Symbol keys, with the character each gives unshifted and shifted. While
// Caps Lock is on, the console may report either one regardless of Shift;
// the correction picks the one that matches the Shift key.
struct CapsLockRow {
  unsigned char scanCode;
  unsigned char unshifted;
  unsigned char shifted;
};
constexpr CapsLockRow kCapsLockRows[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'},  {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x1A, '[', '{'},  {0x1B, ']', '}'}, {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'},
    {0x35, '/', '?'},
};
static_assert(sizeof(kCapsLockRows) / sizeof(kCapsLockRows[0]) == 21);

bool IsLockOrShiftKey(unsigned char scanCode) {
  return std::any_of(std::begin(kLockAndShiftKeys), std::end(kLockAndShiftKeys),
                     [scanCode](unsigned char key) { return key == scanCode; });
}

bool InLetterRows(unsigned char scanCode) {
  return std::any_of(std::begin(kLetterRows), std::end(kLetterRows),
                     [scanCode](const ScanCodeRange& row) {
                       return scanCode >= row.first && scanCode <= row.last;
                     });
}

// Caps Lock correction of character c from the key with scan code s in key
// state k (low 16 bits of dwControlKeyState). Letters are never touched.
unsigned char CorrectForCapsLock(unsigned char c, unsigned char s, std::uint32_t k) {
  if ((k & CAPSLOCK_ON) == 0) return c;
  for (const CapsLockRow& row : kCapsLockRows) {
    if (row.scanCode != s) continue;
    if ((k & SHIFT_PRESSED) != 0) return c == row.unshifted ? row.shifted : c;
    return c == row.shifted ? row.unshifted : c;
  }
  if (s == kEscScanCode) return kEscChar;
  return c;
}

}  // namespace

// ---- Reading records --------------------------------------------------------

KeyCode PeekKey() {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputA(consoleSetup.consoleInput, &record, 1, &count) || count == 0) {
      return KeyCode{KeyKind::kNoKey, 0};
    }
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    // Mouse, resize, menu and focus events, and every release, are dropped.
    if (record.EventType != KEY_EVENT || !key.bKeyDown) {
      TakeRecord();
      continue;
    }
    const auto c = static_cast<unsigned char>(key.uChar.AsciiChar);
    const auto s = static_cast<unsigned char>(key.wVirtualScanCode & 0xFF);
    const std::uint32_t k = key.dwControlKeyState & 0xFFFF;

    if (c != 0) {
      if ((k & (RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED)) != 0 && InLetterRows(s)) {
        return KeyCode{KeyKind::kExtendedKey, 0};
      }
      return KeyCode{KeyKind::kCharKey, CorrectForCapsLock(c, s, k)};
    }
    // Esc without a character gives 27 only with Caps Lock on; else 0,
    // which NextChar drops.
    if (s == kEscScanCode) return KeyCode{KeyKind::kCharKey, CorrectForCapsLock(c, s, k)};
    if (IsLockOrShiftKey(s)) {
      TakeRecord();
      continue;
    }
    return KeyCode{KeyKind::kExtendedKey, 0};
  }
}

void TakeRecord() {
  INPUT_RECORD record;
  DWORD count = 0;
  ReadConsoleInputA(consoleSetup.consoleInput, &record, 1, &count);
}

unsigned char NextChar() {
  // Opening the console input failed at start-up: no key can ever arrive, so
  // waiting would never end. Answer Enter and let the run finish.
  if (consoleSetup.consoleInput == INVALID_HANDLE_VALUE) return kEnterChar;
  for (;;) {
    // Pause before every look, even with records waiting: the wait polls.
    Sleep(1);
    const KeyCode key = PeekKey();
    if (key.kind == KeyKind::kNoKey) continue;
    TakeRecord();
    if (key.kind == KeyKind::kExtendedKey || key.character == 0) continue;
    return key.character;
  }
}
