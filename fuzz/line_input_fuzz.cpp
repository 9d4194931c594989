// Line input on arbitrary streams of console input records, against a
// memory console of any size from 1 x 1 to 120 x 30.
//
// Input: a header of five bytes, then operations until the input ends.
//   0  width - 1 (mod 120)
//   1  height - 1 (mod 30)
//   2  bit 0: the cursor record says hidden; bit 1: no memory for the result
//      text; bits 2-7: cursor size - 1
//   3, 4  starting cursor column and row (mod width, height)
// Each operation starts with a byte whose low three bits say what it is:
//   0-3  a key record: character, scan code and key-state bytes follow; bit 3
//        of the operation byte makes it a release, bits 4-7 are repeat - 1
//   4    a record of another event type, given by the next byte
//   5    the next operation's records, queued (next two bytes mod 12,001) times
//   6    from here on in the stream, the next n looks at the input fail
//   7    a typed run: a count n and n characters, each a press and a release
// The stream always ends with an Enter press, so every ReadLine returns;
// ReadLine is called until the stream is used up (at most 16 lines).
//
// Checked: at every key wait the console cursor lies inside the buffer, is
// visible, and stands at column 0 of the bottom row whenever a wrap is
// pending; the waits are bounded by the records and failed looks (so
// ReadLine always terminates); every result has 0 to 10,000 characters, all
// of them 32 or above; the cursor record is unchanged and the console's
// cursor is as it was (or hidden again) after each call.
//
// Line input pauses with Sleep(1) before every look at the input, which
// would make each record cost a millisecond. The target defines Sleep
// itself, so the key reader's calls come here instead of the layer's and do
// not sleep; this is also where the invariants are checked, once per look.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/console_setup.h"
#include "console/screen_writer.h"
#include "keyboard/line_input.h"
#include "platform/win32.h"
#include "support/key_records.h"
#include "support/memory_console.h"
#include "support/test_heap.h"

namespace {

constexpr std::size_t kMaxRecords = 24000;  // room for 12,000 presses and releases
// Lines read from one input at most: an Enter on the bottom row scrolls the
// whole buffer, so thousands of them would only slow the search down.
constexpr int kMaxLines = 16;
constexpr unsigned char kEnter = 13;
constexpr WORD kEnterScanCode = 0x1C;
constexpr WORD kSpaceScanCode = 0x39;

// A stretch of failing looks, from the moment the reader reaches a record.
struct PeekFailure {
  std::size_t fromRecord;  // counted from the start of the stream
  unsigned looks;
};

// What the Sleep replacement needs to know about the run in progress.
struct FuzzRun {
  MemoryConsoleHandles console;
  SHORT width;
  SHORT height;
  std::size_t recordsQueued;
  std::vector<PeekFailure> failures;
  std::size_t nextFailure;
  unsigned failingLooks;  // looks still to fail in the current stretch
  std::size_t looks;      // Sleep calls so far
  std::size_t maxLooks;   // more than this means a wait that does not end
} run;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "line input: %s\n", what);
  std::abort();
}

void CheckAtKeyWait() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(run.console.screen, &info)) Fail("screen unreadable");
  const COORD cursor = info.dwCursorPosition;
  if (cursor.X < 0 || cursor.Y < 0 || cursor.X >= run.width || cursor.Y >= run.height) {
    Fail("cursor outside the buffer");
  }
  if (screenWriter.wrapPending && (cursor.X != 0 || cursor.Y != run.height - 1)) {
    Fail("wrap pending but the cursor is not at column 0 of the bottom row");
  }
  CONSOLE_CURSOR_INFO shape{};
  GetConsoleCursorInfo(run.console.screen, &shape);
  if (!shape.bVisible) Fail("cursor hidden while waiting for a key");
}

void QueueRecord(const INPUT_RECORD& record, std::size_t times) {
  for (std::size_t i = 0; i < times && run.recordsQueued < kMaxRecords; ++i) {
    QueueInputRecord(run.console.input, record);
    ++run.recordsQueued;
  }
}

// One state byte spread over the flags the reader looks at, and some it
// does not.
DWORD KeyState(unsigned char bits) {
  constexpr DWORD kFlags[8] = {RIGHT_ALT_PRESSED, LEFT_ALT_PRESSED, RIGHT_CTRL_PRESSED,
                               LEFT_CTRL_PRESSED, SHIFT_PRESSED,    NUMLOCK_ON,
                               CAPSLOCK_ON,       ENHANCED_KEY};
  DWORD state = 0;
  for (int i = 0; i < 8; ++i) {
    if (bits & (1u << i)) state |= kFlags[i];
  }
  return state;
}

// Reads bytes from the input, zero once it is used up.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  bool more() const { return at < size; }
  unsigned char next() { return at < size ? data[at++] : 0; }
};

