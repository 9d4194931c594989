// Operands for testing the 80-bit arithmetic: every encoding class, the
// significand patterns that break software arithmetic (runs of ones and
// zeros from either end, single bits and single holes), exponents at the
// edges of the range, and pairs whose exponents differ by the alignment
// shifts that matter. Deterministic: the same seed gives the same operands.
#pragma once

#include <cstdint>

#include "numeric/extended.h"

namespace operands {

// splitmix64: small, fast, and every output bit depends on every seed bit.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to n − 1 (the slight bias of the modulo does not matter here).
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  bool Coin() { return (Next() & 1) != 0; }
};

constexpr std::uint64_t kLeadingBit = 1ULL << 63;
constexpr std::uint64_t kQuietBit = 1ULL << 62;

// 64 bits with a pattern: random, a run of ones or zeros from either end, a
// single bit, a single hole, or the fixed 100...0, 100...01, 111...1.
inline std::uint64_t PatternBits(Random& random) {
  const unsigned at = random.Below(64);
  const std::uint64_t below = at == 0 ? 0 : ~0ULL >> (64 - at);  // the low `at` ones
  switch (random.Below(10)) {
    case 0:
      return below;  // 0...01...1
    case 1:
      return ~below;  // 1...10...0
    case 2:
      return 1ULL << at;
    case 3:
      return ~(1ULL << at);
    case 4:
      return kLeadingBit | 1;
    case 5:
      return ~0ULL;
    case 6:
      return kLeadingBit | below;  // 10...01...1
    case 7:
      return random.Next() & (random.Next() | random.Next());  // few holes... many ones
    default:
      return random.Next();
  }
}

// An exponent field for a normal value: anywhere, near the bottom, near the
// bias, or near the top of the range.
inline std::uint16_t NormalExponent(Random& random) {
  switch (random.Below(5)) {
    case 0:
      return static_cast<std::uint16_t>(1 + random.Below(80));
    case 1:
      return static_cast<std::uint16_t>(0x7FFE - random.Below(80));
    case 2:
      return static_cast<std::uint16_t>(16383 - 70 + random.Below(140));
    default:
      return static_cast<std::uint16_t>(1 + random.Below(0x7FFE));
  }
}

enum class Class : std::uint8_t {
  kZero,
  kDenormal,
  kPseudoDenormal,
  kNormal,
  kUnnormal,
  kInfinity,
  kPseudoInfinity,
  kPseudoNaN,
  kQuietNaN,
  kSignallingNaN,
  kDefaultNaN,
  kCount
};

inline Extended OfClass(Class kind, Random& random) {
  const bool negative = random.Coin();
  const std::uint64_t bits = PatternBits(random);
  const std::uint64_t fraction = bits & ~kLeadingBit;
  switch (kind) {
    case Class::kZero:
      return Extended{0, 0, negative};
    case Class::kDenormal:
      return Extended{fraction == 0 ? 1 : fraction, 0, negative};
    case Class::kPseudoDenormal:
      return Extended{kLeadingBit | fraction, 0, negative};
    case Class::kNormal:
      return Extended{kLeadingBit | fraction, NormalExponent(random), negative};
    case Class::kUnnormal:
      return Extended{fraction, NormalExponent(random), negative};
    case Class::kInfinity:
      return Extended{kLeadingBit, 0x7FFF, negative};
    case Class::kPseudoInfinity:
      return Extended{0, 0x7FFF, negative};
    case Class::kPseudoNaN:
      return Extended{fraction == 0 ? 1 : fraction, 0x7FFF, negative};
    case Class::kQuietNaN:
      return Extended{kLeadingBit | kQuietBit | fraction, 0x7FFF, negative};
    case Class::kSignallingNaN: {
      const std::uint64_t payload = fraction & ~kQuietBit;
      return Extended{kLeadingBit | (payload == 0 ? 1 : payload), 0x7FFF, negative};
    }
    case Class::kDefaultNaN:
    case Class::kCount:
      break;
  }
  return Extended{0xC000000000000000ULL, 0x7FFF, true};
}

// Mostly finite values (where the arithmetic is), every class now and then.
inline Extended AnyOperand(Random& random) {
  if (random.Below(4) == 0) {
    return OfClass(static_cast<Class>(random.Below(static_cast<std::uint32_t>(Class::kCount))),
                   random);
  }
  return OfClass(random.Below(6) == 0 ? Class::kDenormal : Class::kNormal, random);
}

// A second operand near the first: its exponent at an alignment distance
// (0, 1, 2, 63, 64, 65, 66, or more) either way, or its significand a
// neighbour of the first's, so that cancellation, carries and halfway cases
// come up often.
inline Extended Partner(Extended a, Random& random) {
  static constexpr int kDistances[] = {0, 1, 2, 3, 31, 32, 62, 63, 64, 65, 66, 67, 100, 127, 128};
  Extended b = AnyOperand(random);
  if (a.exponent == 0x7FFF || random.Below(3) == 0) return b;
  const int distance = kDistances[random.Below(sizeof kDistances / sizeof kDistances[0])];
  const int exponent = a.exponent + (random.Coin() ? distance : -distance);
  if (exponent >= 0 && exponent < 0x7FFF) b.exponent = static_cast<std::uint16_t>(exponent);
  if (random.Below(4) == 0) {
    // A neighbour: the same significand, one unit either way, or its
    // complement, which makes sums with carries all the way up.
    static constexpr std::uint64_t kSteps[] = {0, 1, ~0ULL};
    b.significand = a.significand + kSteps[random.Below(3)];
    if (random.Coin()) b.significand = ~a.significand | kLeadingBit;
  }
  return b;
}

}  // namespace operands
