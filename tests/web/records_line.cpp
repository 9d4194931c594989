// The program's line input fed with the browser's key records, for the key
// translation's tests (keys_test.mjs): reads records from standard input,
// one a line as "keyDown virtualKeyCode virtualScanCode unicodeChar
// controlKeyState" in decimal, queues them in a memory console the way the
// browser layer queues them, and prints the line ReadLine returns as
// hexadecimal bytes ("-" for an empty line).
//
// The character goes into the record's AsciiChar as the console's code page
// has it: below 0x80 the code itself (control codes and DEL included), above
// it the code page 437 byte, and 0 where the code page has none. One more
// Enter follows the records, so a line always ends: records that lose
// their Enter show as a line that runs on, never as a wait without end.
#include <cstdio>
#include <iostream>

#include "keyboard/line_input.h"
#include "platform/common/cp437.h"
#include "support/key_records.h"
#include "support/test_console.h"

namespace {

CHAR ConsoleByte(unsigned long codePoint) {
  if (codePoint < 0x80) return static_cast<CHAR>(codePoint);
  const int c = Cp437FromCodePoint(static_cast<char32_t>(codePoint));
  return static_cast<CHAR>(c < 0 ? 0 : c);
}

constexpr WORD kEnterScanCode = 0x1C;

}  // namespace

int main() {
  TestConsole console(80, 25);
  unsigned long keyDown = 0;
  unsigned long virtualKey = 0;
  unsigned long scanCode = 0;
  unsigned long codePoint = 0;
  unsigned long state = 0;
  while (std::cin >> keyDown >> virtualKey >> scanCode >> codePoint >> state) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = keyDown != 0 ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = static_cast<WORD>(virtualKey);
    key.wVirtualScanCode = static_cast<WORD>(scanCode);
    key.uChar.AsciiChar = ConsoleByte(codePoint);
    key.dwControlKeyState = static_cast<DWORD>(state);
    QueueInputRecord(console.input(), record);
  }
  QueueInputRecord(console.input(), Press('\r', kEnterScanCode));
  Text line = ReadLine();
  if (line.length == 0) std::printf("-");
  for (std::int32_t i = 0; i < line.length; ++i) {
    std::printf("%02x", static_cast<unsigned char>(line.bytes[i]));
  }
  std::printf("\n");
  ReleaseText(line);
  return 0;
}
