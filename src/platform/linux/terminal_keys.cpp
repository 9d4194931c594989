// What a terminal sends for each key, and the console key it stands for.
//
// Bytes parsed (ESC = 0x1B, CSI = ESC [, SS3 = ESC O):
//   0x20-0x7E              the printable character of its US key (Shift for the upper ones)
//   0x01-0x1A              Ctrl+letter; 0x09 Tab, 0x0D and 0x0A Enter, 0x08 Backspace or Ctrl+H
//   0x00, 0x1C-0x1F        Ctrl+Space, Ctrl+\, Ctrl+], Ctrl+^, Ctrl+_
//   0x7F                   Backspace, or Ctrl+Backspace where Backspace sends 0x08
//   0xC2-0xF4 ...          a UTF-8 character, as its code page 437 byte
//   ESC (alone)            Esc, once nothing has followed within the caller's wait
//   ESC x                  key x (any of the above) with Alt
//   CSI A B C D H F E      Up, Down, Right, Left, Home, End, keypad 5
//   CSI P Q R S, SS3 P-S   F1-F4
//   SS3 A B C D H F        the same keys in the terminal's application cursor mode
//   SS3 p-y, SS3 j-o       keypad 0-9 and * + , - . / in keypad application mode,
//   SS3 M                  and the keypad's Enter
//   CSI Z                  Shift+Tab
//   CSI n ~                1/7 Home, 2 Insert, 3 Delete, 4/8 End, 5 PgUp, 6 PgDn,
//                          11-15 F1-F5, 17-21 F6-F10, 23 F11, 24 F12
//   CSI 1 ; m X, CSI n ; m ~   the same with modifiers m = 1 + (Shift 1 | Alt 2 | Ctrl 4)
//   CSI row ; column R     a cursor-position report (FindCursorReport), not a key
// Any other sequence is swallowed whole, up to its final byte 0x40-0x7E.
// Every byte of these sequences that is not a parameter is named in
// terminal_sequences.h; the table below pairs them with their keys.
#include "platform/linux/terminal_keys.h"

#include "platform/common/cp437.h"
#include "platform/linux/terminal_sequences.h"