void QueueOperations(Reader& in) {
  std::size_t repeat = 1;
  while (in.more() && run.recordsQueued < kMaxRecords) {
    const unsigned char op = in.next();
    const std::size_t times = repeat;
    repeat = 1;
    switch (op & 7) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const unsigned char c = in.next();
        const WORD scanCode = in.next();
        const DWORD state = KeyState(in.next());
        QueueRecord(KeyRecord((op & 8) == 0, c, scanCode, state, WORD(1 + (op >> 4))), times);
        break;
      }
      case 4: {
        INPUT_RECORD record{};
        record.EventType = in.next();
        QueueRecord(record, times);
        break;
      }
      case 5:
        repeat = (std::size_t{in.next()} << 8 | in.next()) % 12001;
        break;
      case 6:
        run.failures.push_back({run.recordsQueued, in.next()});
        break;
      case 7: {
        const unsigned count = in.next();
        for (unsigned i = 0; i < count; ++i) {
          const unsigned char c = in.next();
          QueueRecord(KeyRecord(true, c, kSpaceScanCode, 0, 1), times);
          QueueRecord(KeyRecord(false, c, kSpaceScanCode, 0, 1), times);
        }
        break;
      }
    }
  }
  // The Enter is queued even past the limit.
  QueueInputRecord(run.console.input, KeyRecord(true, kEnter, kEnterScanCode, 0, 1));
  ++run.recordsQueued;
}

}  // namespace

// Stands in for the layer's Sleep: no pause, one check per look.
void WINAPI Sleep(DWORD /*dwMilliseconds*/) {
  if (++run.looks > run.maxLooks) Fail("the wait does not end: more looks than records");
  CheckAtKeyWait();
  const std::size_t consumed = run.recordsQueued - PendingInputRecords(run.console.input);
  while (run.nextFailure < run.failures.size() &&
         run.failures[run.nextFailure].fromRecord <= consumed) {
    run.failingLooks += run.failures[run.nextFailure++].looks;
  }
  FailMemoryConsolePeek(run.console.input, run.failingLooks > 0);
  if (run.failingLooks > 0) --run.failingLooks;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size, 0};
  run.width = static_cast<SHORT>(1 + in.next() % 120);
  run.height = static_cast<SHORT>(1 + in.next() % 30);
  const unsigned char flags = in.next();
  const bool hidden = (flags & 1) != 0;
  const bool noMemory = (flags & 2) != 0;
  const CONSOLE_CURSOR_INFO record = {static_cast<DWORD>(1 + (flags >> 2)), hidden ? FALSE : TRUE};
  const SHORT startX = static_cast<SHORT>(in.next() % run.width);
  const SHORT startY = static_cast<SHORT>(in.next() % run.height);

  run.console = CreateMemoryConsole(run.width, run.height);
  run.recordsQueued = 0;
  run.failures.clear();
  run.nextFailure = 0;
  run.failingLooks = 0;
  run.looks = 0;
  consoleSetup.screen = run.console.screen;
  consoleSetup.consoleInput = run.console.input;
  consoleSetup.cursor = record;
  ResetScreenWriter();
  SetConsoleCursorPosition(run.console.screen, COORD{startX, startY});
  // The console's own cursor as start-up would have left it: visible, or
  // hidden with the record's size.
  CONSOLE_CURSOR_INFO consoleCursor = {25, TRUE};
  if (hidden) {
    consoleCursor = record;
    SetConsoleCursorInfo(run.console.screen, &consoleCursor);
  }

  QueueOperations(in);
  std::size_t failedLooks = 0;
  for (const PeekFailure& failure : run.failures) failedLooks += failure.looks;
  // While records are pending, each look either fails or takes at least one
  // record (the stream ends in a key); anything beyond is a wait that would
  // never end.
  run.maxLooks = run.recordsQueued + failedLooks;

  FailGlobalAllocAfter(noMemory ? 0 : -1);
  const int blocksBefore = LiveGlobalBlocks();
  for (int line = 0; line < kMaxLines && PendingInputRecords(run.console.input) > 0; ++line) {
    Text text = ReadLine();
    if (text.length < 0 || text.length > kLineCapacity) Fail("result length outside 0..10,000");
    if (noMemory && text.length != 0) Fail("a text without memory");
    if ((text.length == 0) != (text.bytes == nullptr)) Fail("empty text holds memory");
    for (std::int32_t i = 0; i < text.length; ++i) {
      if (static_cast<unsigned char>(text.bytes[i]) < 32) Fail("control code stored");
    }
    if (consoleSetup.cursor.dwSize != record.dwSize ||
        consoleSetup.cursor.bVisible != record.bVisible) {
      Fail("cursor record changed");
    }
    CONSOLE_CURSOR_INFO shape{};
    GetConsoleCursorInfo(run.console.screen, &shape);
    if (shape.dwSize != consoleCursor.dwSize || shape.bVisible != consoleCursor.bVisible) {
      Fail("console cursor not put back");
    }
    ReleaseText(text);
  }
  FailGlobalAllocAfter(-1);
  FailMemoryConsolePeek(run.console.input, false);
  if (LiveGlobalBlocks() != blocksBefore) Fail("a result text was not given back");
  DestroyMemoryConsole(run.console);
  return 0;
}
