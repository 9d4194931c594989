// The printed elapsed time for pairs of clock readings. Needs no console:
// it runs on the Windows builds too, where on 32-bit x86 all of it is x87.
#include <gtest/gtest.h>

#include <string>

#include "app/sieve_benchmark.h"
#include "clock/fpu.h"
#include "clock/time_of_day.h"
#include "console/number_text.h"
#include "platform/win32.h"

namespace {

SYSTEMTIME TimeAt(WORD hour, WORD minute, WORD second, WORD milliseconds) {
  SYSTEMTIME time{};
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = milliseconds;
  return time;
}

// The text the result line shows for two readings, each stored as a double
// as the routine stores it.
std::string PrintedMilliseconds(const SYSTEMTIME& first, const SYSTEMTIME& second) {
  LoadControlWord(kStandardControlWord);
  const double t1 = static_cast<double>(SecondsOfDay(first));
  const double t2 = static_cast<double>(SecondsOfDay(second));
  char text[32];
  return std::string(text, FormatNumber(ElapsedMilliseconds(t1, t2), 15, text));
}

TEST(ElapsedMillisecondsTest, ReadingPairs) {
  const struct {
    SYSTEMTIME first, second;
    const char* text;
  } cases[] = {
      {TimeAt(0, 0, 0, 0), TimeAt(0, 0, 8, 421), " 8420 "},
      {TimeAt(12, 0, 0, 0), TimeAt(12, 0, 8, 421), " 8421 "},
      {TimeAt(12, 0, 0, 3), TimeAt(12, 0, 8, 424), " 8421 "},
      {TimeAt(10, 0, 0, 0), TimeAt(10, 0, 1, 234), " 1233 "},
      {TimeAt(12, 34, 56, 789), TimeAt(12, 34, 58, 24), " 1235 "},
      {TimeAt(20, 17, 25, 210), TimeAt(20, 17, 29, 483), " 4272 "},
      {TimeAt(0, 0, 0, 0), TimeAt(0, 0, 1, 0), " 1000 "},
      {TimeAt(0, 0, 0, 1), TimeAt(0, 0, 0, 2), " 1 "},
      {TimeAt(0, 0, 1, 0), TimeAt(0, 0, 1, 0), " 0 "},
      // Across midnight a day is added: never a negative time.
      {TimeAt(23, 59, 59, 0), TimeAt(0, 0, 1, 0), " 2000 "},
      {TimeAt(23, 59, 59, 500), TimeAt(0, 0, 8, 0), " 8500 "},
      {TimeAt(23, 59, 59, 999), TimeAt(0, 0, 0, 0), " 1 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintedMilliseconds(c.first, c.second), c.text)
        << c.first.wHour << ":" << c.first.wMinute << ":" << c.first.wSecond << "."
        << c.first.wMilliseconds;
  }
}

}  // namespace
