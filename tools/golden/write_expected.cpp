// Writes tests/golden/golden_expected.h: the digests and sample texts of the
// golden test's inputs (tests/golden/golden_cases.h), computed by the
// program's x87 code, where every step is the processor's own 80-bit
// instruction. tools/golden-expected.sh builds it against the sources of
// commit ef428ea, the last in which the number text, the clock and the
// elapsed time ran on the x87 (long double); it builds on x86 only.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/sieve_benchmark.h"
#include "clock/fpu.h"
#include "clock/time_of_day.h"
#include "console/number_text.h"
#include "golden/golden_cases.h"

static_assert(std::numeric_limits<long double>::digits == 64, "needs the x87 80-bit format");

namespace {

struct Sample {
  std::uint64_t index;
  std::string text;
};

long double ValueOfFields(std::uint64_t significand, std::uint16_t signExponent) {
  long double value = 0;
  std::memcpy(&value, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &signExponent, 2);
  return value;
}

SYSTEMTIME TimeAt(std::int32_t milliseconds) {
  SYSTEMTIME time{};
  time.wHour = static_cast<WORD>(milliseconds / 3600000);
  time.wMinute = static_cast<WORD>(milliseconds / 60000 % 60);
  time.wSecond = static_cast<WORD>(milliseconds / 1000 % 60);
  time.wMilliseconds = static_cast<WORD>(milliseconds % 1000);
  return time;
}

// A reading as the benchmark keeps it: stored as a 64-bit double.
double StoredReading(long double reading) {
  volatile double stored = static_cast<double>(reading);
  return stored;
}

void FoldReading(golden::Digest& digest, long double seconds, double stored) {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, &seconds, 8);
  std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&seconds) + 8, 2);
  std::uint64_t storedBits = 0;
  std::memcpy(&storedBits, &stored, 8);
  golden::FoldInteger(digest, significand, 8);
  golden::FoldInteger(digest, signExponent, 2);
  golden::FoldInteger(digest, storedBits, 8);
}

void PrintSamples(const char* name, const std::vector<Sample>& samples) {
  std::printf("inline constexpr Sample %s[] = {\n", name);
  for (const Sample& sample : samples) {
    std::printf("    {%llu, \"%s\"},\n", static_cast<unsigned long long>(sample.index),
                sample.text.c_str());
  }
  std::printf("};\n");
}

}  // namespace

int main() {
  LoadControlWord(kStandardControlWord);

  golden::Digest numbers;
  std::vector<Sample> numberSamples;
  golden::ForEachNumberInput([&](std::uint64_t index, const golden::NumberInput& input) {
    char text[32];
    const std::size_t length =
        FormatNumber(ValueOfFields(input.significand, input.signExponent), input.digits, text);
    golden::FoldText(numbers, text, length);
    if (index % golden::kSampleStep == 0) numberSamples.push_back({index, {text, length}});
  });

  golden::Digest readings;
  golden::Digest elapsed;
  std::vector<Sample> elapsedSamples;
  std::vector<double> grid;
  for (std::int32_t i = 0; i < golden::kGridSize; ++i) {
    const long double seconds = SecondsOfDay(TimeAt(golden::GridReading(i)));
    grid.push_back(StoredReading(seconds));
    FoldReading(readings, seconds, grid.back());
  }
  golden::ForEachReadingPair([&](std::uint64_t index, const golden::ReadingPair& pair) {
    double t1 = 0;
    double t2 = 0;
    if (index < grid.size() * grid.size()) {
      t1 = grid[index / grid.size()];
      t2 = grid[index % grid.size()];
    } else {
      const long double first = SecondsOfDay(TimeAt(pair.first));
      const long double second = SecondsOfDay(TimeAt(pair.second));
      t1 = StoredReading(first);
      t2 = StoredReading(second);
      FoldReading(readings, first, t1);
      FoldReading(readings, second, t2);
    }
    char text[32];
    const std::size_t length = FormatNumber(ElapsedMilliseconds(t1, t2), 15, text);
    golden::FoldText(elapsed, text, length);
    if (index % golden::kSampleStep == 0) elapsedSamples.push_back({index, {text, length}});
  });

  std::printf(
      "// Written by tools/golden-expected.sh with the x87 build of the long double code\n"
      "// (commit ef428ea); do not edit. The digests of tests/golden/golden_cases.h's\n"
      "// inputs and every %llu-th input's text.\n"
      "#pragma once\n\n#include <cstdint>\n\nnamespace golden {\n\n",
      static_cast<unsigned long long>(golden::kSampleStep));
  std::printf("inline constexpr std::uint64_t kNumberTextDigest = 0x%016llX;\n",
              static_cast<unsigned long long>(numbers.value));
  std::printf("inline constexpr std::uint64_t kReadingDigest = 0x%016llX;\n",
              static_cast<unsigned long long>(readings.value));
  std::printf("inline constexpr std::uint64_t kElapsedDigest = 0x%016llX;\n\n",
              static_cast<unsigned long long>(elapsed.value));
  std::printf("struct Sample {\n  std::uint64_t index;\n  const char* text;\n};\n\n");
  PrintSamples("kNumberTextSamples", numberSamples);
  std::printf("\n");
  PrintSamples("kElapsedSamples", elapsedSamples);
  std::printf("\n}  // namespace golden\n");
  return 0;
}