namespace {

// ---- Win32 virtual-key codes used below -------------------------------------

constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_OEM_1 = 0xBA;  // ; :
constexpr WORD VK_OEM_PLUS = 0xBB;
constexpr WORD VK_OEM_COMMA = 0xBC;
constexpr WORD VK_OEM_MINUS = 0xBD;
constexpr WORD VK_OEM_PERIOD = 0xBE;
constexpr WORD VK_OEM_2 = 0xBF;  // / ?
constexpr WORD VK_OEM_3 = 0xC0;  // ` ~
constexpr WORD VK_OEM_4 = 0xDB;  // [ {
constexpr WORD VK_OEM_5 = 0xDC;  // \ |
constexpr WORD VK_OEM_6 = 0xDD;  // ] }
constexpr WORD VK_OEM_7 = 0xDE;  // ' "

constexpr unsigned char kEsc = kEscByte;

// ---- Printable ASCII: the US keyboard, an entry per key ---------------------

struct UsKey {
  char plain;    // the character without Shift
  char shifted;  // with Shift
  WORD scanCode;
  WORD virtualKey;
};

constexpr UsKey kUsKeys[] = {
    {'1', '!', 0x02, '1'},           {'2', '@', 0x03, '2'},          {'3', '#', 0x04, '3'},
    {'4', '$', 0x05, '4'},           {'5', '%', 0x06, '5'},          {'6', '^', 0x07, '6'},
    {'7', '&', 0x08, '7'},           {'8', '*', 0x09, '8'},          {'9', '(', 0x0A, '9'},
    {'0', ')', 0x0B, '0'},           {'-', '_', 0x0C, VK_OEM_MINUS}, {'=', '+', 0x0D, VK_OEM_PLUS},
    {'q', 'Q', 0x10, 'Q'},           {'w', 'W', 0x11, 'W'},          {'e', 'E', 0x12, 'E'},
    {'r', 'R', 0x13, 'R'},           {'t', 'T', 0x14, 'T'},          {'y', 'Y', 0x15, 'Y'},
    {'u', 'U', 0x16, 'U'},           {'i', 'I', 0x17, 'I'},          {'o', 'O', 0x18, 'O'},
    {'p', 'P', 0x19, 'P'},           {'[', '{', 0x1A, VK_OEM_4},     {']', '}', 0x1B, VK_OEM_6},
    {'a', 'A', 0x1E, 'A'},           {'s', 'S', 0x1F, 'S'},          {'d', 'D', 0x20, 'D'},
    {'f', 'F', 0x21, 'F'},           {'g', 'G', 0x22, 'G'},          {'h', 'H', 0x23, 'H'},
    {'j', 'J', 0x24, 'J'},           {'k', 'K', 0x25, 'K'},          {'l', 'L', 0x26, 'L'},
    {';', ':', 0x27, VK_OEM_1},      {'\'', '"', 0x28, VK_OEM_7},    {'`', '~', 0x29, VK_OEM_3},
    {'\\', '|', 0x2B, VK_OEM_5},     {'z', 'Z', 0x2C, 'Z'},          {'x', 'X', 0x2D, 'X'},
    {'c', 'C', 0x2E, 'C'},           {'v', 'V', 0x2F, 'V'},          {'b', 'B', 0x30, 'B'},
    {'n', 'N', 0x31, 'N'},           {'m', 'M', 0x32, 'M'},          {',', '<', 0x33, VK_OEM_COMMA},
    {'.', '>', 0x34, VK_OEM_PERIOD}, {'/', '?', 0x35, VK_OEM_2},     {' ', ' ', 0x39, VK_SPACE},
};

// ---- Control bytes 0x00-0x1F ------------------------------------------------

// Ctrl with the key that types them. Tab, Enter and Backspace are keys of
// their own; ESC (0x1B) never gets here.

struct ControlKey {
  WORD scanCode;
  WORD virtualKey;
  DWORD state;
};

constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kCtrlShift = LEFT_CTRL_PRESSED | SHIFT_PRESSED;

constexpr ControlKey kControlKeys[32] = {
    {0x39, VK_SPACE, kCtrl},           // 0x00 Ctrl+Space
    {0x1E, 'A', kCtrl},                // 0x01
    {0x30, 'B', kCtrl},                // 0x02
    {0x2E, 'C', kCtrl},                // 0x03 Ctrl+C, with processed input off
    {0x20, 'D', kCtrl},                // 0x04
    {0x12, 'E', kCtrl},                // 0x05
    {0x21, 'F', kCtrl},                // 0x06
    {0x22, 'G', kCtrl},                // 0x07
    {0x23, 'H', kCtrl},                // 0x08 Ctrl+H (or Backspace, see ByteKey)
    {0x0F, VK_TAB, 0},                 // 0x09 Tab
    {0x1C, VK_RETURN, 0},              // 0x0A line feed: Enter (see ByteKey)
    {0x25, 'K', kCtrl},                // 0x0B
    {0x26, 'L', kCtrl},                // 0x0C
    {0x1C, VK_RETURN, 0},              // 0x0D Enter
    {0x31, 'N', kCtrl},                // 0x0E
    {0x18, 'O', kCtrl},                // 0x0F
    {0x19, 'P', kCtrl},                // 0x10
    {0x10, 'Q', kCtrl},                // 0x11
    {0x13, 'R', kCtrl},                // 0x12
    {0x1F, 'S', kCtrl},                // 0x13
    {0x14, 'T', kCtrl},                // 0x14
    {0x16, 'U', kCtrl},                // 0x15
    {0x2F, 'V', kCtrl},                // 0x16
    {0x11, 'W', kCtrl},                // 0x17
    {0x2D, 'X', kCtrl},                // 0x18
    {0x15, 'Y', kCtrl},                // 0x19
    {0x2C, 'Z', kCtrl},                // 0x1A
    {0x01, VK_ESCAPE, 0},              // 0x1B Esc
    {0x2B, VK_OEM_5, kCtrl},           // 0x1C Ctrl+Backslash
    {0x1B, VK_OEM_6, kCtrl},           // 0x1D Ctrl+]
    {0x07, '6', kCtrlShift},           // 0x1E Ctrl+^
    {0x0C, VK_OEM_MINUS, kCtrlShift},  // 0x1F Ctrl+_
};

// ---- Sequences: CSI or SS3 with a final letter, and CSI n ~ -----------------

// Which introducers a table entry answers to.
constexpr unsigned char kFromCsi = 1;
constexpr unsigned char kFromSs3 = 2;
constexpr unsigned char kFromEither = kFromCsi | kFromSs3;

struct SequenceKey {
  unsigned char introducers;  // kFromCsi, kFromSs3 or both
  unsigned char final;        // the final byte
  unsigned char number;       // CSI number ~: the number; 0 for letter keys
  TerminalKey key;            // before modifiers
};

constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SEPARATOR = 0x6C;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;

constexpr unsigned char kNumbered = kNumberedKeyFinal;

constexpr SequenceKey kSequenceKeys[] = {
    // Cursor keys: CSI in normal cursor mode, SS3 in application mode.
    {kFromEither, kKeyUpFinal, 0, {0, 0x48, VK_UP, ENHANCED_KEY}},
    {kFromEither, kKeyDownFinal, 0, {0, 0x50, VK_DOWN, ENHANCED_KEY}},
    {kFromEither, kKeyRightFinal, 0, {0, 0x4D, VK_RIGHT, ENHANCED_KEY}},
    {kFromEither, kKeyLeftFinal, 0, {0, 0x4B, VK_LEFT, ENHANCED_KEY}},
    {kFromEither, kKeyHomeFinal, 0, {0, 0x47, VK_HOME, ENHANCED_KEY}},
    {kFromEither, kKeyEndFinal, 0, {0, 0x4F, VK_END, ENHANCED_KEY}},
    {kFromEither, kKeyCentreFinal, 0, {0, 0x4C, VK_CLEAR, 0}},
    {kFromEither, kKeyF1Final, 0, {0, 0x3B, VK_F1, 0}},
    {kFromEither, kKeyF1Final + 1, 0, {0, 0x3C, VK_F1 + 1, 0}},
    {kFromEither, kKeyF1Final + 2, 0, {0, 0x3D, VK_F1 + 2, 0}},
    {kFromEither, kKeyF1Final + 3, 0, {0, 0x3E, VK_F1 + 3, 0}},
    {kFromCsi, kKeyBackTabFinal, 0, {9, 0x0F, VK_TAB, SHIFT_PRESSED}},
    // The keypad in application mode: its keys with their characters, as
    // a console gives them with Num Lock on; its Enter is Enter with the
    // enhanced-key flag, its / the enhanced / key.
    {kFromSs3, kKeypadDigitFinal + 0, 0, {'0', 0x52, VK_NUMPAD0, 0}},
    {kFromSs3, kKeypadDigitFinal + 1, 0, {'1', 0x4F, VK_NUMPAD0 + 1, 0}},
    {kFromSs3, kKeypadDigitFinal + 2, 0, {'2', 0x50, VK_NUMPAD0 + 2, 0}},
    {kFromSs3, kKeypadDigitFinal + 3, 0, {'3', 0x51, VK_NUMPAD0 + 3, 0}},
    {kFromSs3, kKeypadDigitFinal + 4, 0, {'4', 0x4B, VK_NUMPAD0 + 4, 0}},
    {kFromSs3, kKeypadDigitFinal + 5, 0, {'5', 0x4C, VK_NUMPAD0 + 5, 0}},
    {kFromSs3, kKeypadDigitFinal + 6, 0, {'6', 0x4D, VK_NUMPAD0 + 6, 0}},
    {kFromSs3, kKeypadDigitFinal + 7, 0, {'7', 0x47, VK_NUMPAD0 + 7, 0}},
    {kFromSs3, kKeypadDigitFinal + 8, 0, {'8', 0x48, VK_NUMPAD0 + 8, 0}},
    {kFromSs3, kKeypadDigitFinal + 9, 0, {'9', 0x49, VK_NUMPAD0 + 9, 0}},
    {kFromSs3, kKeypadMultiplyFinal, 0, {'*', 0x37, VK_MULTIPLY, 0}},
    {kFromSs3, kKeypadPlusFinal, 0, {'+', 0x4E, VK_ADD, 0}},
    {kFromSs3, kKeypadCommaFinal, 0, {',', 0x53, VK_SEPARATOR, 0}},
    {kFromSs3, kKeypadMinusFinal, 0, {'-', 0x4A, VK_SUBTRACT, 0}},
    {kFromSs3, kKeypadPeriodFinal, 0, {'.', 0x53, VK_DECIMAL, 0}},
    {kFromSs3, kKeypadDivideFinal, 0, {'/', 0x35, VK_DIVIDE, ENHANCED_KEY}},
    {kFromSs3, kKeypadEnterFinal, 0, {13, 0x1C, VK_RETURN, ENHANCED_KEY}},
    // Editing and function keys by number.
    {kFromCsi, kNumbered, kKeyNumberHome, {0, 0x47, VK_HOME, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberInsert, {0, 0x52, VK_INSERT, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberDelete, {0, 0x53, VK_DELETE, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberEnd, {0, 0x4F, VK_END, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberPageUp, {0, 0x49, VK_PRIOR, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberPageDown, {0, 0x51, VK_NEXT, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberOtherHome, {0, 0x47, VK_HOME, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberOtherEnd, {0, 0x4F, VK_END, ENHANCED_KEY}},
    {kFromCsi, kNumbered, kKeyNumberF1, {0, 0x3B, VK_F1, 0}},
    {kFromCsi, kNumbered, kKeyNumberF1 + 1, {0, 0x3C, VK_F1 + 1, 0}},
    {kFromCsi, kNumbered, kKeyNumberF1 + 2, {0, 0x3D, VK_F1 + 2, 0}},
    {kFromCsi, kNumbered, kKeyNumberF1 + 3, {0, 0x3E, VK_F1 + 3, 0}},
    {kFromCsi, kNumbered, kKeyNumberF1 + 4, {0, 0x3F, VK_F1 + 4, 0}},
    {kFromCsi, kNumbered, kKeyNumberF6, {0, 0x40, VK_F1 + 5, 0}},
    {kFromCsi, kNumbered, kKeyNumberF6 + 1, {0, 0x41, VK_F1 + 6, 0}},
    {kFromCsi, kNumbered, kKeyNumberF6 + 2, {0, 0x42, VK_F1 + 7, 0}},
    {kFromCsi, kNumbered, kKeyNumberF6 + 3, {0, 0x43, VK_F1 + 8, 0}},
    {kFromCsi, kNumbered, kKeyNumberF6 + 4, {0, 0x44, VK_F1 + 9, 0}},
    {kFromCsi, kNumbered, kKeyNumberF11, {0, 0x57, VK_F1 + 10, 0}},
    {kFromCsi, kNumbered, kKeyNumberF12, {0, 0x58, VK_F1 + 11, 0}},
};

// ---- Single keys: one byte, or one UTF-8 character --------------------------

struct PrintableKey {
  WORD scanCode;
  WORD virtualKey;
  DWORD state;
};

struct PrintableTable {
  PrintableKey keys[128];
};

constexpr PrintableTable MakePrintableTable() {
  PrintableTable table{};
  for (const UsKey& key : kUsKeys) {
    table.keys[static_cast<unsigned char>(key.plain)] = {key.scanCode, key.virtualKey, 0};
    if (key.shifted != key.plain) {
      table.keys[static_cast<unsigned char>(key.shifted)] = {key.scanCode, key.virtualKey,
                                                             SHIFT_PRESSED};
    }
  }
  return table;
}

constexpr PrintableTable kPrintable = MakePrintableTable();

KeyDecoding Decided(std::size_t consumed, const TerminalKey& key) { return {consumed, true, key}; }
KeyDecoding Swallowed(std::size_t consumed) { return {consumed, false, {}}; }
constexpr KeyDecoding kUndecided = {0, false, {}};

// The key of one byte below 0x80, ESC excepted.
TerminalKey ByteKey(unsigned char b, unsigned char eraseByte) {
  const unsigned char backspace = eraseByte == 0x08 ? 0x08 : 0x7F;
  if (b == backspace) return {8, 0x0E, VK_BACK, 0};
  // A line feed is the Enter key, carriage return and all: tmux and
  // alacritty send it for the keypad's Enter in numeric keypad mode, and
  // Ctrl+J, which sends the same byte and cannot be told from it, ends a
  // line in every line-mode program, the terminal's own line editing
  // included. Without the enhanced-key flag: which key sent it is unknown.
  if (b == kLineFeedByte) return {13, 0x1C, VK_RETURN, 0};
  if (b == 0x7F) return {0x7F, 0x0E, VK_BACK, LEFT_CTRL_PRESSED};  // Backspace sends 0x08 here
  if (b < 0x20) {
    const ControlKey& key = kControlKeys[b];
    return {b, key.scanCode, key.virtualKey, key.state};
  }
  const PrintableKey& key = kPrintable.keys[b];
  return {b, key.scanCode, key.virtualKey, key.state};
}

// UTF-8: the lead byte gives the length, and the first continuation byte
// has a narrower range where the lead alone would allow overlong forms,
// surrogates or values past U+10FFFF.
struct Utf8Lead {
  unsigned char length;  // 0: not a lead byte
  unsigned char low;     // range of the second byte
  unsigned char high;
};

Utf8Lead LeadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

KeyDecoding DecodeUtf8(const unsigned char* bytes, std::size_t count, bool complete) {
  const Utf8Lead lead = LeadOf(bytes[0]);
  if (lead.length == 0) return Swallowed(1);
  char32_t codePoint = bytes[0] & (0x7F >> lead.length);
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i == count) return complete ? Swallowed(count) : kUndecided;
    const unsigned char low = i == 1 ? lead.low : 0x80;
    const unsigned char high = i == 1 ? lead.high : 0xBF;
    // A broken character is swallowed up to the byte that breaks it, which
    // then starts a key of its own.
    if (bytes[i] < low || bytes[i] > high) return Swallowed(i);
    codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
  }
  const int c = Cp437FromCodePoint(codePoint);
  // A character that code page 437 lacks is a key without a character.
  return Decided(lead.length, {static_cast<unsigned char>(c < 0 ? 0 : c), 0, 0, 0});
}

// One key that is not an escape sequence: a byte or a UTF-8 character.
KeyDecoding DecodeSingle(const unsigned char* bytes, std::size_t count, bool complete,
                         unsigned char eraseByte) {
  if (bytes[0] < 0x80) return Decided(1, ByteKey(bytes[0], eraseByte));
  return DecodeUtf8(bytes, count, complete);
}

// ---- Escape sequences -------------------------------------------------------

// Modifier parameter m = 1 + bits (Shift 1, Alt 2, Ctrl 4, Meta 8); Meta has
// no console flag. Returns false for a value no terminal sends.
bool ModifierState(int m, DWORD* state) {
  if (m < 1 || m > kLargestModifier) return false;
  const int bits = m - 1;
  *state = ((bits & kModifierShift) != 0 ? SHIFT_PRESSED : 0) |
           ((bits & kModifierAlt) != 0 ? LEFT_ALT_PRESSED : 0) |
           ((bits & kModifierCtrl) != 0 ? LEFT_CTRL_PRESSED : 0);
  return true;
}

// Parameters of a sequence: up to two numbers separated by ';', each may be
// empty. Anything else (private markers, sub-parameters, intermediates)
// makes the sequence one this decoder does not know.
struct Parameters {
  int count;      // numbers present, 0 to 2
  int values[2];  // -1 when empty
  bool plain;     // only digits and at most one ';'
};

Parameters ParseParameters(const unsigned char* bytes, std::size_t length) {
  Parameters parameters = {0, {-1, -1}, true};
  if (length == 0) return parameters;
  parameters.count = 1;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char b = bytes[i];
    int& value = parameters.values[parameters.count - 1];
    if (b >= '0' && b <= '9') {
      // Capped: no key number comes near it, and the value cannot overflow.
      value = value < 0 ? b - '0' : (value > 9999 ? value : value * 10 + (b - '0'));
    } else if (b == kParameterSeparator && parameters.count < 2) {
      parameters.count = 2;
    } else {
      parameters.plain = false;
      return parameters;
    }
  }
  return parameters;
}

// The table entry for an introducer, a final byte and (for CSI n ~) a key
// number; nullptr when there is none.
const SequenceKey* FindSequenceKey(unsigned char introducer, unsigned char final, int number) {
  const unsigned char from = introducer == kCsiIntroducer ? kFromCsi : kFromSs3;
  for (const SequenceKey& entry : kSequenceKeys) {
    if ((entry.introducers & from) != 0 && entry.final == final && entry.number == number) {
      return &entry;
    }
  }
  return nullptr;
}

// The modifier parameter, 1 when there is none: CSI n ; m ~ and CSI 1 ; m X
// carry it second; SS3 m X, the older form, alone. Plain CSI takes no lone
// number before a letter. False for parameters no key has.
bool ModifierParameter(unsigned char introducer, bool numbered, const Parameters& parameters,
                       int* modifiers) {
  const int first = parameters.values[0];
  const int second = parameters.values[1];
  *modifiers = 1;
  if (parameters.count == 2) {
    if (!numbered && first > 1) return false;
    if (second >= 0) *modifiers = second;
    return true;
  }
  if (numbered || first < 0) return true;
  if (introducer == kCsiIntroducer) return first == 1;
  *modifiers = first;
  return true;
}

// The key of a whole sequence: introducer '[' or 'O', the bytes between the
// introducer and the final byte, and the final byte.
bool SequenceToKey(unsigned char introducer, const unsigned char* middle, std::size_t length,
                   unsigned char final, TerminalKey* key) {
  const Parameters parameters = ParseParameters(middle, length);
  if (!parameters.plain) return false;
  const bool numbered = final == kNumberedKeyFinal;
  const SequenceKey* entry =
      FindSequenceKey(introducer, final, numbered ? parameters.values[0] : 0);
  int modifiers = 1;
  DWORD state = 0;
  if (entry == nullptr || !ModifierParameter(introducer, numbered, parameters, &modifiers) ||
      !ModifierState(modifiers, &state)) {
    return false;
  }
  *key = entry->key;
  key->controlKeyState |= state;
  return true;
}

// Bytes after CSI or SS3: parameter and intermediate bytes 0x20-0x3F, then
// one final byte 0x40-0x7E. `kStart` is the index of the first byte after
// the introducer.
KeyDecoding DecodeSequence(const unsigned char* bytes, std::size_t count, bool complete) {
  constexpr std::size_t kStart = 2;
  const std::size_t limit = count < kMaxKeySequence ? count : kMaxKeySequence;
  for (std::size_t i = kStart; i < limit; ++i) {
    const unsigned char b = bytes[i];
    if (b >= kFirstFinalByte && b <= kLastFinalByte) {
      TerminalKey key{};
      if (SequenceToKey(bytes[1], bytes + kStart, i - kStart, b, &key)) return Decided(i + 1, key);
      return Swallowed(i + 1);
    }
    // A byte that cannot be part of a sequence ends it unfinished; that
    // byte starts the next key.
    if (b < kFirstParameterByte || b > kLastParameterByte) return Swallowed(i);
  }
  if (limit == kMaxKeySequence) return Swallowed(kMaxKeySequence);
  if (!complete) return kUndecided;
  // Nothing more came. ESC [ or ESC O alone was Alt with that character;
  // a sequence broken off after its parameters is swallowed.
  if (count == kStart) {
    TerminalKey key = ByteKey(bytes[1], 0x7F);
    key.controlKeyState |= LEFT_ALT_PRESSED;
    return Decided(kStart, key);
  }
  return Swallowed(count);
}

}  // namespace

KeyDecoding DecodeTerminalKey(const unsigned char* bytes, std::size_t count, bool complete,
                              unsigned char eraseByte) {
  if (bytes == nullptr || count == 0) return kUndecided;
  if (bytes[0] != kEsc) return DecodeSingle(bytes, count, complete, eraseByte);
  if (count == 1) {
    if (!complete) return kUndecided;
    return Decided(1, {kEsc, 0x01, VK_ESCAPE, 0});
  }
  const unsigned char next = bytes[1];
  if (next == kCsiIntroducer || next == kSs3Introducer)
    return DecodeSequence(bytes, count, complete);
  // ESC ESC: the first is the Esc key, the second starts a key of its own.
  if (next == kEsc) return Decided(1, {kEsc, 0x01, VK_ESCAPE, 0});
  const KeyDecoding inner = DecodeSingle(bytes + 1, count - 1, complete, eraseByte);
  if (inner.consumed == 0) return kUndecided;
  if (!inner.hasKey) return Swallowed(inner.consumed + 1);
  TerminalKey key = inner.key;
  key.controlKeyState |= LEFT_ALT_PRESSED;
  return Decided(inner.consumed + 1, key);
}

void MakeKeyRecords(const TerminalKey& key, INPUT_RECORD records[2]) {
  for (int i = 0; i < 2; ++i) {
    INPUT_RECORD& record = records[i];
    record = INPUT_RECORD{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    event.bKeyDown = i == 0 ? TRUE : FALSE;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = key.virtualKey;
    event.wVirtualScanCode = key.scanCode;
    event.uChar.UnicodeChar = 0;
    event.uChar.AsciiChar = static_cast<CHAR>(key.character);
    event.dwControlKeyState = key.controlKeyState;
  }
}

bool FindCursorReport(const unsigned char* bytes, std::size_t count, CursorReport* report) {
  if (bytes == nullptr || report == nullptr) return false;
  for (std::size_t start = 0; start + 1 < count; ++start) {
    if (bytes[start] != kEsc || bytes[start + 1] != kCsiIntroducer) continue;
    // ESC [ row ; column R, numbers capped like key parameters.
    std::size_t i = start + 2;
    while (i < count && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == kParameterSeparator)) {
      ++i;
    }
    if (i == count || bytes[i] != kCursorReportFinal) continue;
    const Parameters parameters = ParseParameters(bytes + start + 2, i - start - 2);
    // Rows and columns count from 1: a 0 or an empty number is no report
    // of a position.
    if (parameters.plain && parameters.count == 2 && parameters.values[0] > 0 &&
        parameters.values[1] > 0) {
      *report = {start, i + 1 - start, parameters.values[0], parameters.values[1]};
      return true;
    }
  }
  return false;
}
