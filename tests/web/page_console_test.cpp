// The browser's Win32 layer under node, without a page: the worker's
// JavaScript side (page_bridge.js) is replaced by the fakes below, which
// hold the page's size, the queue of its records and what was posted to it.
// A plain program, one check a line; it fails with the first wrong answer.
#include "platform/web/page_console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FakePage {
  int size;                       // as PageTakeSize answers, 0 for no change
  std::vector<PageRecord> queue;  // the input buffer
  std::vector<std::string> rows;  // the latest text posted for each row
  int screens;                    // messages posted
  int cursorX, cursorY, cursorSize, cursorVisible;
  int windowLeft, windowTop, windowColumns, windowRows;  // as the last message said
  int sleeps;                                            // Sleep calls
  std::vector<PageRecord> afterSleep;                    // records that come in during a Sleep
} page;

int failures = 0;

void Check(bool ok, const char* what, int line) {
  if (ok) return;
  std::printf("FAIL line %d: %s\n", line, what);
  ++failures;
}
#define CHECK(condition) Check((condition), #condition, __LINE__)

void SetPageSize(int columns, int rows) { page.size = columns * 65536 + rows; }

HANDLE Screen() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// A row of the buffer as text (code page 437 bytes, which ASCII is).
std::string Row(int y) {
  return std::string(reinterpret_cast<const char*>(pageConsole.chars[y]),
                     static_cast<std::size_t>(pageConsole.size.X));
}

void Write(int x, int y, const char* text, WORD attribute = 7) {
  CHAR_INFO cells[64];
  const auto n = static_cast<SHORT>(std::strlen(text));
  for (int i = 0; i < n; ++i) cells[i] = CHAR_INFO{{static_cast<WCHAR>(0)}, attribute};
  for (int i = 0; i < n; ++i) cells[i].Char.AsciiChar = text[i];
  SMALL_RECT region = {static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x + n - 1),
                       static_cast<SHORT>(y)};
  WriteConsoleOutputA(Screen(), cells, COORD{n, 1}, COORD{0, 0}, &region);
}

void SetCursor(int x, int y) {
  SetConsoleCursorPosition(Screen(), COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)});
}

PageRecord Key(bool down, int character, int scan = 0x1E, int state = 0) {
  return PageRecord{1, down ? 1 : 0, 1, 0x41, scan, character, state, 0, 0};
}

PageRecord Size(int columns, int rows) { return PageRecord{2, 0, 0, 0, 0, 0, 0, columns, rows}; }

// ---- Cases -------------------------------------------------------------------

void BeforeThePageHasSaid() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CHECK(!GetConsoleScreenBufferInfo(Screen(), &info));
}

void TheFirstSize() {
  SetPageSize(10, 4);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CHECK(GetConsoleScreenBufferInfo(Screen(), &info));
  // A buffer of kMinRows, the window the page's 10 x 4 at its top.
  CHECK(info.dwSize.X == 10 && info.dwSize.Y == kMinRows);
  CHECK(info.srWindow.Left == 0 && info.srWindow.Top == 0);
  CHECK(info.srWindow.Right == 9 && info.srWindow.Bottom == 3);
  CHECK(info.dwCursorPosition.X == 0 && info.dwCursorPosition.Y == 0);
  CHECK(Row(0) == "          " && Row(3) == "          ");
  CHECK(pageConsole.attributes[3][9] == 7);
  // Every row went to the page, and the cursor.
  CHECK(page.rows.size() >= 4 && page.rows[3] == "          ");
  CHECK(page.cursorSize == 25 && page.cursorVisible == 1);
}

void WritesAreClipped() {
  Write(7, 1, "abcdef");
  CHECK(Row(1) == "       abc");
  Write(-2, 2, "xyz");  // starts left of the buffer: the cells that fall inside
  CHECK(Row(2) == "z         ");
  SMALL_RECT below = {0, kMinRows, 3, kMinRows};
  CHAR_INFO cells[4] = {};
  CHECK(WriteConsoleOutputA(Screen(), cells, COORD{4, 1}, COORD{0, 0}, &below));
  CHECK(below.Right < below.Left);  // nothing written
  CHECK(page.rows[1] == "       abc");
  // The input handle is no screen.
  SMALL_RECT region = {0, 0, 0, 0};
  CHECK(!WriteConsoleOutputA(GetStdHandle(STD_INPUT_HANDLE), cells, COORD{1, 1}, COORD{0, 0},
                             &region));
}

