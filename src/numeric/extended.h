// The 80-bit extended value computed in software, bit for bit as the x87
// computes it under the standard control word 0x133F: 64-bit significand,
// rounding to nearest with ties to even, every exception masked (so an
// invalid operation gives the default NaN, an overflow an infinity, an
// underflow a denormal or zero). The same code runs on every processor, so
// every build prints the same digits.
#pragma once

#include <cstdint>
#include <cstring>

// The fields as the x87 stores them: bytes 0-7 the significand with its
// explicit leading bit, bytes 8-9 the sign bit (15) and the exponent field
// (bits 0-14, bias 16383).
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

// One 80-bit value, any of the 2^80 encodings: zeros, denormals (exponent 0,
// leading bit 0), pseudo-denormals (exponent 0, leading bit 1), normals,
// unnormals (exponent 1 to 0x7FFE, leading bit 0), infinities,
// pseudo-infinities and pseudo-NaNs (exponent 0x7FFF, leading bit 0), quiet
// and signalling NaNs.
struct Extended {
  std::uint64_t significand;  // bit 63 is the explicit leading bit
  std::uint16_t exponent;     // the 15-bit field, 0 to 0x7FFF
  bool negative;              // the sign bit
};

// The exponent field's bias (a normal value is 1.f x 2^(field - 16383)) and
// its top value, which infinities and NaNs carry, and the pseudo-infinities
// and pseudo-NaNs too.
constexpr std::int32_t kExponentBias = 16383;
constexpr std::uint16_t kTopExponent = 0x7FFF;

// The encodings by how the arithmetic takes them as operands.
enum class ExtendedKind : std::uint8_t {
  kZero,         // exponent 0, significand 0
  kFinite,       // normals, denormals and pseudo-denormals
  kInfinity,     // exponent 0x7FFF, significand 0x8000000000000000
  kQuietNaN,     // exponent 0x7FFF, bits 63 and 62 set
  kSignalling,   // exponent 0x7FFF, bit 63 set, bit 62 clear, not infinity
  kUnsupported,  // unnormals, pseudo-infinities, pseudo-NaNs
};

ExtendedKind KindOf(Extended value);

constexpr Extended ValueOf(ExtendedBits bits) {
  return Extended{bits.significand, static_cast<std::uint16_t>(bits.signExponent & 0x7FFF),
                  (bits.signExponent & 0x8000) != 0};
}

constexpr ExtendedBits BitsOf(Extended value) {
  return ExtendedBits{value.significand, static_cast<std::uint16_t>((value.negative ? 0x8000 : 0) |
                                                                    (value.exponent & 0x7FFF))};
}

// Exact conversions, as fild: every 32- and 64-bit integer has its value.
Extended FromInt64(std::int64_t value);
Extended FromInt32(std::int32_t value);
// Exact, as fld of a 64-bit double: denormal doubles become normal values,
// a signalling NaN becomes quiet (payload kept).
Extended FromDouble(double value);
// As fstp to a 64-bit double: rounded to nearest (ties to even) to 53 bits,
// with double's own denormals and overflow to infinity; a NaN keeps the top
// of its payload and becomes quiet.
double ToDouble(Extended value);
// A double's IEEE bit pattern and back (what std::bit_cast does, which not
// every standard library this builds with has yet).
inline std::uint64_t DoubleBits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline double DoubleFromBits(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
static_assert(sizeof(double) == sizeof(std::uint64_t));
// As fistp to a 64-bit integer: rounded to the nearest whole number (ties to
// even); NaNs, infinities, unsupported encodings and values out of range give
// the integer indefinite, INT64_MIN.
std::int64_t ToInt64(Extended value);

// The four operations, each rounded once.
Extended Add(Extended a, Extended b);
Extended Subtract(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);

// To a whole number as frndint does: RoundToWhole to the nearest (ties to
// even), RoundToWholeDown toward minus infinity (rounding control 1). Whole
// numbers, zeros and infinities come back as they are, a quiet NaN too.
Extended RoundToWhole(Extended value);
Extended RoundToWholeDown(Extended value);

// The order of two values as fucomi reports it: NaNs and unsupported
// encodings are unordered; +0 equals -0.
enum class Ordering : std::uint8_t { kLess, kEqual, kGreater, kUnordered };
Ordering Compare(Extended a, Extended b);

inline Extended operator+(Extended a, Extended b) { return Add(a, b); }
inline Extended operator-(Extended a, Extended b) { return Subtract(a, b); }
inline Extended operator*(Extended a, Extended b) { return Multiply(a, b); }
inline Extended operator/(Extended a, Extended b) { return Divide(a, b); }
inline Extended& operator+=(Extended& a, Extended b) { return a = Add(a, b); }
inline Extended& operator*=(Extended& a, Extended b) { return a = Multiply(a, b); }
inline Extended& operator/=(Extended& a, Extended b) { return a = Divide(a, b); }

// The comparisons by value, as in C: each is false for an unordered pair,
// except != which is true.
inline bool operator==(Extended a, Extended b) { return Compare(a, b) == Ordering::kEqual; }
inline bool operator!=(Extended a, Extended b) { return !(a == b); }
inline bool operator<(Extended a, Extended b) { return Compare(a, b) == Ordering::kLess; }
inline bool operator>(Extended a, Extended b) { return Compare(a, b) == Ordering::kGreater; }
inline bool operator<=(Extended a, Extended b) {
  const Ordering order = Compare(a, b);
  return order == Ordering::kLess || order == Ordering::kEqual;
}
inline bool operator>=(Extended a, Extended b) {
  const Ordering order = Compare(a, b);
  return order == Ordering::kGreater || order == Ordering::kEqual;
}
