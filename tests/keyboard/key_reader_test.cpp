#include "keyboard/key_reader.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <thread>

#include "support/child_processes.h"
#include "support/key_records.h"
#include "support/test_console.h"

namespace {

constexpr DWORD kCaps = CAPSLOCK_ON;
constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kLeftAlt = LEFT_ALT_PRESSED;
constexpr DWORD kRightAlt = RIGHT_ALT_PRESSED;

struct PeekCase {
  const char* what;
  INPUT_RECORD record;
  KeyKind kind;
  unsigned char character;
  std::size_t left;  // records still pending: 1 when reported, 0 when skipped
};

TEST(KeyReaderTest, PeekKeyClassifiesOneRecord) {
  const PeekCase cases[] = {
      {"plain letter", Press('a', 0x1E), KeyKind::kCharKey, 'a', 1},
      {"repeat count ignored", KeyRecord(true, 'a', 0x1E, 0, 3), KeyKind::kCharKey, 'a', 1},
      {"byte above 127", Press(0xE9, 0x1A), KeyKind::kCharKey, 0xE9, 1},
      {"Ctrl+C", Press(3, 0x2E, LEFT_CTRL_PRESSED), KeyKind::kCharKey, 3, 1},
      {"release with character", Release('a', 0x1E), KeyKind::kNoKey, 0, 0},
      {"mouse", OtherEvent(MOUSE_EVENT), KeyKind::kNoKey, 0, 0},
      {"window size", OtherEvent(WINDOW_BUFFER_SIZE_EVENT), KeyKind::kNoKey, 0, 0},
      {"menu", OtherEvent(MENU_EVENT), KeyKind::kNoKey, 0, 0},
      {"focus", OtherEvent(FOCUS_EVENT), KeyKind::kNoKey, 0, 0},
      // Lone modifier and lock keys.
      {"Ctrl", Press(0, 0x1D, LEFT_CTRL_PRESSED), KeyKind::kNoKey, 0, 0},
      {"left Shift", Press(0, 0x2A, kShift), KeyKind::kNoKey, 0, 0},
      {"right Shift", Press(0, 0x36, kShift), KeyKind::kNoKey, 0, 0},
      {"Alt", Press(0, 0x38, kLeftAlt), KeyKind::kNoKey, 0, 0},
      {"Caps Lock", Press(0, 0x3A, kCaps), KeyKind::kNoKey, 0, 0},
      {"Num Lock", Press(0, 0x45), KeyKind::kNoKey, 0, 0},
      {"Scroll Lock", Press(0, 0x46), KeyKind::kNoKey, 0, 0},
      // Keys without a character.
      {"up arrow", Press(0, 0x48, ENHANCED_KEY), KeyKind::kExtendedKey, 0, 1},
      {"F1", Press(0, 0x3B), KeyKind::kExtendedKey, 0, 1},
      {"F12", Press(0, 0x58), KeyKind::kExtendedKey, 0, 1},
      {"Delete", Press(0, 0x53, ENHANCED_KEY), KeyKind::kExtendedKey, 0, 1},
      // Alt on the letter rows, bounds included; Right Alt counts the same.
      {"Alt+Q", Press('q', 0x10, kLeftAlt), KeyKind::kExtendedKey, 0, 1},
      {"Alt+P", Press('p', 0x19, kLeftAlt), KeyKind::kExtendedKey, 0, 1},
      {"Alt+A", Press('a', 0x1E, kRightAlt), KeyKind::kExtendedKey, 0, 1},
      {"Alt+L", Press('l', 0x26, kRightAlt), KeyKind::kExtendedKey, 0, 1},
      {"Alt+Z", Press('z', 0x2C, kLeftAlt), KeyKind::kExtendedKey, 0, 1},
      {"Alt+M", Press('m', 0x32, kLeftAlt | kRightAlt), KeyKind::kExtendedKey, 0, 1},
      // Alt outside the letter rows keeps its character, corrected for Caps Lock.
      {"Alt+Tab", Press('\t', 0x0F, kLeftAlt), KeyKind::kCharKey, '\t', 1},
      {"Alt+[", Press('[', 0x1A, kLeftAlt), KeyKind::kCharKey, '[', 1},
      {"Alt+;", Press(';', 0x27, kRightAlt), KeyKind::kCharKey, ';', 1},
      {"Alt+,", Press(',', 0x33, kLeftAlt), KeyKind::kCharKey, ',', 1},
      {"Alt+! with Caps", Press('!', 0x02, kLeftAlt | kCaps), KeyKind::kCharKey, '1', 1},
      // Caps Lock correction by scan code.
      {"Caps: ! to 1", Press('!', 0x02, kCaps), KeyKind::kCharKey, '1', 1},
      {"Caps+Shift: 1 to !", Press('1', 0x02, kCaps | kShift), KeyKind::kCharKey, '!', 1},
      {"Caps: 1 stays", Press('1', 0x02, kCaps), KeyKind::kCharKey, '1', 1},
      {"no Caps: ! stays", Press('!', 0x02), KeyKind::kCharKey, '!', 1},
      {"no Caps, Shift: 1 stays", Press('1', 0x02, kShift), KeyKind::kCharKey, '1', 1},
      {"Caps: other char stays", Press('x', 0x02, kCaps), KeyKind::kCharKey, 'x', 1},
      {"Caps: } to ]", Press('}', 0x1B, kCaps), KeyKind::kCharKey, ']', 1},
      {"Caps+Shift: ' to \"", Press('\'', 0x28, kCaps | kShift), KeyKind::kCharKey, '"', 1},
      {"Caps+Shift: / to ?", Press('/', 0x35, kCaps | kShift), KeyKind::kCharKey, '?', 1},
      {"Caps: ? to /", Press('?', 0x35, kCaps), KeyKind::kCharKey, '/', 1},
      {"scan code low byte only", Press('/', 0xE035, kCaps | kShift), KeyKind::kCharKey, '?', 1},
      {"Caps+Shift: letter stays", Press('a', 0x1E, kCaps | kShift), KeyKind::kCharKey, 'a', 1},
      {"Caps: capital stays", Press('A', 0x1E, kCaps), KeyKind::kCharKey, 'A', 1},
      // Esc.
      {"Esc with 27", Press(27, 0x01), KeyKind::kCharKey, 27, 1},
      {"Esc without char, Caps", Press(0, 0x01, kCaps), KeyKind::kCharKey, 27, 1},
      {"Esc without char", Press(0, 0x01), KeyKind::kCharKey, 0, 1},
  };
  for (const PeekCase& c : cases) {
    TestConsole console(10, 3);
    QueueInputRecord(console.input(), c.record);
    const KeyCode key = PeekKey();
    EXPECT_EQ(key.kind, c.kind) << c.what;
    EXPECT_EQ(key.character, c.character) << c.what;
    EXPECT_EQ(PendingInputRecords(console.input()), c.left) << c.what;
  }
}

TEST(KeyReaderTest, PeekKeyOnEmptyOrFailingInputGivesNoKey) {
  TestConsole console(10, 3);
  EXPECT_EQ(PeekKey().kind, KeyKind::kNoKey);

  QueueInputRecord(console.input(), OtherEvent(MOUSE_EVENT));
  FailMemoryConsolePeek(console.input(), true);
  EXPECT_EQ(PeekKey().kind, KeyKind::kNoKey);
  EXPECT_EQ(PendingInputRecords(console.input()), 1u);  // nothing is removed
}

TEST(KeyReaderTest, TakeRecordRemovesTheFirstRecord) {
  TestConsole console(10, 3);
  QueueInputRecord(console.input(), Press('a', 0x1E));
  QueueInputRecord(console.input(), Press('b', 0x30));
  TakeRecord();
  EXPECT_EQ(PeekKey().character, 'b');
}

TEST(KeyReaderTest, NextCharDeliversCharactersInTypingOrderAndDropsTheRest) {
  TestConsole console(10, 3);
  const INPUT_RECORD records[] = {
      OtherEvent(FOCUS_EVENT),
      Press(0, 0x2A, kShift),  // lone Shift
      Press('A', 0x1E, kShift),
      Release('A', 0x1E, kShift),
      Press(0, 0x48, ENHANCED_KEY),      // arrow
      Press('x', 0x2D, kLeftAlt),        // Alt+X
      Press(0, 0x01),                    // Esc without a character, Caps Lock off
      KeyRecord(true, 'b', 0x30, 0, 3),  // held: one character only
      OtherEvent(MOUSE_EVENT),
      Press(0, 0x01, kCaps),  // Esc without a character, Caps Lock on
      Press(3, 0x2E, LEFT_CTRL_PRESSED),
      Press('\r', 0x1C),
  };
  for (const INPUT_RECORD& record : records) QueueInputRecord(console.input(), record);
  // With nothing left NextChar would wait for ever: a dropped key fails the
  // test instead of hanging it.
  auto next = [&]() { return PendingInputRecords(console.input()) > 0 ? NextChar() : 0; };
  EXPECT_EQ(next(), 'A');
  EXPECT_EQ(next(), 'b');
  EXPECT_EQ(next(), 27);
  EXPECT_EQ(next(), 3);
  EXPECT_EQ(next(), 13);
  EXPECT_EQ(PendingInputRecords(console.input()), 0u);
}

TEST(KeyReaderTest, NextCharWithoutConsoleInputAnswersEnterAtOnce) {
  TestConsole console(10, 3);
  consoleSetup.consoleInput = INVALID_HANDLE_VALUE;
  EXPECT_EQ(NextChar(), 13);
}

// With an empty buffer, or peeks failing on a valid handle, NextChar waits:
// run it in a child process and see that it is still waiting a while later.
TEST(KeyReaderTest, NextCharKeepsWaitingWhileNoKeyCanBeSeen) {
  if (!SIEVEBENCH_CHILD_PROCESSES) GTEST_SKIP() << kNoChildProcesses;
  for (bool failPeek : {false, true}) {
    TestConsole console(10, 3);
    QueueInputRecord(console.input(), Release('a', 0x1E));
    FailMemoryConsolePeek(console.input(), failPeek);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      NextChar();
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "fail peek " << failPeek;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
}

}  // namespace
