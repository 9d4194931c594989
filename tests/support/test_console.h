// A memory console for one test: created at the given size, made the
// program's screen and console input, and put back and destroyed at the end
// of the scope. The screen writer starts from its start state.
#pragma once

#include <ostream>
#include <string>

#include "app/console_setup.h"
#include "console/screen_writer.h"
#include "platform/win32.h"
#include "support/memory_console.h"

struct TestConsole {
  MemoryConsoleHandles handles;
  ConsoleSetup savedSetup;
  ScreenWriter savedWriter;
  MemoryConsoleCalls baseline;  // calls made before the test's own

  TestConsole(SHORT width, SHORT height)
      : handles(CreateMemoryConsole(width, height)),
        savedSetup(consoleSetup),
        savedWriter(screenWriter),
        baseline{} {
    consoleSetup.screen = handles.screen;
    consoleSetup.consoleInput = handles.input;
    consoleSetup.cursor = {25, TRUE};
    ResetScreenWriter();
  }
  ~TestConsole() {
    consoleSetup = savedSetup;
    screenWriter = savedWriter;
    DestroyMemoryConsole(handles);
  }
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;

  HANDLE screen() const { return handles.screen; }
  HANDLE input() const { return handles.input; }

  // Puts the cursor at (x, y) counted from 0 and starts counting calls anew.
  void StartAt(SHORT x, SHORT y) {
    SetConsoleCursorPosition(handles.screen, COORD{x, y});
    ResetCalls();
  }
  void ResetCalls() { baseline = MemoryConsoleCallCounts(handles.screen); }
  // Calls made since the last StartAt or ResetCalls.
  MemoryConsoleCalls Calls() const {
    const MemoryConsoleCalls now = MemoryConsoleCallCounts(handles.screen);
    return {now.writes - baseline.writes, now.scrolls - baseline.scrolls,
            now.cursorPlacements - baseline.cursorPlacements,
            now.cursorInfoSets - baseline.cursorInfoSets};
  }

  COORD Cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(handles.screen, &info);
    return info.dwCursorPosition;
  }
  std::string Row(int y) const { return MemoryConsoleRow(handles.screen, y); }
  CHAR_INFO Cell(int x, int y) const { return MemoryConsoleCell(handles.screen, x, y); }
  CONSOLE_CURSOR_INFO CursorShape() const {
    CONSOLE_CURSOR_INFO shape{};
    GetConsoleCursorInfo(handles.screen, &shape);
    return shape;
  }
};

// A row as it should read: text from column x, blanks elsewhere.
inline std::string RowWith(int width, int x, const std::string& text) {
  std::string row(static_cast<std::size_t>(width), ' ');
  row.replace(static_cast<std::size_t>(x), text.size(), text);
  return row;
}

inline bool operator==(COORD a, COORD b) { return a.X == b.X && a.Y == b.Y; }
inline std::ostream& operator<<(std::ostream& out, COORD c) {
  return out << "(" << c.X << ", " << c.Y << ")";
}