void GlyphsReachThePageAsUnicode() {
  Write(0, 3, "\x01\x82\xdb");
  CHECK(page.rows[3].rfind("\u263a\u00e9\u2588", 0) == 0);
}

void ScrollingUpOneRow() {
  for (int y = 0; y < 4; ++y) Write(0, y, std::string(10, static_cast<char>('0' + y)).c_str());
  const SMALL_RECT all = {0, 1, 9, 3};
  const CHAR_INFO fill = {{static_cast<WCHAR>('.')}, 0x1F};
  CHECK(ScrollConsoleScreenBufferA(Screen(), &all, nullptr, COORD{0, 0}, &fill));
  CHECK(Row(0) == "1111111111" && Row(1) == "2222222222" && Row(2) == "3333333333");
  CHECK(Row(3) == "..........");
  CHECK(pageConsole.attributes[3][0] == 0x1F && pageConsole.attributes[2][0] == 7);
}

void ScrollingWithAClipAndOverlap() {
  for (int y = 0; y < 4; ++y) Write(0, y, "0123456789");
  // Columns 0-5 of rows 0-1 move right by two; only columns 0-6 may change.
  const SMALL_RECT source = {0, 0, 5, 1};
  const SMALL_RECT clip = {0, 0, 6, 3};
  const CHAR_INFO fill = {{static_cast<WCHAR>('-')}, 7};
  CHECK(ScrollConsoleScreenBufferA(Screen(), &source, &clip, COORD{2, 0}, &fill));
  CHECK(Row(0) == "--01234789");
  CHECK(Row(1) == "--01234789");
  CHECK(Row(2) == "0123456789");
}

void TheCursor() {
  CHECK(!SetConsoleCursorPosition(Screen(), COORD{10, 0}));
  CHECK(!SetConsoleCursorPosition(Screen(), COORD{0, kMinRows}));
  SetCursor(9, 3);
  CHECK(page.cursorX == 9 && page.cursorY == 3);
  CONSOLE_CURSOR_INFO shape = {0, TRUE};
  CHECK(!SetConsoleCursorInfo(Screen(), &shape));
  shape = {101, TRUE};
  CHECK(!SetConsoleCursorInfo(Screen(), &shape));
  shape = {100, FALSE};
  CHECK(SetConsoleCursorInfo(Screen(), &shape));
  CHECK(page.cursorSize == 100 && page.cursorVisible == 0);
  CONSOLE_CURSOR_INFO read{};
  CHECK(GetConsoleCursorInfo(Screen(), &read) && read.dwSize == 100 && !read.bVisible);
  shape = {25, TRUE};
  SetConsoleCursorInfo(Screen(), &shape);
}

