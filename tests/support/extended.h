// 80-bit x87 values by their fields, for tests where the exact value matters.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>

// A value from its fields: the 64-bit significand with its explicit leading
// bit, and the 16-bit sign and exponent (bias 16383).
inline long double Extended(std::uint64_t significand, std::uint16_t signExponent) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// All 80 bits, so that -0 differs from +0 and a NaN's payload counts.
struct Fields {
  std::uint64_t significand;
  std::uint16_t signExponent;
  bool operator==(const Fields&) const = default;
};

inline Fields FieldsOf(long double value) {
  Fields fields;
  std::memcpy(&fields.significand, &value, 8);
  std::memcpy(&fields.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return fields;
}

inline void PrintTo(const Fields& fields, std::ostream* os) {
  *os << std::hex << "{0x" << fields.significand << ", 0x" << fields.signExponent << "}";
}
