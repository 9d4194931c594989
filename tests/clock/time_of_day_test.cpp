// The clock: seconds of the day from a time record, rounding down, and the
// control word left in force.
#include "clock/time_of_day.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "clock/fpu.h"
#include "console/number_text.h"
#include "support/extended.h"

namespace {

SYSTEMTIME Reading(WORD hour, WORD minute, WORD second, WORD milliseconds) {
  SYSTEMTIME time;
  // Date fields set to values that must not matter.
  time.wYear = 65535;
  time.wMonth = 12;
  time.wDayOfWeek = 6;
  time.wDay = 31;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = milliseconds;
  return time;
}

class Clock : public ::testing::Test {
 protected:
  void SetUp() override { LoadControlWord(kStandardControlWord); }
  void TearDown() override { LoadControlWord(kStandardControlWord); }
};

TEST_F(Clock, SecondsOfDayIsNearestValueOfMilliseconds) {
  struct Case {
    SYSTEMTIME time;
    Fields seconds;
  };
  const Case cases[] = {
      {Reading(0, 0, 0, 0), FieldsOf(0.0L)},
      {Reading(23, 59, 59, 999), {0xA8BFFFDF3B645A1D, 0x400F}},  // 86399.999
      {Reading(23, 59, 59, 500), FieldsOf(86399.5L)},
      {Reading(0, 0, 8, 0), FieldsOf(8.0L)},
      {Reading(0, 0, 0, 1), {0x83126E978D4FDF3B, 0x3FF5}},      // 0.001
      {Reading(2, 20, 21, 421), {0x8395AF1A9FBE76C9, 0x400C}},  // 8421.421
      {Reading(12, 0, 0, 500), FieldsOf(43200.5L)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldsOf(SecondsOfDay(c.time)), c.seconds)
        << c.time.wHour << ":" << c.time.wMinute << ":" << c.time.wSecond << "."
        << c.time.wMilliseconds;
  }
}

// A reading is the nearest value to a whole number of milliseconds of the day.
TEST_F(Clock, TimeOfDayIsMillisecondsOfTheDay) {
  const long double seconds = TimeOfDay();
  ASSERT_GE(seconds, 0.0L);
  ASSERT_LT(seconds, 86400.0L);
  const auto milliseconds = static_cast<std::int32_t>(seconds * 1000.0L + 0.5L);
  const SYSTEMTIME same = Reading(
      static_cast<WORD>(milliseconds / 3600000), static_cast<WORD>(milliseconds / 60000 % 60),
      static_cast<WORD>(milliseconds / 1000 % 60), static_cast<WORD>(milliseconds % 1000));
  EXPECT_EQ(FieldsOf(SecondsOfDay(same)), FieldsOf(seconds));
}

TEST_F(Clock, RoundDownGivesLargestWholeNotAbove) {
  struct Case {
    const char* name;
    long double value;
    Fields result;
  };
  const Case cases[] = {
      {"8421", 8421.0L, FieldsOf(8421.0L)},
      {"8420.9999999999993", Extended(0x8393FFFFFFFFFCEC, 0x400C), FieldsOf(8420.0L)},
      {"0.999", 0.999L, FieldsOf(0.0L)},
      {"-0.5", -0.5L, FieldsOf(-1.0L)},
      {"-86391500", -86391500.0L, FieldsOf(-86391500.0L)},
      {"-86391499.999", -86391499.999L, FieldsOf(-86391500.0L)},
      {"+0", 0.0L, FieldsOf(0.0L)},
      {"-0 keeps its sign", -0.0L, {0, 0x8000}},
      {"positive denormal", Extended(1, 0x0000), FieldsOf(0.0L)},
      {"negative denormal", Extended(1, 0x8000), FieldsOf(-1.0L)},
      {"2^63 - 0.5", Extended(0xFFFFFFFFFFFFFFFF, 0x403D), {0xFFFFFFFFFFFFFFFE, 0x403D}},
      {"2^63", Extended(0x8000000000000000, 0x403E), {0x8000000000000000, 0x403E}},
      {"2^64 - 1", Extended(0xFFFFFFFFFFFFFFFF, 0x403E), {0xFFFFFFFFFFFFFFFF, 0x403E}},
      {"-(2^64 - 1)", Extended(0xFFFFFFFFFFFFFFFF, 0xC03E), {0xFFFFFFFFFFFFFFFF, 0xC03E}},
      {"largest finite", Extended(0xFFFFFFFFFFFFFFFF, 0x7FFE), {0xFFFFFFFFFFFFFFFF, 0x7FFE}},
      {"+infinity", Extended(0x8000000000000000, 0x7FFF), {0x8000000000000000, 0x7FFF}},
      {"-infinity", Extended(0x8000000000000000, 0xFFFF), {0x8000000000000000, 0xFFFF}},
      {"quiet NaN", Extended(0xC000000000000123, 0x7FFF), {0xC000000000000123, 0x7FFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldsOf(RoundDown(c.value)), c.result) << c.name;
    EXPECT_EQ(StoredControlWord(), kStandardControlWord) << c.name;
  }
}

// Whatever word was loaded before, RoundDown rounds down and leaves the
// standard word behind.
TEST_F(Clock, RoundDownLeavesStandardWordInForce) {
  const std::uint16_t before[] = {
      0x033F,  // the processor's initial word (stored as 0x037F)
      0x023F,  // 53-bit significand, a common default elsewhere
      0x1F3F,  // toward zero
      0x1B3F,  // toward plus infinity
      0x173F,  // toward minus infinity itself
  };
  for (const std::uint16_t word : before) {
    LoadControlWord(word);
    ASSERT_EQ(StoredControlWord(), word);
    EXPECT_EQ(FieldsOf(RoundDown(-0.5L)), FieldsOf(-1.0L)) << std::hex << word;
    EXPECT_EQ(StoredControlWord(), kStandardControlWord) << std::hex << word;
  }
}

// The midnight wrap: first reading 23:59:59.500, second 00:00:08.000.
TEST_F(Clock, ElapsedAcrossMidnightIsNegative) {
  const long double first = SecondsOfDay(Reading(23, 59, 59, 500));
  const long double second = SecondsOfDay(Reading(0, 0, 8, 0));
  const long double elapsed = RoundDown(1000.0L * (second - first));
  EXPECT_EQ(FieldsOf(elapsed), FieldsOf(-86391500.0L));
  char text[32];
  EXPECT_EQ(std::string(text, FormatNumber(elapsed, 15, text)), "-86391500 ");
}

}  // namespace