// A new size is the window's. The buffer never loses a written cell: it
// keeps its height, and narrows only to the columns that hold text or the
// cursor; no reflow. The window follows the cursor, inside the buffer.
void Resizing() {
  for (int y = 0; y < 4; ++y) Write(0, y, "          ");
  Write(0, 0, "ab");
  Write(0, 1, "cdef");
  SetCursor(2, 3);
  SetPageSize(3, 2);  // the cursor's column 2 and "cdef" need 4 columns; the rows are kept
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(Screen(), &info);
  CHECK(info.dwSize.X == 4 && info.dwSize.Y == kMinRows);
  CHECK(Row(0) == "ab  " && Row(1) == "cdef" && Row(3) == "    ");
  CHECK(info.dwCursorPosition.X == 2 && info.dwCursorPosition.Y == 3);
  // The window: 3 x 2 over the buffer, holding the cursor, as the page was told.
  CHECK(info.srWindow.Left == 0 && info.srWindow.Right == 2);
  CHECK(info.srWindow.Top == 2 && info.srWindow.Bottom == 3);
  CHECK(page.windowLeft == 0 && page.windowTop == 2);
  CHECK(page.windowColumns == 3 && page.windowRows == 2);
  CHECK(page.rows.size() >= 4 && page.rows[1] == "cdef");
  // A taller window shows what a shorter one left out above the cursor.
  SetPageSize(3, 4);
  GetConsoleScreenBufferInfo(Screen(), &info);
  CHECK(info.srWindow.Top == 0 && info.srWindow.Bottom == 3);
  SetPageSize(3, 2);
  // The cursor moves out of the window: it moves the least that shows it.
  SetCursor(3, 0);
  GetConsoleScreenBufferInfo(Screen(), &info);
  CHECK(info.srWindow.Left == 1 && info.srWindow.Right == 3);
  CHECK(info.srWindow.Top == 0 && info.srWindow.Bottom == 1);
  CHECK(page.windowLeft == 1 && page.windowTop == 0);
  SetCursor(0, 1);  // back in the window's rows, left of it
  GetConsoleScreenBufferInfo(Screen(), &info);
  CHECK(info.srWindow.Left == 0 && info.srWindow.Top == 0);
  // Larger: blanks at the right and the bottom, the window the whole buffer.
  SetPageSize(6, 30);
  GetConsoleScreenBufferInfo(Screen(), &info);
  CHECK(info.dwSize.X == 6 && info.dwSize.Y == 30);
  CHECK(Row(1) == "cdef  " && Row(29) == "      ");
  CHECK(info.srWindow.Left == 0 && info.srWindow.Top == 0);
  CHECK(info.srWindow.Right == 5 && info.srWindow.Bottom == 29);
  // Back to 10 x 4: the width follows; the 30 rows stay.
  SetPageSize(10, 4);
  GetConsoleScreenBufferInfo(Screen(), &info);
  CHECK(info.dwSize.X == 10 && info.dwSize.Y == 30);
  CHECK(Row(1) == "cdef      ");
  CHECK(info.srWindow.Right == 9 && info.srWindow.Bottom == 3);
}

void HandlesAndModes() {
  const HANDLE input =
      CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  CHECK(input != INVALID_HANDLE_VALUE);
  CHECK(CreateFileA("CONIN$", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) ==
        INVALID_HANDLE_VALUE);  // one at a time
  CHECK(CreateFileA("CONOUT$", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr) ==
        INVALID_HANDLE_VALUE);
  DWORD mode = 99;
  CHECK(SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), 0));
  CHECK(GetConsoleMode(input, &mode) && mode == 0);
  CHECK(SetConsoleMode(Screen(), 3) && GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) &&
        mode == 3);
  CHECK(SetConsoleCtrlHandler(nullptr, TRUE));
  CHECK(CloseHandle(input));
  CHECK(!GetConsoleMode(input, &mode));  // closed
  CHECK(!CloseHandle(input));
  CHECK(CloseHandle(Screen()) && GetConsoleMode(Screen(), &mode));  // the standard ones stay
}

