// The terminal console over a pseudo-terminal: the test plays the terminal
// on the master side, a child process has the slave as its controlling
// terminal and makes console calls. Seen from the terminal: the settings
// the layer sets and puts back, the cursor report answered while keys are
// typed, a size event, a lone Esc, and the exact bytes of a drawing.
#include "platform/linux/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/terminal_state.h"
#include "platform/win32.h"

namespace {

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads fd into text until it holds `needle` or 5 s have passed.
bool ReadUntil(int fd, std::string& text, const std::string& needle) {
  const long long deadline = NowMs() + 5000;
  while (text.find(needle) == std::string::npos) {
    const long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void WriteAll(int fd, const std::string& text) {
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The first query of a screen: where the cursor is, and nothing more.
const std::string kFirstQuery = "\x1b[6n";

// ---- The child: console calls on its controlling terminal.

int reportFd = -1;  // child to test
int goFd = -1;      // test to child

void Report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(reportFd, text.data(), text.size()) < 0) _exit(3);
}

void AwaitGo() {
  char go = 0;
  if (read(goFd, &go, 1) != 1) _exit(4);
}

// The next record that is not a key release; waits for it.
INPUT_RECORD NextEvent(HANDLE input) {
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &record, 1, &read)) _exit(5);
    if (read == 1 && (record.EventType != KEY_EVENT || record.Event.KeyEvent.bKeyDown)) {
      return record;
    }
  }
}

HANDLE Screen() { return GetStdHandle(STD_OUTPUT_HANDLE); }

std::string Describe(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return "size " + std::to_string(info.dwSize.X) + "x" + std::to_string(info.dwSize.Y) +
         " cursor " + std::to_string(info.dwCursorPosition.X) + "," +
         std::to_string(info.dwCursorPosition.Y);
}

HANDLE OpenConsoleInput() {
  return CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The whole life of a console program on the terminal: modes, the cursor
// report, keys, a resize, a lone Esc, a drawing, the restore at exit.
[[noreturn]] void WholeRun() {
  // Opening the console input takes the terminal with a new console's mode.
  const HANDLE input = OpenConsoleInput();
  Report(input == INVALID_HANDLE_VALUE ? "no input" : "opened");
  AwaitGo();
  // Processed input off, as start-up does on standard input.
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), 0);
  Report("mode 0");
  AwaitGo();

  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) Report("no screen");
  Report(Describe(info));

  std::string typed;
  while (typed.size() < 3) typed += NextEvent(input).Event.KeyEvent.uChar.AsciiChar;
  Report("keys " + typed);
  AwaitGo();

  // What the signal thread does on SIGWINCH (a forked child has none).
  NoteTerminalResized();
  const INPUT_RECORD resize = NextEvent(input);
  const COORD size = resize.Event.WindowBufferSizeEvent.dwSize;
  Report(resize.EventType == WINDOW_BUFFER_SIZE_EVENT
             ? "resized " + std::to_string(size.X) + "x" + std::to_string(size.Y)
             : "no size event");
  // A lone ESC ends a blocking read once nothing has followed it.
  const KEY_EVENT_RECORD esc = NextEvent(input).Event.KeyEvent;
  Report("key " + std::to_string(static_cast<unsigned char>(esc.uChar.AsciiChar)) + " scan " +
         std::to_string(esc.wVirtualScanCode));

  // The resize makes the next screen call ask where the cursor is now; a
  // tab among the cells is a glyph; the cursor goes back where it is.
  CHAR_INFO cells[3] = {};
  const char text[3] = {'A', '\t', 'B'};
  for (int i = 0; i < 3; ++i) {
    cells[i].Char.AsciiChar = text[i];
    cells[i].Attributes = 0x1F;
  }
  SMALL_RECT region = {2, 3, 4, 3};
  WriteConsoleOutputA(GetStdHandle(STD_OUTPUT_HANDLE), cells, {3, 1}, {0, 0}, &region);
  ExitProcess(0);
}

