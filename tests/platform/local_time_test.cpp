// The local time's fields from a broken-down time: only a leap second is
// held at 59.999; every other second, 59 among them, keeps its milliseconds.
#include "platform/common/local_time.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalTimeTest, HoldsOnlyALeapSecondAt59Point999) {
  struct Case {
    int second;  // tm_sec
    long nanoseconds;
    WORD wantSecond;
    WORD wantMilliseconds;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {30, 123456789, 30, 123},
      {58, 999999999, 58, 999},
      {59, 0, 59, 0},  // the last ordinary second of a minute
      {59, 500000000, 59, 500},
      {59, 998999999, 59, 998},
      {60, 0, 59, 999},  // a leap second, its start
      {60, 500000000, 59, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second << " s " << c.nanoseconds << " ns");
    tm local{};
    local.tm_year = 116;  // 2016
    local.tm_mon = 11;    // December
    local.tm_mday = 31;
    local.tm_wday = 6;  // Saturday
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = c.second;
    SYSTEMTIME time{};
    SystemTimeOfLocal(local, c.nanoseconds, &time);
    EXPECT_EQ(time.wYear, 2016);
    EXPECT_EQ(time.wMonth, 12);
    EXPECT_EQ(time.wDay, 31);
    EXPECT_EQ(time.wDayOfWeek, 6);
    EXPECT_EQ(time.wHour, 23);
    EXPECT_EQ(time.wMinute, 59);
    EXPECT_EQ(time.wSecond, c.wantSecond);
    EXPECT_EQ(time.wMilliseconds, c.wantMilliseconds);
  }
}

}  // namespace
