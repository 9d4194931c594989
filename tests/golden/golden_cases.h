// The fixed inputs of the golden test, and the digest its outputs are folded
// into. Integer code only, so that every build (and the tool that wrote the
// expected digests, tools/golden-expected.sh) draws exactly the same inputs:
// - number inputs: 80-bit encodings of every class with a digit count, first
//   the edges of the classes, then a fixed pseudo-random set, then every
//   count of leading zeros and every length of whole number;
// - clock readings: milliseconds of the day, every pair of a grid that spans
//   the whole day (both orders, so midnight is crossed), then random pairs,
//   then runs of up to a minute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace golden {

// ---- Generator and digest ------------------------------------------------

// splitmix64: a fixed sequence from a fixed seed, the same on every target.
struct Random {
  std::uint64_t state;
};

inline std::uint64_t Next(Random& random) {
  std::uint64_t z = (random.state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A number in [0, bound), bound > 0; the bias of the modulo does not matter.
inline std::uint64_t Below(Random& random, std::uint64_t bound) { return Next(random) % bound; }

// FNV-1a, 64 bits.
struct Digest {
  std::uint64_t value = 0xCBF29CE484222325u;
};

inline void Fold(Digest& digest, const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    digest.value ^= static_cast<unsigned char>(bytes[i]);
    digest.value *= 0x100000001B3u;
  }
}

// A text and the line end that keeps two texts from running together.
inline void FoldText(Digest& digest, const char* text, std::size_t length) {
  Fold(digest, text, length);
  Fold(digest, "\n", 1);
}

// Little-endian, whatever the target's byte order.
inline void FoldInteger(Digest& digest, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    const char byte = static_cast<char>((value >> (8 * i)) & 0xFF);
    Fold(digest, &byte, 1);
  }
}

// Every input whose index is a multiple of this has its text checked in as
// a sample, so that a failing build shows one text it got wrong.
constexpr std::uint64_t kSampleStep = 10007;

// ---- Number inputs -------------------------------------------------------

// The value's fields as the x87 stores them, and the significant digits.
struct NumberInput {
  std::uint64_t significand;
  std::uint16_t signExponent;
  int digits;
};

constexpr std::uint16_t kSign = 0x8000;
constexpr std::uint16_t kTopExponent = 0x7FFF;  // infinities and NaNs
constexpr std::uint64_t kLeadingBit = 0x8000000000000000u;
constexpr int kBias = 16383;
constexpr std::uint64_t kRandomNumberCount = 500000;

// n x 2^shift for n > 0, normalised; the exponent stays in the normal range
// for the shifts used here.
inline NumberInput Scaled(std::uint64_t n, int shift, bool negative, int digits) {
  int top = 63;
  while ((n >> top) == 0) --top;
  const std::uint64_t significand = n << (63 - top);
  const auto exponent = static_cast<std::uint16_t>(kBias + top + shift);
  return {significand, static_cast<std::uint16_t>((negative ? kSign : 0) | exponent), digits};
}

inline std::uint64_t PowerOfTen(int k) {
  std::uint64_t power = 1;
  for (int i = 0; i < k; ++i) power *= 10;
  return power;
}

// A digit count: 15, the program's, three times in four; else 1 to 17.
inline int DigitsFor(Random& random) {
  const std::uint64_t pick = Next(random);
  return (pick & 3) != 0 ? 15 : 1 + static_cast<int>((pick >> 2) % 17);
}

// A significand made of runs: a run of ones or zeros from the top, then the
// other bit, then another run, the patterns that expose lost carries and
// sticky bits.
inline std::uint64_t Pattern(Random& random) {
  const int first = static_cast<int>(Below(random, 64));
  const int second = static_cast<int>(Below(random, 64));
  const std::uint64_t ones = first == 0 ? 0 : ~std::uint64_t{0} << (64 - first);
  const std::uint64_t low = second == 0 ? 0 : ~std::uint64_t{0} >> (64 - second);
  std::uint64_t pattern = ones | low;
  if ((Next(random) & 1) != 0) pattern = ~pattern;
  if ((Next(random) & 1) != 0) pattern ^= std::uint64_t{1} << Below(random, 64);
  return pattern;
}

// A whole number of 1 to 19 decimal digits, often ending in the digits that
// decide rounding on the fifteenth or sixteenth digit (5, 50, 49, 51, 99).
inline std::uint64_t DecimalInteger(Random& random) {
  const int length = 1 + static_cast<int>(Below(random, 19));
  std::uint64_t n = 1 + Below(random, 9);
  for (int i = 1; i < length; ++i) n = n * 10 + Below(random, 10);
  static const std::uint64_t kEndings[] = {5, 50, 49, 51, 99, 95, 500, 499, 501};
  const std::uint64_t pick = Below(random, 12);
  if (pick < 9 && length > 3) n = n / 1000 * 1000 + kEndings[pick];
  return n;
}

