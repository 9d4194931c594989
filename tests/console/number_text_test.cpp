// Number text: the text of each value, exactly as handed to the screen.
#include "console/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "clock/fpu.h"
#include "support/extended.h"

namespace {

// Into a buffer with room for the most digits, so that a text longer than
// its digit count allows shows as a failure instead of an overrun.
std::string Format(Extended value, int digits) {
  char text[kNumberTextMaxAnyDigits + 8];
  std::memset(text, '#', sizeof text);
  const std::size_t length = FormatNumber(value, digits, text);
  EXPECT_LE(length, NumberTextMax(digits));
  for (std::size_t i = length; i < sizeof text; ++i) EXPECT_EQ(text[i], '#') << "byte " << i;
  return std::string(text, length);
}

// The conversion relies on the standard control word being in force.
class NumberText : public ::testing::Test {
 protected:
  void SetUp() override { LoadControlWord(kStandardControlWord); }
};

struct Case {
  const char* name;
  Extended value;
  const char* text;
};

// Fractions are the nearest 80-bit values, given by their fields.
const Case kFifteenDigitCases[] = {
    {"zero", FromInt64(0), " 0 "},
    {"negative zero", FromDouble(-0.0), " 0 "},
    {"smallest denormal", ExtendedOf(0x0000000000000001, 0x0000), " 0 "},
    {"negative denormal", ExtendedOf(0x7FFFFFFFFFFFFFFF, 0x8000), " 0 "},
    {"pseudo-denormal", ExtendedOf(0x8000000000000000, 0x0000), " 0 "},
    {"5", FromInt64(5), " 5 "},
    {"-5", FromInt64(-5), "-5 "},
    {"50000", FromInt64(50000), " 50000 "},
    {"5133", FromInt64(5133), " 5133 "},
    {"8421", FromInt64(8421), " 8421 "},
    {"-86391500", FromInt64(-86391500), "-86391500 "},
    {"123456789", FromInt64(123456789), " 123456789 "},
    {"10^14", FromInt64(100000000000000), " 100000000000000 "},
    {"999999999999999", FromInt64(999999999999999), " 999999999999999 "},
    {"999999999999999.4", ExtendedOf(0xE35FA9319FFFD99A, 0x4030), " 999999999999999 "},
    {"999999999999999.5", ExtendedOf(0xE35FA9319FFFE000, 0x4030), " 1E+15 "},
    {"10^15", FromInt64(1000000000000000), " 1E+15 "},
    {"10^16", FromInt64(10000000000000000), " 1E+16 "},
    {"10^17", FromInt64(100000000000000000), " 1E+17 "},
    {"1234567890123456", FromInt64(1234567890123456), " 1.23456789012346E+15 "},
    {"1000000000000005", FromInt64(1000000000000005), " 1E+15 "},
    {"1000000000000015", FromInt64(1000000000000015), " 1.00000000000002E+15 "},
    {"1000000000000025", FromInt64(1000000000000025), " 1.00000000000002E+15 "},
    {"10000000000000051", FromInt64(10000000000000051), " 1E+16 "},
    {"2^63", ExtendedOf(0x8000000000000000, 0x403E), " 9.22337203685478E+18 "},
    {"10^300", ExtendedOf(0xBF21E44003ACDD2D, 0x43E3), " 1E+300 "},
    {"0.5", FromDouble(0.5), " .5 "},
    {"1/3", ExtendedOf(0xAAAAAAAAAAAAAAAB, 0x3FFD), " .333333333333333 "},
    {"2/3", ExtendedOf(0xAAAAAAAAAAAAAAAB, 0x3FFE), " .666666666666667 "},
    {"0.1", ExtendedOf(0xCCCCCCCCCCCCCCCD, 0x3FFB), " .1 "},
    {"0.05", ExtendedOf(0xCCCCCCCCCCCCCCCD, 0x3FFA), " .05 "},
    {"12.5", FromDouble(12.5), " 12.5 "},
    {"123.456", ExtendedOf(0xF6E978D4FDF3B646, 0x4005), " 123.456 "},
    {"-0.25", FromDouble(-0.25), "-.25 "},
    {"0.00001", ExtendedOf(0xA7C5AC471B478423, 0x3FEE), " .00001 "},
    {"10^-15", ExtendedOf(0x901D7CF73AB0ACD9, 0x3FCD), " .000000000000001 "},
    {"1.5 x 10^-15", ExtendedOf(0xD82C3B72D8090346, 0x3FCD), " 1.5E-15 "},
    {"10^-16", ExtendedOf(0xE69594BEC44DE15B, 0x3FC9), " 1E-16 "},
    {"0.012345678901234", ExtendedOf(0xCA4587C82C84F293, 0x3FF8), " .012345678901234 "},
    {"0.0123456789012345", ExtendedOf(0xCA4587C82C8DF46B, 0x3FF8), " 1.23456789012345E-2 "},
    {"-10^-300", ExtendedOf(0xAB70FE17C79AC6CA, 0xBC1A), "-1E-300 "},
    {"2^-681", ExtendedOf(0x8000000000000000, 0x3D56), " 9.96719495109757E-206 "},
    {"largest finite", ExtendedOf(0xFFFFFFFFFFFFFFFF, 0x7FFE), " 1.18973149535723E+4932 "},
    {"smallest normal", ExtendedOf(0x8000000000000000, 0x0001), " 3.36210314311209E-4932 "},
    {"+infinity", ExtendedOf(0x8000000000000000, 0x7FFF), " 9.99999999999999E+998 "},
    {"-infinity", ExtendedOf(0x8000000000000000, 0xFFFF), "-9.99999999999999E+998 "},
    {"quiet NaN", ExtendedOf(0xC000000000000000, 0x7FFF), " 0 "},
    {"negative quiet NaN", ExtendedOf(0xC000000000000001, 0xFFFF), " 0 "},
    {"signalling NaN", ExtendedOf(0xA000000000000000, 0x7FFF), " 0 "},
    {"pseudo-infinity", ExtendedOf(0x0000000000000000, 0x7FFF), " 0 "},
    // Only the top sixteen significand bits tell an infinity from a NaN.
    {"NaN with infinity's top bits", ExtendedOf(0x8000000000000001, 0xFFFF),
     "-9.99999999999999E+998 "},
};

TEST_F(NumberText, FifteenDigitTexts) {
  for (const Case& c : kFifteenDigitCases) {
    EXPECT_EQ(Format(c.value, 15), c.text) << c.name;
  }
}

// Values whose last digit depends on how the scaling steps round; the texts
// were checked against an exact rational model of the steps.
TEST_F(NumberText, ScalingStepsRoundAsStated) {
  const Case cases[] = {
      // The power is built lowest bit first (10^16 x 10^64 x 10^256 before
      // 10^4096 would give ...856).
      {"power built lowest bit first", ExtendedOf(0xBBE8D9EAE4BD1C40, 0x3BEB),
       " 7.78795561654857E-315 "},
      // After the division by 10 the 64-bit integer is the nearest, not the
      // truncated value (truncation gives ...962).
      {"integer rounded to nearest", ExtendedOf(0x8F26F331DCA97E07, 0x3412),
       " 1.00927877060963E-919 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.value, 15), c.text) << c.name;
  }
}

TEST_F(NumberText, OtherDigitCounts) {
  struct DigitCase {
    int digits;
    const char* name;
    Extended value;
    const char* text;
  };
  const DigitCase cases[] = {
      {1, "5", FromInt64(5), " 5 "},
      {1, "15: tie, odd digit rounds up", FromInt64(15), " 2E+1 "},
      {1, "25: tie, even digit stays", FromInt64(25), " 2E+1 "},
      {1, "9.5 carries out of the first digit", FromDouble(9.5), " 1E+1 "},
      {1, "0.5", FromDouble(0.5), " .5 "},
      {1, "zero", FromInt64(0), " 0 "},
      {1, "-infinity", ExtendedOf(0x8000000000000000, 0xFFFF), "-9E+998 "},
      {17, "1/3", ExtendedOf(0xAAAAAAAAAAAAAAAB, 0x3FFD), " .33333333333333333 "},
      {17, "12345678901234567", FromInt64(12345678901234567), " 12345678901234567 "},
      {17, "123456789012345678 rounds on digit 18", FromInt64(123456789012345678),
       " 1.2345678901234568E+17 "},
      {17, "2^63", ExtendedOf(0x8000000000000000, 0x403E), " 9.2233720368547758E+18 "},
      {17, "10^17", FromInt64(100000000000000000), " 1E+17 "},
      {17, "+infinity", ExtendedOf(0x8000000000000000, 0x7FFF), " 9.9999999999999999E+998 "},
  };
  for (const DigitCase& c : cases) {
    EXPECT_EQ(Format(c.value, c.digits), c.text) << c.name << " with " << c.digits << " digits";
  }
}

// The scaling powers against their nearest 80-bit values, computed
// independently with exact rational arithmetic.
TEST(NumberTextPowers, TableHoldsNearestValues) {
  const Fields expected[10] = {
      {0xBEBC200000000000, 0x4019},  // 10^8
      {0x8E1BC9BF04000000, 0x4034},  // 10^16
      {0x9DC5ADA82B70B59E, 0x4069},  // 10^32
      {0xC2781F49FFCFA6D5, 0x40D3},  // 10^64
      {0x93BA47C980E98CE0, 0x41A8},  // 10^128
      {0xAA7EEBFB9DF9DE8E, 0x4351},  // 10^256
      {0xE319A0AEA60E91C7, 0x46A3},  // 10^512
      {0xC976758681750C17, 0x4D48},  // 10^1024
      {0x9E8B3B5DC53D5DE5, 0x5A92},  // 10^2048
      {0xC46052028A20979B, 0x7525},  // 10^4096
  };
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(FieldsOf(kLargePowersOfTen[i]), expected[i]) << "10^" << (8 << i);
  }
  EXPECT_EQ(FieldsOf(kTenTo18), (Fields{0xDE0B6B3A76400000, 0x403A}));
  std::int32_t power = 1;
  for (int i = 0; i < 8; ++i, power *= 10) EXPECT_EQ(kSmallPowersOfTen[i], power) << "10^" << i;
}

}  // namespace