// Keys are read only as records are asked for: a line's Enter is the last
// byte taken, whatever was typed after it or around the cursor report.
[[noreturn]] void ReadOneLine() {
  const HANDLE input = OpenConsoleInput();
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), 0);
  Report("ready");
  AwaitGo();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Screen(), &info);
  Report(Describe(info));
  std::string typed;
  for (;;) {
    const KEY_EVENT_RECORD key = NextEvent(input).Event.KeyEvent;
    if (key.uChar.AsciiChar == '\r') break;
    typed += key.uChar.AsciiChar;
    // Peeking, as the key reader does between keys, takes nothing more.
    INPUT_RECORD record{};
    DWORD read = 0;
    PeekConsoleInputA(input, &record, 1, &read);
  }
  Report("line " + typed);
  ExitProcess(0);
}

// A terminal whose size the kernel does not know (0 x 0): asked twice, the
// second call asks nothing (the size stays what the terminal said).
[[noreturn]] void LearnSize() {
  OpenConsoleInput();
  Report("ready");
  AwaitGo();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Screen(), &info);
  Report(Describe(info));
  GetConsoleScreenBufferInfo(Screen(), &info);
  Report(Describe(info));
  ExitProcess(0);
}

// The size changes (wider, narrower, taller, shorter, narrower twice, wider,
// taller) without the signal thread having counted it yet, as when a key is
// read before SIGWINCH is handled: each screen call still asks the terminal
// again.
constexpr int kKernelSizeSteps = 9;

[[noreturn]] void FollowKernelSize() {
  OpenConsoleInput();
  Report("ready");
  for (int i = 0; i < kKernelSizeSteps; ++i) {
    AwaitGo();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(Screen(), &info);
    Report(Describe(info));
  }
  ExitProcess(0);
}

// A one-row screen scrolled up by a row, as a line end on it does.
// The fill of ScrollOneRow's scroll, set by the test before the child starts.
WORD scrollFill = 7;

[[noreturn]] void ScrollOneRow() {
  OpenConsoleInput();
  Report("ready");
  AwaitGo();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Screen(), &info);
  CHAR_INFO fill{};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = scrollFill;
  // Rows 1..H-1 of a W x 1 screen: none.
  const SMALL_RECT rows = {0, 1, static_cast<SHORT>(info.dwSize.X - 1), 0};
  const BOOL scrolled = ScrollConsoleScreenBufferA(Screen(), &rows, nullptr, {0, 0}, &fill);
  Report(scrolled ? "scrolled" : "not scrolled");
  ExitProcess(0);
}

[[noreturn]] void RunChild(const char* slaveName, void (*scenario)()) {
  setsid();
  const int slave = open(slaveName, O_RDWR);
  if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(2);
  for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
  close(slave);
  scenario();
  _exit(6);
}

// ---- The test: the terminal.

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slaveName = ptsname(master);
    Resize(40, 10);
    // Held open here too, so that the terminal outlives the child.
    slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcgetattr(slave, &found), 0);
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    close(slave);
    close(master);
  }

  void Resize(unsigned short columns, unsigned short rows) {
    const winsize size = {rows, columns, 0, 0};
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  }

  void Start(void (*scenario)()) {
    int report[2];
    int go[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(go), 0);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      reportFd = report[1];
      goFd = go[0];
      close(report[0]);
      close(go[1]);
      close(master);
      close(slave);
      RunChild(slaveName.c_str(), scenario);
    }
    close(report[1]);
    close(go[0]);
    reports = report[0];
    goOn = go[1];
  }

  std::string NextReport() {
    std::string line;
    char c = 0;
    while (read(reports, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  void Go() { WriteAll(goOn, "g"); }

  int Finish() {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    child = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  termios Now() {
    termios now{};
    tcgetattr(slave, &now);
    return now;
  }

  int master = -1;
  int slave = -1;
  std::string slaveName;
  termios found{};
  pid_t child = -1;
  int reports = -1;
  int goOn = -1;
};

TEST_F(TerminalConsoleTest, ReadsKeysRawDrawsCellsAndPutsTheTerminalBack) {
  Start(WholeRun);

  ASSERT_EQ(NextReport(), "opened");
  termios raw = Now();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u) << "keys are read raw and unechoed";
  EXPECT_NE(raw.c_lflag & ISIG, 0u) << "a new console has processed input";
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u) << "Ctrl+S and Enter reach the reader";
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VINTR], found.c_cc[VINTR]);
  Go();
  ASSERT_EQ(NextReport(), "mode 0");
  EXPECT_EQ(Now().c_lflag & ISIG, 0u) << "processed input off: Ctrl+C is a key";
  Go();

  // The first screen call asks where the cursor is; keys typed before and
  // after the reply are kept in order.
  std::string output;
  ASSERT_TRUE(ReadUntil(master, output, kFirstQuery));
  WriteAll(master, "ab\x1b[5;7Rc");
  EXPECT_EQ(NextReport(), "size 40x10 cursor 6,4");
  EXPECT_EQ(NextReport(), "keys abc");

  const winsize larger = {12, 50, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &larger), 0);
  Go();
  EXPECT_EQ(NextReport(), "resized 50x12");
  WriteAll(master, "\x1b");
  EXPECT_EQ(NextReport(), "key 27 scan 1");

  // After the resize the terminal is asked again; its answer is where the
  // cursor now stands (a terminal that reflows its text moves it).
  output.clear();
  ASSERT_TRUE(ReadUntil(master, output, "\x1b[6n")) << "no query after the resize";
  WriteAll(master, "\x1b[3;2R");

  // The drawing, then the restore at ExitProcess, as bytes.
  output.clear();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  child = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string drawn =
      "\x1b[4;3H"      // row 3, column 2 from 0
      "\x1b[0;97;44m"  // bright white on blue
      "A\u25CB"
      "B"                 // the tab as its glyph
      "\x1b[0m\x1b[3;2H"  // own colours, cursor back on the console's
      "\x1b[0m";          // the restore
  ASSERT_TRUE(ReadUntil(master, output, drawn)) << output.substr(1);
  // From the first byte; a sanitizer may report on the terminal after it.
  EXPECT_EQ(output.find(drawn), 0u) << output.substr(1);
  const termios after = Now();
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(std::memcmp(after.c_cc, found.c_cc, sizeof after.c_cc), 0);
}

