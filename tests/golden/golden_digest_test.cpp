// The number text of encodings of every class, the clock readings and the
// elapsed time of reading pairs across the whole day, folded into digests
// and compared with the digests that the x87 code gave
// (tests/golden/golden_expected.h, written by tools/golden-expected.sh).
// The same inputs give the same bytes on every target; the sample texts
// show one that differs where a digest does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/sieve_benchmark.h"
#include "clock/fpu.h"
#include "clock/time_of_day.h"
#include "console/number_text.h"
#include "golden/golden_cases.h"
#include "golden/golden_expected.h"
#include "platform/win32.h"

namespace {

SYSTEMTIME TimeAt(std::int32_t milliseconds) {
  SYSTEMTIME time{};
  time.wHour = static_cast<WORD>(milliseconds / 3600000);
  time.wMinute = static_cast<WORD>(milliseconds / 60000 % 60);
  time.wSecond = static_cast<WORD>(milliseconds / 1000 % 60);
  time.wMilliseconds = static_cast<WORD>(milliseconds % 1000);
  return time;
}

// The 80 bits of a reading and the 64 of its double.
void FoldReading(golden::Digest& digest, Extended seconds, double stored) {
  const ExtendedBits bits = BitsOf(seconds);
  std::uint64_t storedBits = 0;
  std::memcpy(&storedBits, &stored, sizeof storedBits);
  golden::FoldInteger(digest, bits.significand, 8);
  golden::FoldInteger(digest, bits.signExponent, 2);
  golden::FoldInteger(digest, storedBits, 8);
}

// A sampled input's text and what it was made from.
struct Sampled {
  std::string text;
  std::string input;
};

// Compares the texts of the sampled inputs with the checked-in ones.
template <std::size_t N>
void ExpectSamples(const golden::Sample (&expected)[N], const std::vector<Sampled>& sampled) {
  ASSERT_EQ(sampled.size(), N);
  for (std::size_t i = 0; i < N; ++i) {
    EXPECT_EQ(sampled[i].text, expected[i].text)
        << "input " << expected[i].index << ": " << sampled[i].input;
  }
}

std::string Hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

class GoldenDigest : public ::testing::Test {
 protected:
  void SetUp() override { LoadControlWord(kStandardControlWord); }
};

TEST_F(GoldenDigest, NumberTextsAreTheX87s) {
  golden::Digest digest;
  std::vector<Sampled> samples;
  golden::ForEachNumberInput([&](std::uint64_t index, const golden::NumberInput& input) {
    char text[kNumberTextMaxAnyDigits];
    const std::size_t length =
        FormatNumber(ValueOf({input.significand, input.signExponent}), input.digits, text);
    golden::FoldText(digest, text, length);
    if (index % golden::kSampleStep == 0) {
      samples.push_back({{text, length},
                         "fields {" + Hex(input.significand) + ", " + Hex(input.signExponent) +
                             "}, " + std::to_string(input.digits) + " digits"});
    }
  });
  ExpectSamples(golden::kNumberTextSamples, samples);
  EXPECT_EQ(digest.value, golden::kNumberTextDigest) << std::hex << digest.value;
}

TEST_F(GoldenDigest, ReadingsAndElapsedTimesAreTheX87s) {
  golden::Digest readings;
  golden::Digest elapsed;
  std::vector<Sampled> samples;
  std::vector<double> grid;
  for (std::int32_t i = 0; i < golden::kGridSize; ++i) {
    const Extended seconds = SecondsOfDay(TimeAt(golden::GridReading(i)));
    grid.push_back(ToDouble(seconds));
    FoldReading(readings, seconds, grid.back());
  }
  golden::ForEachReadingPair([&](std::uint64_t index, const golden::ReadingPair& pair) {
    double t1 = 0;
    double t2 = 0;
    if (index < grid.size() * grid.size()) {
      t1 = grid[index / grid.size()];
      t2 = grid[index % grid.size()];
    } else {
      const Extended first = SecondsOfDay(TimeAt(pair.first));
      const Extended second = SecondsOfDay(TimeAt(pair.second));
      t1 = ToDouble(first);
      t2 = ToDouble(second);
      FoldReading(readings, first, t1);
      FoldReading(readings, second, t2);
    }
    char text[kNumberTextMax];
    const std::size_t length = FormatNumber(ElapsedMilliseconds(t1, t2), 15, text);
    golden::FoldText(elapsed, text, length);
    if (index % golden::kSampleStep == 0) {
      samples.push_back({{text, length},
                         "readings " + std::to_string(pair.first) + " ms and " +
                             std::to_string(pair.second) + " ms of the day"});
    }
  });
  ExpectSamples(golden::kElapsedSamples, samples);
  EXPECT_EQ(readings.value, golden::kReadingDigest) << std::hex << readings.value;
  EXPECT_EQ(elapsed.value, golden::kElapsedDigest) << std::hex << elapsed.value;
}

}  // namespace