// Records as the page posted them, the character in code page 437.
void ReadingRecords() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  page.queue = {Key(true, 0xE9),
                Size(7, 3),
                Key(false, 0xE9),
                Key(true, 0x263A),
                Key(true, 3, 0x2E, LEFT_CTRL_PRESSED),
                Key(true, 0x7F, 0x0E, LEFT_CTRL_PRESSED)};
  INPUT_RECORD records[8];
  DWORD count = 0;
  // Input mode 0: the size record is not reported, and leaves the buffer.
  CHECK(PeekConsoleInputA(input, records, 8, &count) && count == 5);
  CHECK(records[0].EventType == KEY_EVENT && records[0].Event.KeyEvent.bKeyDown);
  CHECK(static_cast<unsigned char>(records[0].Event.KeyEvent.uChar.AsciiChar) == 0x82);
  CHECK(!records[1].Event.KeyEvent.bKeyDown);
  CHECK(records[2].Event.KeyEvent.uChar.AsciiChar == 0);  // a smiley is typed as no character
  CHECK(records[3].Event.KeyEvent.uChar.AsciiChar == 3);
  CHECK(records[3].Event.KeyEvent.dwControlKeyState == LEFT_CTRL_PRESSED);
  CHECK(records[3].Event.KeyEvent.wVirtualScanCode == 0x2E);
  CHECK(records[4].Event.KeyEvent.uChar.AsciiChar == 0x7F);  // Ctrl+Backspace
  CHECK(page.queue.size() == 6);                             // a peek removes nothing it reports
  CHECK(ReadConsoleInputA(input, records, 1, &count) && count == 1);
  CHECK(static_cast<unsigned char>(records[0].Event.KeyEvent.uChar.AsciiChar) == 0x82);
  CHECK(page.queue.size() == 5);  // one record taken; the rest, size record too, wait
  // With window input on, the size is reported.
  page.queue.insert(page.queue.begin(), Size(7, 3));
  SetConsoleMode(input, ENABLE_WINDOW_INPUT);
  CHECK(PeekConsoleInputA(input, records, 1, &count) && count == 1);
  // It tells of the buffer's size (10 x 30 here), which the window's sets.
  CHECK(records[0].EventType == WINDOW_BUFFER_SIZE_EVENT);
  CHECK(records[0].Event.WindowBufferSizeEvent.dwSize.X == 10);
  CHECK(records[0].Event.WindowBufferSizeEvent.dwSize.Y == 30);
  SetConsoleMode(input, 0);
  CHECK(ReadConsoleInputA(input, records, 8, &count) && count == 4);
  CHECK(page.queue.empty());
  CHECK(PeekConsoleInputA(input, records, 1, &count) && count == 0);
  // An empty buffer: ReadConsoleInputA waits, Sleep by Sleep, for a record.
  page.afterSleep = {Key(true, 'q')};
  const int sleeps = page.sleeps;
  CHECK(ReadConsoleInputA(input, records, 1, &count) && count == 1);
  CHECK(records[0].Event.KeyEvent.uChar.AsciiChar == 'q' && page.sleeps > sleeps);
  CHECK(!PeekConsoleInputA(Screen(), records, 1, &count));
}

}  // namespace

// ---- The worker's side, faked ------------------------------------------------

extern "C" {
int PageTakeSize() {
  const int size = page.size;
  page.size = 0;
  return size;
}

int PagePeekInput(int index, PageRecord* record) {
  if (index < 0 || static_cast<std::size_t>(index) >= page.queue.size()) return 0;
  *record = page.queue[static_cast<std::size_t>(index)];
  return 1;
}

void PageDropInput() { page.queue.erase(page.queue.begin()); }

void PagePostRow(int row, const char* text, int length, const WORD* /*attributes*/,
                 int /*columns*/) {
  if (page.rows.size() <= static_cast<std::size_t>(row))
    page.rows.resize(static_cast<std::size_t>(row) + 1);
  page.rows[static_cast<std::size_t>(row)] = std::string(text, static_cast<std::size_t>(length));
}

void PagePostScreen(int /*columns*/, int /*rows*/, int cursorX, int cursorY, int cursorSize,
                    int cursorVisible, int windowLeft, int windowTop, int windowColumns,
                    int windowRows) {
  ++page.screens;
  page.windowLeft = windowLeft;
  page.windowTop = windowTop;
  page.windowColumns = windowColumns;
  page.windowRows = windowRows;
  page.cursorX = cursorX;
  page.cursorY = cursorY;
  page.cursorSize = cursorSize;
  page.cursorVisible = cursorVisible;
}
}

// In place of the layer's Sleep, which would give the worker's event loop back.
void WINAPI Sleep(DWORD /*dwMilliseconds*/) {
  ++page.sleeps;
  for (const PageRecord& record : page.afterSleep) page.queue.push_back(record);
  page.afterSleep.clear();
}

int main() {
  BeforeThePageHasSaid();
  TheFirstSize();
  WritesAreClipped();
  GlyphsReachThePageAsUnicode();
  ScrollingUpOneRow();
  ScrollingWithAClipAndOverlap();
  TheCursor();
  Resizing();
  HandlesAndModes();
  ReadingRecords();
  std::printf(failures == 0 ? "page console: all checks passed\n" : "page console: %d failed\n",
              failures);
  return failures == 0 ? 0 : 1;
}
