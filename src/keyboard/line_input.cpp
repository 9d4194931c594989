#include "keyboard/line_input.h"

#include <cstring>

#include "app/console_setup.h"
#include "app/failure.h"
#include "console/screen_writer.h"
#include "keyboard/key_reader.h"
#include "platform/win32.h"

namespace {

constexpr unsigned char kBackspace = 8;  // also Ctrl+H
constexpr unsigned char kEnter = 13;     // also keypad Enter and Ctrl+M
constexpr unsigned char kFirstStored = 32;
constexpr char kBlank = ' ';

// Set while line input shows a cursor that the cursor record says is hidden;
// the record itself is never changed.
bool cursorShownForInput = false;

void ShowCursorForInput() {
  if (consoleSetup.cursor.bVisible) return;
  const CONSOLE_CURSOR_INFO shown = {consoleSetup.cursor.dwSize, TRUE};
  SetConsoleCursorInfo(consoleSetup.screen, &shown);
  cursorShownForInput = true;
}

void RestoreCursor() {
  if (!cursorShownForInput) return;
  SetConsoleCursorInfo(consoleSetup.screen, &consoleSetup.cursor);
  cursorShownForInput = false;
}

// The first count bytes of the line as a heap text; an empty line takes no
// memory. Without memory the result is empty and the run goes on.
Text MakeText(const char* line, std::int32_t count) {
  if (count == 0) return Text{nullptr, 0};
  auto* bytes = static_cast<char*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(count)));
  if (bytes == nullptr) {
    RaiseFailure(kFailureOutOfMemory);
    return Text{nullptr, 0};
  }
  std::memcpy(bytes, line, static_cast<std::size_t>(count));
  return Text{bytes, count};
}

}  // namespace

Text ReadLine() {
  // Lives for this call only; nothing is allocated until the result is built.
  char line[kLineCapacity];
  std::int32_t count = 0;

  ShowCursorForInput();
  for (;;) {
    const unsigned char c = NextChar();
    if (c == kEnter) break;
    if (c == kBackspace) {
      if (count > 0) {
        StepBack();
        WriteText(&kBlank, 1);
        StepBack();
        --count;
      }
    } else if (c >= kFirstStored && count < kLineCapacity) {
      line[count] = static_cast<char>(c);
      WriteText(&line[count], 1);
      ++count;
    }
    // Other control codes, and characters beyond the capacity, are ignored.
  }
  EndLine();
  Text text = MakeText(line, count);
  RestoreCursor();
  return text;
}
