// The control word: what is loaded is what is in force, and on x86 it decides
// how the processor's own arithmetic rounds.
#include "clock/fpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace {

class ControlWord : public ::testing::Test {
 protected:
  void TearDown() override { LoadControlWord(kStandardControlWord); }
};

TEST_F(ControlWord, StoredWordIsTheLoadedOne) {
  for (const std::uint16_t word : {kStandardControlWord, kRoundDownControlWord,
                                   std::uint16_t{0x1F3F}, std::uint16_t{0x023F}}) {
    LoadControlWord(word);
    EXPECT_EQ(StoredControlWord(), word) << std::hex << word;
  }
  // Reserved bit 6, which the processor always stores as 1, is not reported.
  LoadControlWord(0x037F);
  EXPECT_EQ(StoredControlWord(), 0x033F);
}

#if SIEVEBENCH_HAS_X87
// The word reaches the processor: the x87's own addition (long double here)
// rounds by it. 1 + 3 x 2^-65 lies between 1 and the next value 1 + 2^-63,
// nearer the upper one: nearest rounds up, rounding down does not.
long double OnePlusThreeQuarterUlp(volatile long double* tiny) { return 1.0L + *tiny; }

TEST_F(ControlWord, WordDecidesRounding) {
  volatile long double tiny = 0x3p-65L;
  LoadControlWord(kStandardControlWord);
  EXPECT_EQ(OnePlusThreeQuarterUlp(&tiny), 1.0L + 0x1p-63L);
  LoadControlWord(kRoundDownControlWord);
  const long double down = OnePlusThreeQuarterUlp(&tiny);
  LoadControlWord(kStandardControlWord);
  EXPECT_EQ(down, 1.0L);
}
#else
TEST_F(ControlWord, WordDecidesRounding) {
  GTEST_SKIP() << "no x87 on this processor: the word is only stored here";
}
#endif

}  // namespace