// Keys are the terminal's own input queue: the line's Enter is the last byte
// the layer takes. Keys typed before the cursor report are read past and
// kept in order; what follows the Enter is still in the terminal afterwards,
// with the settings back, for the shell. Where the Enter and more came
// before the report, the layer had to read them to get past: what the line
// did not take goes back into the terminal's queue, ahead of what came after
// the report.
TEST_F(TerminalConsoleTest, TakesNoByteBeyondTheLineAndLeavesTheRestQueued) {
  struct Case {
    const char* beforeReport;
    const char* afterReport;
    const char* line;
    bool givenBack;  // the layer puts read keys back into the queue (TIOCSTI)
  };
  // The case that gives keys back comes last: where it is skipped, the
  // others have run.
  const Case cases[] = {
      {"ab", "cd\recho SECOND\r", "line abcd", false},
      {"ab\recho SEC", "OND\r", "line ab", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
#ifdef SIEVEBENCH_EMULATOR_GARBLES_TIOCSTI
    if (c.givenBack) {
      GTEST_SKIP() << "qemu-s390x passes TIOCSTI's byte on as an int, whose low byte on this "
                      "big-endian target is not the byte given (an emulator fault): keys given "
                      "back cannot be checked under it";
    }
#endif
    TearDown();
    SetUp();
    Start(ReadOneLine);
    ASSERT_EQ(NextReport(), "ready");
    WriteAll(master, c.beforeReport);
    Go();
    std::string output;
    ASSERT_TRUE(ReadUntil(master, output, kFirstQuery));
    WriteAll(master, std::string("\x1b[2;3R") + c.afterReport);
    EXPECT_EQ(NextReport(), "size 40x10 cursor 2,1");
    EXPECT_EQ(NextReport(), c.line);
    EXPECT_EQ(Finish(), 0);

    const termios after = Now();
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    // Read here without waiting for a line end; TCSANOW keeps the queue.
    termios raw = after;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    std::string rest;
    EXPECT_TRUE(ReadUntil(slave, rest, "echo SECOND\r")) << rest;
    EXPECT_EQ(rest, "echo SECOND\r");
    // Nothing given back was echoed: the terminal shows no more than it had.
    output.clear();
    char shown[256];
    pollfd ready = {master, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      const ssize_t n = read(master, shown, sizeof shown);
      if (n <= 0) break;
      output.append(shown, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(output.find("SECOND"), std::string::npos) << output;
  }
}

// A terminal whose size the kernel does not know (0 x 0) is asked: its
// cursor, then the cursor sent to the far corner and asked again, then put
// back. Once told, the size is kept without asking again; a terminal that
// never answers costs one bounded wait and gives 80 x 24, bottom left.
TEST_F(TerminalConsoleTest, LearnsTheSizeOfASizelessTerminalFromTheTerminal) {
  struct Case {
    const char* answer;  // nullptr: the terminal never answers
    const char* described;
  };
  const Case cases[] = {
      {"\x1b[3;5R\x1b[30;100R", "size 100x30 cursor 4,2"},
      {nullptr, "size 80x24 cursor 0,23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.described);
    TearDown();
    SetUp();
    Resize(0, 0);
    Start(LearnSize);
    ASSERT_EQ(NextReport(), "ready");
    Go();
    std::string output;
    ASSERT_TRUE(ReadUntil(master, output, kFirstQuery + "\x1b[9999;9999H\x1b[6n")) << output;
    const long long asked = NowMs();
    if (c.answer != nullptr) WriteAll(master, c.answer);
    EXPECT_EQ(NextReport(), c.described);
    EXPECT_EQ(NextReport(), c.described);
    EXPECT_LT(NowMs() - asked, 2000) << "one bounded wait";
    EXPECT_EQ(Finish(), 0);
    output.clear();
    ReadUntil(master, output, "\x1b[");
    // Back from the corner to where the cursor was, and never asked again.
    if (c.answer != nullptr) {
      EXPECT_EQ(output.substr(0, 6), "\x1b[3;5H");
    }
    EXPECT_EQ(output.find("\x1b[6n"), std::string::npos) << output;
  }
}

// A one-row screen scrolled by its one row: the row leaves through the top,
// so typing starts on an empty row; a single cell as well. A blank fill in
// the terminal's own colours is what the line feed leaves (nothing painted:
// tmux would count painted blanks as text when it reflows a row); any other
// fill is painted over the new row.
TEST_F(TerminalConsoleTest, ScrollingAOneRowScreenBlanksTheRow) {
  struct Case {
    unsigned short columns;
    WORD fill;
    const char* answer;
    const char* painted;  // after the line feed, up to the cursor's positioning
    const char* cursor;
  };
  const Case cases[] = {
      {4, 0x07, "\x1b[1;3R", "", "\x1b[1;3H"},
      {1, 0x07, "\x1b[1;1R", "", "\x1b[1;1H"},
      {4, 0x1F, "\x1b[1;3R", "\x1b[0;97;44m\x1b[1;1H    ", "\x1b[1;3H"},
      {4, 0x70, "\x1b[1;3R", "\x1b[0;30;47m\x1b[1;1H    ", "\x1b[1;3H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.painted);
    TearDown();
    SetUp();
    Resize(c.columns, 1);
    scrollFill = c.fill;
    Start(ScrollOneRow);
    ASSERT_EQ(NextReport(), "ready");
    Go();
    std::string output;
    ASSERT_TRUE(ReadUntil(master, output, kFirstQuery));
    WriteAll(master, c.answer);
    EXPECT_EQ(NextReport(), "scrolled");
    EXPECT_EQ(Finish(), 0);
    output.clear();
    const std::string drawn =
        std::string(
            "\x1b[0m"           // the line feed in the terminal's own colours
            "\x1b[1;1H\r\n") +  // the row into the scrollback (ONLCR adds the CR)
        c.painted +             // the new row painted, if at all
        "\x1b[0m" +
        c.cursor + "\x1b[0m";  // the cursor stays; the restore
    ASSERT_TRUE(ReadUntil(master, output, drawn)) << output.substr(1);
    EXPECT_EQ(output.find(drawn), 0u) << output.substr(1);
  }
}

// A size change the kernel knows is enough for the terminal to be asked
// where its cursor is now; its answer is the cursor, kept inside the screen,
// except that a cursor which stood in a column a whole number of the new
// width's rows along stands past the last column, which the terminal cannot
// show: it goes to the next row.
TEST_F(TerminalConsoleTest, AsksAgainWhenTheKernelSizeChanges) {
  struct Case {
    unsigned short columns;
    unsigned short rows;
    const char* answer;
    const char* described;
  };
  const Case cases[] = {
      {40, 10, "\x1b[4;31R", "size 40x10 cursor 30,3"},    // as started
      {90, 10, "\x1b[4;31R", "size 90x10 cursor 30,3"},    // wider: nothing moved
      {20, 10, "\x1b[5;11R", "size 20x10 cursor 10,4"},    // narrower: text reflowed
      {20, 30, "\x1b[25;11R", "size 20x30 cursor 10,24"},  // taller: rows from the history
      {20, 5, "\x1b[9;11R", "size 20x5 cursor 10,4"},      // shorter, a late answer clipped
      {15, 5, "\x1b[3;17R", "size 15x5 cursor 14,2"},      // narrower, a column past clipped
      {7, 5, "\x1b[3;7R", "size 7x5 cursor 0,3"},          // half as wide: past the last column
      {10, 5, "\x1b[3;11R", "size 10x5 cursor 9,2"},       // wider, a column just past clipped
      {10, 6, "\x1b[7;3R", "size 10x6 cursor 2,5"},        // taller, a row just past clipped
  };
  static_assert(sizeof cases / sizeof cases[0] == kKernelSizeSteps);
  Start(FollowKernelSize);
  ASSERT_EQ(NextReport(), "ready");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.described);
    Resize(c.columns, c.rows);
    Go();
    std::string output;
    ASSERT_TRUE(ReadUntil(master, output, kFirstQuery)) << "not asked after the size change";
    WriteAll(master, c.answer);
    EXPECT_EQ(NextReport(), c.described);
  }
  EXPECT_EQ(Finish(), 0);
}

// Where the cursor goes after a size change, given where it stood and where
// the terminal has it now: past the last column of a row (a column that is
// a whole number of the new rows along, reported in the last column), it
// starts the next row, on the bottom row after a scroll.
TEST(CursorAfterResizeTest, ACursorPastTheLastColumnStartsTheNextRow) {
  struct Case {
    const char* name;
    int columnBefore;
    COORD found;
    COORD size;
    COORD cursor;
    bool scroll;
  };
  const Case cases[] = {
      {"the row exactly as wide as the text", 10, {9, 3}, {10, 24}, {0, 4}, false},
      {"twice as wide: two full rows", 20, {9, 4}, {10, 24}, {0, 5}, false},
      {"reflowed into the middle of a row", 15, {5, 4}, {10, 24}, {5, 4}, false},
      {"one short of two rows: in the last column", 19, {9, 4}, {10, 24}, {9, 4}, false},
      {"column 0 before", 0, {9, 3}, {10, 24}, {9, 3}, false},
      {"moved off the last column by the terminal", 10, {5, 3}, {10, 24}, {5, 3}, false},
      {"wider than before", 10, {9, 3}, {20, 24}, {9, 3}, false},
      {"on the bottom row", 10, {9, 23}, {10, 24}, {0, 23}, true},
      {"one column", 5, {0, 2}, {1, 5}, {0, 3}, false},
      {"one row", 5, {4, 0}, {5, 1}, {0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CursorAfterResize placed = PlaceCursorAfterResize(c.columnBefore, c.found, c.size);
    EXPECT_EQ(placed.cursor.X, c.cursor.X);
    EXPECT_EQ(placed.cursor.Y, c.cursor.Y);
    EXPECT_EQ(placed.scroll, c.scroll);
  }
}

// The cursor past the last column of the bottom row after a size change:
// the screen moves up a row (a line feed on the bottom row) so that the
// cursor can start the row below the text.
TEST_F(TerminalConsoleTest, ScrollsForACursorPastTheLastColumnOfTheBottomRow) {
  Resize(20, 5);
  Start(FollowKernelSize);
  ASSERT_EQ(NextReport(), "ready");
  Go();
  std::string output;
  ASSERT_TRUE(ReadUntil(master, output, kFirstQuery));
  WriteAll(master, "\x1b[5;11R");
  EXPECT_EQ(NextReport(), "size 20x5 cursor 10,4");
  Resize(10, 5);
  Go();
  output.clear();
  ASSERT_TRUE(ReadUntil(master, output, "\x1b[6n"));
  WriteAll(master, "\x1b[5;10R");
  EXPECT_EQ(NextReport(), "size 10x5 cursor 0,4");
  output.clear();
  ASSERT_TRUE(ReadUntil(master, output, "\x1b[0m\x1b[5;1H")) << output.substr(1);
  EXPECT_EQ(output,
            "\x1b[5;1H\r\n"       // a line feed on the bottom row (ONLCR adds the CR)
            "\x1b[0m\x1b[5;1H");  // the cursor at the start of the new bottom row
  for (int i = 2; i < kKernelSizeSteps; ++i) {
    Go();
    NextReport();
  }
  EXPECT_EQ(Finish(), 0);
}

// Draws the whole bottom row of the screen, its last cell in the last
// column of the last row, then scrolls the buffer up a row with a coloured
// fill, which paints the new bottom row to its last column too, and ends.
[[noreturn]] void FullBottomRowThenScroll() {
  OpenConsoleInput();
  Report("ready");
  AwaitGo();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Screen(), &info);
  const SHORT width = info.dwSize.X;
  const SHORT bottom = static_cast<SHORT>(info.dwSize.Y - 1);
  CHAR_INFO cells[40] = {};
  for (CHAR_INFO& cell : cells) {
    cell.Char.AsciiChar = 'x';
    cell.Attributes = 7;
  }
  SMALL_RECT region = {0, bottom, static_cast<SHORT>(width - 1), bottom};
  WriteConsoleOutputA(Screen(), cells, {width, 1}, {0, 0}, &region);
  CHAR_INFO fill{};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = 0x1F;  // bright white on blue: painted
  const SMALL_RECT below = {0, 1, static_cast<SHORT>(width - 1), bottom};
  ScrollConsoleScreenBufferA(Screen(), &below, nullptr, {0, 0}, &fill);
  Report("drawn");
  ExitProcess(0);
}

// A cursor hidden before any other screen call: nothing is asked.
[[noreturn]] void CursorHiddenFirst() {
  OpenConsoleInput();
  Report("ready");
  AwaitGo();
  const CONSOLE_CURSOR_INFO hidden = {25, FALSE};
  SetConsoleCursorInfo(Screen(), &hidden);
  Report("drawn");
  ExitProcess(0);
}

// The terminal's line wrapping is never asked for nor changed, so that it
// is as found after the run whether or not the terminal could have said
// how it had it. With wrapping on, a glyph in the last column leaves a wrap
// pending: every row is drawn from a cursor positioning of its own, and
// every call ends in one, so that nothing is printed while a wrap is
// pending (the full bottom row is followed by the positioning of the
// cursor, the line feed of the scroll by the positioning of the painted
// row). These are the exact bytes, from the first query to the restore.
TEST_F(TerminalConsoleTest, LeavesLineWrappingAsFound) {
  const std::string row(40, 'x');
  const std::string blank(40, ' ');
  struct Case {
    const char* name;
    void (*scenario)();
    const char* answer;  // the first query's reply; nullptr: nothing is asked
    std::string bytes;   // after the query
  };
  const Case cases[] = {
      {"a full bottom row, then a scroll", FullBottomRowThenScroll, "\x1b[2;3R",
       "\x1b[10;1H\x1b[0m" + row +
           "\x1b[0m\x1b[2;3H"       // the row, the cursor back
           "\x1b[0m\x1b[10;1H\r\n"  // the line feed (ONLCR adds the CR)
           "\x1b[0;97;44m\x1b[10;1H" +
           blank +
           "\x1b[0m\x1b[2;3H"  // the new row painted
           "\x1b[0m"},         // the restore
      {"the cursor hidden first", CursorHiddenFirst, nullptr, "\x1b[?25l\x1b[0m\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Start(c.scenario);
    ASSERT_EQ(NextReport(), "ready");
    Go();
    std::string output;
    if (c.answer != nullptr) {
      ASSERT_TRUE(ReadUntil(master, output, kFirstQuery));
      EXPECT_EQ(output, kFirstQuery) << "the first query, whole";
      WriteAll(master, c.answer);
      output.clear();
    }
    EXPECT_EQ(NextReport(), "drawn");
    EXPECT_EQ(Finish(), 0);
    ASSERT_TRUE(ReadUntil(master, output, c.bytes)) << output.substr(1);
    // From the first byte; a sanitizer may report on the terminal after it.
    EXPECT_EQ(output.find(c.bytes), 0u) << output.substr(1);
    EXPECT_EQ(output.find("\x1b[?7"), std::string::npos) << "line wrapping sent or asked";
  }
}

}  // namespace
