// The printed elapsed time of many pairs of clock readings across the whole
// day, midnight included, the same bytes on every build: the texts of each
// set of pairs are reduced to a digest, recorded from the x87's own
// arithmetic (an x86 build whose long double is the x87 format, under the
// standard control word). Exact per-pair cases are in
// elapsed_milliseconds_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/sieve_benchmark.h"
#include "clock/fpu.h"
#include "clock/time_of_day.h"
#include "console/number_text.h"
#include "platform/win32.h"
#include "support/text_digest.h"

namespace {

constexpr std::uint32_t kMillisecondsPerDay = 86400000;

// A reading as the routine keeps it: SecondsOfDay stored as a double.
double Reading(std::uint32_t millisecondOfDay) {
  SYSTEMTIME time{};
  time.wHour = static_cast<WORD>(millisecondOfDay / 3600000);
  time.wMinute = static_cast<WORD>(millisecondOfDay / 60000 % 60);
  time.wSecond = static_cast<WORD>(millisecondOfDay / 1000 % 60);
  time.wMilliseconds = static_cast<WORD>(millisecondOfDay % 1000);
  return static_cast<double>(SecondsOfDay(time));
}

struct ReadingPair {
  std::uint32_t first, second;  // milliseconds of the day
};
using DrawPair = ReadingPair (*)(TestRandom& random);

const struct PairSet {
  const char* name;
  int count;
  DrawPair draw;
  const char* digest;
} kPairSets[] = {
    // Half of them cross midnight.
    {"any two readings", 100000,
     [](TestRandom& r) -> ReadingPair {
       return {r.Below(kMillisecondsPerDay), r.Below(kMillisecondsPerDay)};
     },
     "0x1B1A3F53294285EA"},
    // Runs of up to a minute started anywhere, midnight included.
    {"runs of up to a minute", 100000,
     [](TestRandom& r) -> ReadingPair {
       const std::uint32_t first = r.Below(kMillisecondsPerDay);
       return {first, (first + r.Below(60001)) % kMillisecondsPerDay};
     },
     "0x3C674C2B09F53D8B"},
    // The last and first two seconds of the day, where the readings are
    // largest and the day is added.
    {"across midnight", 50000,
     [](TestRandom& r) -> ReadingPair {
       return {kMillisecondsPerDay - 2000 + r.Below(2000), r.Below(2000)};
     },
     "0x2A40AE119F367DCA"},
};

TEST(ElapsedMillisecondsDigest, EverySetPrintsTheX87Texts) {
  LoadControlWord(kStandardControlWord);
  TestRandom random{0x86400000};
  for (const PairSet& set : kPairSets) {
    TextDigest digest;
    for (int i = 0; i < set.count; ++i) {
      const ReadingPair pair = set.draw(random);
      char text[32];
      digest.Add(text, FormatNumber(ElapsedMilliseconds(Reading(pair.first), Reading(pair.second)),
                                    15, text));
    }
    EXPECT_EQ(digest.Hex(), set.digest) << set.name << " (first text '" << digest.first << "')";
  }
}

}  // namespace