inline NumberInput RandomNumberInput(Random& random) {
  const bool negative = (Next(random) & 1) != 0;
  const std::uint16_t sign = negative ? kSign : 0;
  const int digits = DigitsFor(random);
  const std::uint64_t bits = Next(random);
  const auto field = [sign](std::uint64_t exponent) {
    return static_cast<std::uint16_t>(sign | (exponent & kTopExponent));
  };
  switch (Below(random, 12)) {
    case 0:  // any of the 2^80 encodings
      return {bits, static_cast<std::uint16_t>(Next(random)), digits};
    case 1:  // normal, any exponent
      return {bits | kLeadingBit, field(1 + Below(random, 0x7FFE)), digits};
    case 2:  // normal, the integer and point forms' range
      return {bits | kLeadingBit, field(kBias - 70 + Below(random, 141)), digits};
    case 3:  // patterned significand
      return {Pattern(random) | kLeadingBit, field(kBias - 80 + Below(random, 161)), digits};
    case 4:  // a decimal whole number
      return Scaled(DecimalInteger(random), 0, negative, digits);
    case 5: {  // a decimal whole number over a power of two: 12.5, 0.375
      // One draw per statement: the order of a call's arguments is the
      // compiler's, and it differs between targets.
      const std::uint64_t n = DecimalInteger(random);
      const int shift = -1 - static_cast<int>(Below(random, 12));
      return Scaled(n, shift, negative, digits);
    }
    case 6:  // denormal
      return {bits & ~kLeadingBit, sign, digits};
    case 7:  // pseudo-denormal
      return {bits | kLeadingBit, sign, digits};
    case 8:  // unnormal
      return {bits & ~kLeadingBit, field(1 + Below(random, 0x7FFE)), digits};
    case 9: {  // infinities, NaNs and pseudo-values; a quarter with infinity's top bits
      const std::uint64_t significand = (Next(random) & 3) == 0 ? (bits >> 16) | kLeadingBit : bits;
      return {significand, field(kTopExponent), digits};
    }
    case 10: {  // normal, near the top or the bottom of the exponent range
      const std::uint64_t offset = Below(random, 200);
      return {bits | kLeadingBit, field((Next(random) & 1) != 0 ? 1 + offset : 0x7FFE - offset),
              digits};
    }
    default: {  // a few units either side of 10^k x 2^j
      const int k = static_cast<int>(Below(random, 20));
      const int j = static_cast<int>(Below(random, 41)) - 20;
      NumberInput input = Scaled(PowerOfTen(k), j, negative, digits);
      const std::uint64_t step = Below(random, 9);
      input.significand += step - 4;
      input.significand |= kLeadingBit;
      return input;
    }
  }
}

