// The printed elapsed time for pairs of clock readings. Needs no console:
// it runs on the Windows builds too.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "app/sieve_benchmark.h"
#include "clock/fpu.h"
#include "clock/time_of_day.h"
#include "console/number_text.h"
#include "platform/win32.h"
#include "support/extended.h"

namespace {

SYSTEMTIME TimeAt(WORD hour, WORD minute, WORD second, WORD milliseconds) {
  SYSTEMTIME time{};
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = milliseconds;
  return time;
}

std::string Text(Extended value) {
  char text[kNumberTextMax];
  return {text, FormatNumber(value, 15, text)};
}

// The text the result line shows for two readings, each stored as a double
// as the routine stores it.
std::string PrintedMilliseconds(const SYSTEMTIME& first, const SYSTEMTIME& second) {
  LoadControlWord(kStandardControlWord);
  const double t1 = ToDouble(SecondsOfDay(first));
  const double t2 = ToDouble(SecondsOfDay(second));
  return Text(ElapsedMilliseconds(t1, t2));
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

// The elapsed time is taken from the readings as stored in 64-bit doubles,
// never from the 80-bit readings themselves: the routine can hand it nothing
// else, and the bits that a double lacks do not count. For each pair the
// 80-bit readings would give another time than the doubles do, one less or
// one more.
static_assert(std::is_same_v<decltype(&ElapsedMilliseconds), Extended (*)(double, double)>);

TEST(ElapsedMillisecondsTest, BitsTheDoubleLacksDoNotCount) {
  const struct {
    SYSTEMTIME first, second;
    const char* fromDoubles;   // what the result line shows
    const char* fromExtended;  // RoundDown(1000 x (r2 - r1)) on the 80-bit readings
  } cases[] = {
      {TimeAt(0, 0, 0, 0), TimeAt(0, 0, 8, 421), " 8420 ", " 8421 "},
      {TimeAt(10, 0, 0, 0), TimeAt(10, 0, 1, 234), " 1233 ", " 1234 "},
      {TimeAt(12, 34, 56, 789), TimeAt(12, 34, 58, 24), " 1235 ", " 1234 "},
      {TimeAt(12, 0, 0, 3), TimeAt(12, 0, 8, 424), " 8421 ", " 8420 "},
  };
  for (const auto& c : cases) {
    const Extended r1 = SecondsOfDay(c.first);
    const Extended r2 = SecondsOfDay(c.second);
    // Each reading carries bits that its double does not have.
    ASSERT_NE(FieldsOf(FromDouble(ToDouble(r2))), FieldsOf(r2));
    EXPECT_EQ(Text(RoundDown(FromInt32(1000) * (r2 - r1))), c.fromExtended);
    EXPECT_EQ(Text(ElapsedMilliseconds(ToDouble(r1), ToDouble(r2))), c.fromDoubles);
  }
}

}  // namespace
