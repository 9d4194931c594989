// 80-bit values by their fields, for tests where the exact value matters.
#pragma once

#include <cstdint>
#include <ostream>

#include "numeric/extended.h"

// A value from its fields: the 64-bit significand with its explicit leading
// bit, and the 16-bit sign and exponent (bias 16383).
inline Extended ExtendedOf(std::uint64_t significand, std::uint16_t signExponent) {
  return ValueOf(ExtendedBits{significand, signExponent});
}

// All 80 bits, so that -0 differs from +0 and a NaN's payload counts.
struct Fields {
  std::uint64_t significand;
  std::uint16_t signExponent;
  bool operator==(const Fields&) const = default;
};

inline Fields FieldsOf(Extended value) {
  const ExtendedBits bits = BitsOf(value);
  return Fields{bits.significand, bits.signExponent};
}

inline void PrintTo(const Fields& fields, std::ostream* os) {
  *os << std::hex << "{0x" << fields.significand << ", 0x" << fields.signExponent << "}";
}