// The classes' edges, in a fixed order, then the random set.
template <typename Visit>
void ForEachNumberInput(Visit visit) {
  constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
  const std::uint64_t specials[][2] = {
      {0, 0},                                 // +0
      {0, kSign},                             // -0
      {1, 0},                                 // smallest denormal
      {kAllOnes >> 1, kSign},                 // largest denormal
      {kLeadingBit, 0},                       // smallest pseudo-denormal
      {kAllOnes, kSign},                      // largest pseudo-denormal
      {kLeadingBit, 1},                       // smallest normal
      {kAllOnes, 0x7FFE},                     // largest finite
      {kAllOnes, kSign | 0x7FFE},             // most negative finite
      {kLeadingBit, kTopExponent},            // +infinity
      {kLeadingBit, kSign | 0x7FFF},          // -infinity
      {0, kTopExponent},                      // pseudo-infinity
      {0xC000000000000000u, kSign | 0x7FFF},  // the default NaN
      {0xC000000000000001u, kTopExponent},    // quiet NaN
      {0x8000000000000001u, kTopExponent},    // signalling NaN with infinity's top bits
      {0x8001000000000000u, kTopExponent},    // signalling NaN
      {0x4000000000000000u, kTopExponent},    // pseudo-NaN
      {kLeadingBit, 0x403E},                  // 2^63
      {1, 1},                                 // smallest unnormal
      {kAllOnes >> 1, 0x7FFE},                // largest unnormal
  };
  std::uint64_t index = 0;
  for (const auto& special : specials) {
    for (int digits = 1; digits <= 17; ++digits) {
      visit(index++, NumberInput{special[0], static_cast<std::uint16_t>(special[1]), digits});
    }
  }
  // Both ends of every binade; the estimate of the decimal exponent and the
  // scaling power differ from one exponent to the next.
  for (std::uint64_t exponent = 0; exponent <= kTopExponent; ++exponent) {
    const auto field = static_cast<std::uint16_t>(exponent);
    visit(index++, NumberInput{kLeadingBit, field, 15});
    visit(index++, NumberInput{kAllOnes, static_cast<std::uint16_t>(kSign | field), 15});
  }
  // Powers of ten that are whole numbers, a unit either side, and the
  // halfway values below them (999.5).
  for (int k = 0; k <= 19; ++k) {
    const std::uint64_t power = PowerOfTen(k);
    for (int digits : {1, 15, 16, 17}) {
      visit(index++, Scaled(power, 0, false, digits));
      visit(index++, Scaled(power + 1, 0, false, digits));
      visit(index++, Scaled(power - (k == 0 ? 0 : 1), 0, true, digits));
      if (k <= 18) visit(index++, Scaled(2 * power - 1, -1, false, digits));
    }
  }
  Random random{0x5EB0BE7C4u};
  for (std::uint64_t i = 0; i < kRandomNumberCount; ++i) visit(index++, RandomNumberInput(random));
  // Every count of leading zeros in a significand whose leading bit is
  // clear (1 to 64): denormals, unnormals of any exponent, and the top
  // exponent's payloads under each pair of top bits (pseudo-infinities,
  // pseudo-NaNs, infinities, signalling and quiet NaNs). The random set
  // above seldom has more than a few leading zeros.
  Random shifted{0x5B1F7Du};
  for (int zeros = 1; zeros <= 64; ++zeros) {
    for (int i = 0; i < 16; ++i) {
      const std::uint64_t low = zeros == 64 ? 0 : (Next(shifted) | kLeadingBit) >> zeros;
      const std::uint16_t sign = (Next(shifted) & 1) != 0 ? kSign : 0;
      const int digits = DigitsFor(shifted);
      const auto exponent = static_cast<std::uint16_t>(1 + Below(shifted, 0x7FFE));
      const std::uint64_t top = Next(shifted) & 0xC000000000000000u;
      visit(index++, NumberInput{low, sign, digits});
      visit(index++, NumberInput{low, static_cast<std::uint16_t>(sign | exponent), digits});
      visit(index++,
            NumberInput{top | (low >> 1), static_cast<std::uint16_t>(sign | kTopExponent), digits});
    }
  }
  // Whole numbers of random bits and of every length, 1 to 64 bits: the
  // integer form up to fifteen digits, the exponent form beyond.
  Random whole{0xB175u};
  for (int bits = 1; bits <= 64; ++bits) {
    for (int i = 0; i < 64; ++i) {
      const std::uint64_t n = (Next(whole) >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
      const bool negative = (Next(whole) & 1) != 0;
      visit(index++, Scaled(n, 0, negative, DigitsFor(whole)));
    }
  }
}

// ---- Clock readings ------------------------------------------------------

constexpr std::int32_t kMillisecondsPerDay = 86400000;
// Grid readings: from midnight (0) to the day's last millisecond
// (86,399,999), each at a millisecond of its own within its step.
constexpr std::int32_t kGridSize = 800;
constexpr std::uint64_t kRandomPairCount = 200000;
constexpr std::uint64_t kMinuteRunCount = 20000;

inline std::int32_t GridReading(std::int32_t i) {
  if (i == kGridSize - 1) return kMillisecondsPerDay - 1;
  constexpr std::int32_t kStep = kMillisecondsPerDay / kGridSize;
  return i * kStep + (i == 0 ? 0 : (i * 7919) % kStep);
}

struct ReadingPair {
  std::int32_t first;  // milliseconds of the day
  std::int32_t second;
};

// A pair as a benchmark run gives it: a first reading anywhere and a short
// run after it (wrapping at midnight); any two readings; or a first reading
// in the day's last ten seconds and a second in the next day's first ten.
inline ReadingPair RandomPair(Random& random) {
  const auto first = static_cast<std::int32_t>(Below(random, kMillisecondsPerDay));
  switch (Below(random, 3)) {
    case 0: {
      const auto run = static_cast<std::int32_t>(Below(random, 20000));
      return {first, (first + run) % kMillisecondsPerDay};
    }
    case 1:
      return {first, static_cast<std::int32_t>(Below(random, kMillisecondsPerDay))};
    default:
      return {kMillisecondsPerDay - 1 - static_cast<std::int32_t>(Below(random, 10000)),
              static_cast<std::int32_t>(Below(random, 10000))};
  }
}

// Every ordered pair of the grid, then the random pairs.
template <typename Visit>
void ForEachReadingPair(Visit visit) {
  std::uint64_t index = 0;
  for (std::int32_t i = 0; i < kGridSize; ++i) {
    for (std::int32_t j = 0; j < kGridSize; ++j) {
      visit(index++, ReadingPair{GridReading(i), GridReading(j)});
    }
  }
  Random random{0xC10C4u};
  for (std::uint64_t i = 0; i < kRandomPairCount; ++i) visit(index++, RandomPair(random));
  // Runs of up to a whole minute, every other one begun in the day's last
  // minute, so that it ends in the next day.
  Random runs{0x60000u};
  for (std::uint64_t i = 0; i < kMinuteRunCount; ++i) {
    const auto run = static_cast<std::int32_t>(Below(runs, 60001));
    const auto first =
        static_cast<std::int32_t>((i & 1) != 0 ? kMillisecondsPerDay - 1 - Below(runs, 60000)
                                               : Below(runs, kMillisecondsPerDay));
    visit(index++, ReadingPair{first, (first + run) % kMillisecondsPerDay});
  }
}

}  // namespace golden
