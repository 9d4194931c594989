// Start-up's choice of screen and console input for each redirection case,
// the console modes it leaves, the cursor record and the control policy.
#include "app/console_setup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/linux/console_ctrl_handler.h"
#include "platform/linux/handle_table.h"
#include "support/memory_console.h"

namespace {

constexpr DWORD kNewConsoleInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                       ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE |
                                       ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;

// Standard handles pointed at a memory console or at a plain file, as a
// process started with redirections would have them.
class ConsoleSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console = CreateMemoryConsole(80, 25);
    AttachMemoryConsole(console);
    fileFd = open("/dev/null", O_RDWR);
    file = OpenHandle({fileFd, HandleKind::kFileDescriptor, false, false});
    saved[0] = GetStdHandle(STD_INPUT_HANDLE);
    saved[1] = GetStdHandle(STD_OUTPUT_HANDLE);
    saved[2] = GetStdHandle(STD_ERROR_HANDLE);
  }

  void TearDown() override {
    CloseHandle(consoleSetup.consoleInput);
    SetStdHandle(STD_INPUT_HANDLE, saved[0]);
    SetStdHandle(STD_OUTPUT_HANDLE, saved[1]);
    SetStdHandle(STD_ERROR_HANDLE, saved[2]);
    CloseHandle(file);
    close(fileFd);
    DestroyMemoryConsole(console);
  }

  void StartWith(bool inputIsConsole, bool outputIsConsole, bool errorIsConsole) {
    SetStdHandle(STD_INPUT_HANDLE, inputIsConsole ? console.input : file);
    SetStdHandle(STD_OUTPUT_HANDLE, outputIsConsole ? console.screen : file);
    SetStdHandle(STD_ERROR_HANDLE, errorIsConsole ? console.screen : file);
    SetUpConsole();
  }

  DWORD Mode(HANDLE handle) {
    DWORD mode = 0xFFFF;
    GetConsoleMode(handle, &mode);
    return mode;
  }

  MemoryConsoleHandles console{};
  int fileFd = -1;
  HANDLE file = nullptr;
  HANDLE saved[3] = {};
};

TEST_F(ConsoleSetupTest, AllAtTheConsoleWritesToStandardOutput) {
  SetConsoleMode(console.screen, 0x1F);
  StartWith(true, true, true);
  EXPECT_EQ(consoleSetup.screen, console.screen);
  EXPECT_EQ(Mode(console.screen), 3u);
  EXPECT_EQ(Mode(console.input), 0u);  // processed input off: Ctrl+C arrives as a key
  // A separate handle on the console's input, not standard input itself.
  EXPECT_NE(consoleSetup.consoleInput, INVALID_HANDLE_VALUE);
  EXPECT_NE(consoleSetup.consoleInput, console.input);
}

TEST_F(ConsoleSetupTest, RedirectedOutputFallsBackToStandardError) {
  StartWith(true, false, true);
  EXPECT_EQ(consoleSetup.screen, console.screen);  // standard error is the console here
  EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), console.screen);
}

TEST_F(ConsoleSetupTest, OutputAndErrorRedirectedLeaveNoScreenAndAVisibleCursorRecord) {
  StartWith(true, false, false);
  EXPECT_EQ(consoleSetup.screen, file);
  EXPECT_EQ(consoleSetup.cursor.dwSize, 10u);
  EXPECT_TRUE(consoleSetup.cursor.bVisible);
  // Keys still come from the console.
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  QueueInputRecord(console.input, record);
  DWORD read = 0;
  EXPECT_TRUE(PeekConsoleInputA(consoleSetup.consoleInput, &record, 1, &read));
  EXPECT_EQ(read, 1u);
}

TEST_F(ConsoleSetupTest, RedirectedInputLeavesTheConsoleInputModeAlone) {
  StartWith(false, true, true);
  EXPECT_EQ(Mode(console.input), kNewConsoleInputMode);
  EXPECT_NE(consoleSetup.consoleInput, INVALID_HANDLE_VALUE);
}

TEST_F(ConsoleSetupTest, AReadableCursorIsKeptAsItIs) {
  const CONSOLE_CURSOR_INFO hidden = {60, FALSE};
  SetConsoleCursorInfo(console.screen, &hidden);
  const int setsBefore = MemoryConsoleCallCounts(console.screen).cursorInfoSets;
  StartWith(true, true, true);
  EXPECT_EQ(consoleSetup.cursor.dwSize, 60u);
  EXPECT_FALSE(consoleSetup.cursor.bVisible);
  EXPECT_EQ(MemoryConsoleCallCounts(console.screen).cursorInfoSets, setsBefore);
}

TEST(ConsoleControlHandlerTest, HandlesCtrlCBreakAndClosePassesOnTheRest) {
  const struct {
    DWORD event;
    BOOL handled;
  } cases[] = {{CTRL_C_EVENT, TRUE},       {CTRL_BREAK_EVENT, TRUE},     {CTRL_CLOSE_EVENT, TRUE},
               {CTRL_LOGOFF_EVENT, FALSE}, {CTRL_SHUTDOWN_EVENT, FALSE}, {3, FALSE}};
  for (const auto& c : cases) {
    EXPECT_EQ(ConsoleControlHandler(c.event), c.handled) << "event " << c.event;
  }
}

TEST_F(ConsoleSetupTest, RegistersTheControlHandler) {
  StartWith(true, true, true);
  EXPECT_TRUE(DispatchConsoleControlEvent(CTRL_C_EVENT));
  EXPECT_TRUE(DispatchConsoleControlEvent(CTRL_BREAK_EVENT));
  EXPECT_TRUE(DispatchConsoleControlEvent(CTRL_CLOSE_EVENT));
  EXPECT_FALSE(DispatchConsoleControlEvent(CTRL_LOGOFF_EVENT));
  EXPECT_FALSE(DispatchConsoleControlEvent(CTRL_SHUTDOWN_EVENT));
  SetConsoleCtrlHandler(ConsoleControlHandler, FALSE);
}

}  // namespace
