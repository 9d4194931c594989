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
      {Reading(0, 0, 0, 0), FieldsOf(FromInt64(0))},
      {Reading(23, 59, 59, 999), {0xA8BFFFDF3B645A1D, 0x400F}},  // 86399.999
      {Reading(23, 59, 59, 500), FieldsOf(FromDouble(86399.5))},
      {Reading(0, 0, 8, 0), FieldsOf(FromInt64(8))},
      {Reading(0, 0, 0, 1), {0x83126E978D4FDF3B, 0x3FF5}},      // 0.001
      {Reading(2, 20, 21, 421), {0x8395AF1A9FBE76C9, 0x400C}},  // 8421.421
      {Reading(12, 0, 0, 500), FieldsOf(FromDouble(43200.5))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldsOf(SecondsOfDay(c.time)), c.seconds)
        << c.time.wHour << ":" << c.time.wMinute << ":" << c.time.wSecond << "."
        << c.time.wMilliseconds;
  }
}

// A reading is the nearest value to a whole number of milliseconds of the day.
TEST_F(Clock, TimeOfDayIsMillisecondsOfTheDay) {
  const Extended seconds = TimeOfDay();
  ASSERT_GE(seconds, FromInt32(0));
  ASSERT_LT(seconds, FromInt32(86400));
  const auto milliseconds = static_cast<std::int32_t>(ToInt64(seconds * FromInt32(1000)));
  const SYSTEMTIME same = Reading(
      static_cast<WORD>(milliseconds / 3600000), static_cast<WORD>(milliseconds / 60000 % 60),
      static_cast<WORD>(milliseconds / 1000 % 60), static_cast<WORD>(milliseconds % 1000));
  EXPECT_EQ(FieldsOf(SecondsOfDay(same)), FieldsOf(seconds));
}

TEST_F(Clock, RoundDownGivesLargestWholeNotAbove) {
  struct Case {
    const char* name;
    Extended value;
    Fields result;
  };
  const Case cases[] = {
      {"8421", FromInt64(8421), FieldsOf(FromInt64(8421))},
      {"8420.9999999999993", ExtendedOf(0x8393FFFFFFFFFCEC, 0x400C), FieldsOf(FromInt64(8420))},
      {"0.999", ExtendedOf(0xFFBE76C8B4395810, 0x3FFE), FieldsOf(FromInt64(0))},
      {"-0.5", FromDouble(-0.5), FieldsOf(FromInt64(-1))},
      {"-86391500", FromInt64(-86391500), FieldsOf(FromInt64(-86391500))},
      {"-86391499.999", ExtendedOf(0xA4C7597FF7CED917, 0xC019), FieldsOf(FromInt64(-86391500))},
      {"+0", FromInt64(0), FieldsOf(FromInt64(0))},
      {"-0 keeps its sign", FromDouble(-0.0), {0, 0x8000}},
      {"positive denormal", ExtendedOf(1, 0x0000), FieldsOf(FromInt64(0))},
      {"negative denormal", ExtendedOf(1, 0x8000), FieldsOf(FromInt64(-1))},
      {"2^63 - 0.5", ExtendedOf(0xFFFFFFFFFFFFFFFF, 0x403D), {0xFFFFFFFFFFFFFFFE, 0x403D}},
      {"2^63", ExtendedOf(0x8000000000000000, 0x403E), {0x8000000000000000, 0x403E}},
      {"2^64 - 1", ExtendedOf(0xFFFFFFFFFFFFFFFF, 0x403E), {0xFFFFFFFFFFFFFFFF, 0x403E}},
      {"-(2^64 - 1)", ExtendedOf(0xFFFFFFFFFFFFFFFF, 0xC03E), {0xFFFFFFFFFFFFFFFF, 0xC03E}},
      {"largest finite", ExtendedOf(0xFFFFFFFFFFFFFFFF, 0x7FFE), {0xFFFFFFFFFFFFFFFF, 0x7FFE}},
      {"+infinity", ExtendedOf(0x8000000000000000, 0x7FFF), {0x8000000000000000, 0x7FFF}},
      {"-infinity", ExtendedOf(0x8000000000000000, 0xFFFF), {0x8000000000000000, 0xFFFF}},
      {"quiet NaN", ExtendedOf(0xC000000000000123, 0x7FFF), {0xC000000000000123, 0x7FFF}},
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
    EXPECT_EQ(FieldsOf(RoundDown(FromDouble(-0.5))), FieldsOf(FromInt64(-1))) << std::hex << word;
    EXPECT_EQ(StoredControlWord(), kStandardControlWord) << std::hex << word;
  }
}

// The midnight wrap: first reading 23:59:59.500, second 00:00:08.000. The
// raw difference of the readings is negative; the benchmark's elapsed time
// adds the day back (elapsed_milliseconds_test.cpp).
TEST_F(Clock, RawDifferenceAcrossMidnightIsNegative) {
  const Extended first = SecondsOfDay(Reading(23, 59, 59, 500));
  const Extended second = SecondsOfDay(Reading(0, 0, 8, 0));
  const Extended elapsed = RoundDown(FromInt32(1000) * (second - first));
  EXPECT_EQ(FieldsOf(elapsed), FieldsOf(FromInt32(-86391500)));
  char text[kNumberTextMax];
  EXPECT_EQ(std::string(text, FormatNumber(elapsed, 15, text)), "-86391500 ");
}

}  // namespace
