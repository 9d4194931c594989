// The 80-bit extended arithmetic in plain 64-bit integer code.
//
// Every operation follows the same steps:
//   1. classify each operand by its fields (ExtendedKind, KindOf);
//   2. settle the special cases: an unsupported encoding or an invalid
//      operation gives the default NaN, a NaN operand gives a quiet NaN
//      chosen as the x87 chooses it, zeros and infinities give their fixed
//      results;
//   3. unpack the finite operands into a normalised form (Unpacked), where a
//      denormal or pseudo-denormal gets an exponent of 1 or less and the
//      leading bit set;
//   4. compute the exact result, or the exact result truncated to 128 bits
//      with a sticky bit for everything below them (Wide);
//   5. round once, to nearest with ties to even at 64 bits (or at 53 bits for
//      a double), and pack, giving a denormal, an infinity or a zero where
//      the exponent range ends.
#include "numeric/extended.h"

#include <bit>
#include <cstdint>

namespace {

// ---- Encodings ----------------------------------------------------------

constexpr std::uint64_t kLeadingBit = 1ULL << 63;
constexpr std::uint64_t kQuietBit = 1ULL << 62;

// A 64-bit double's fields: 52 fraction bits behind an implicit leading
// bit, an 11-bit exponent field with bias 1023.
constexpr int kDoubleFractionBits = 52;
constexpr std::int32_t kDoubleBias = 1023;
constexpr std::int32_t kDoubleTopExponent = 0x7FF;  // infinities and NaNs
constexpr std::uint64_t kDoubleFraction = (1ULL << kDoubleFractionBits) - 1;

using Kind = ExtendedKind;

// The default NaN (the "indefinite") of an invalid operation.
constexpr Extended kDefaultNaN{0xC000000000000000ULL, kTopExponent, true};

bool IsNaN(Kind kind) { return kind == Kind::kQuietNaN || kind == Kind::kSignalling; }

Extended Quieted(Extended nan) {
  nan.significand |= kQuietBit;
  return nan;
}

Extended Zero(bool negative) { return Extended{0, 0, negative}; }
Extended Infinity(bool negative) { return Extended{kLeadingBit, kTopExponent, negative}; }

// ---- 128-bit helpers ----------------------------------------------------

// A 128-bit magnitude, high:low.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

// The full product of two 64-bit numbers from four 32x32 products, so that
// no target needs a 128-bit integer type.
Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFULL;
  const std::uint64_t aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFULL;
  const std::uint64_t bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  // The middle column: at most 3 × (2^32 − 1), so it fits in 64 bits.
  const std::uint64_t middle =
      (lowLow >> 32) + (lowHigh & 0xFFFFFFFFULL) + (highLow & 0xFFFFFFFFULL);
  return Wide{highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
              (middle << 32) | (lowLow & 0xFFFFFFFFULL)};
}

// m >> count, with every bit shifted out ORed into bit 0 (the sticky bit),
// so that rounding still sees whether anything was lost.
Wide ShiftRightJam(Wide m, std::int32_t count) {
  if (count <= 0) return m;
  if (count >= 128) return Wide{0, (m.high | m.low) != 0 ? 1ULL : 0ULL};
  if (count >= 64) {
    const int shift = count - 64;
    const std::uint64_t lost = (shift == 0 ? 0 : m.high << (64 - shift)) | m.low;
    return Wide{0, (shift == 0 ? m.high : m.high >> shift) | (lost != 0 ? 1ULL : 0ULL)};
  }
  const std::uint64_t lost = m.low << (64 - count);
  return Wide{m.high >> count,
              (m.high << (64 - count)) | (m.low >> count) | (lost != 0 ? 1ULL : 0ULL)};
}

Wide ShiftLeft(Wide m, int count) {
  if (count <= 0) return m;
  if (count >= 128) return Wide{0, 0};
  if (count >= 64) return Wide{m.low << (count - 64), 0};
  return Wide{(m.high << count) | (m.low >> (64 - count)), m.low << count};
}

int LeadingZeros(Wide m) {
  return m.high != 0 ? std::countl_zero(m.high) : 64 + std::countl_zero(m.low);
}

// The integer part high, rounded by the fraction low / 2^64 to nearest with
// ties to even. Sets carry when high was all ones and rounded up.
std::uint64_t RoundNearest(Wide m, bool& carry) {
  const bool up = m.low > kLeadingBit || (m.low == kLeadingBit && (m.high & 1) != 0);
  carry = up && m.high == ~0ULL;
  return m.high + (up ? 1 : 0);
}

// ---- Unpacked values ----------------------------------------------------

// A finite nonzero value: significand × 2^(exponent − 16383 − 63), bit 63 of
// the significand set. The exponent goes below 1 for denormals and above
// 0x7FFE for intermediate results.
struct Unpacked {
  std::uint64_t significand;
  std::int32_t exponent;
  bool negative;
};

// For a value of Kind::kFinite. Exponent field 0 scales as field 1 does
// (2^−16382): a pseudo-denormal is the same value with exponent 1, a
// denormal moves its leading one up to bit 63. An infinity unpacks too, with
// exponent 0x7FFF above every finite one, so that magnitudes compare.
Unpacked Unpack(Extended value) {
  if (value.exponent != 0) return Unpacked{value.significand, value.exponent, value.negative};
  const int shift = std::countl_zero(value.significand);
  return Unpacked{value.significand << shift, 1 - shift, value.negative};
}

// A binary format as rounding sees it: the significand bits it keeps, its
// leading bit included, and the exponent field of its infinities. Both
// formats scale a denormal as field 1 does, and neither has an exponent
// below field 0.
struct Format {
  int keptBits;              // 64 for the extended value, 53 for a double
  std::int32_t topExponent;  // 0x7FFF, 0x7FF
};
constexpr Format kExtendedFormat{64, kTopExponent};
constexpr Format kDoubleFormat{kDoubleFractionBits + 1, kDoubleTopExponent};

// A rounded value's fields in its format: the significand right-aligned
// (its leading bit, bit keptBits − 1, clear only in a denormal) and the
// exponent field (0 for a denormal, topExponent for an infinity, whose
// significand is the leading bit alone).
struct Packed {
  std::uint64_t significand;
  std::uint16_t exponent;
};

// Rounds m × 2^(exponent − bias − 127) to format.keptBits bits, nearest with
// ties to even, and packs it; m.high has bit 63 set and exponent is on the
// format's own scale. Below the normal range the value is shifted to the
// denormal scale first, so that it rounds once at the bit it keeps; a
// denormal that rounds up into the leading bit becomes the smallest normal.
// Beyond the top exponent it is an infinity.
Packed RoundAndPack(Format format, std::int32_t exponent, Wide m) {
  const std::uint64_t leading = 1ULL << (format.keptBits - 1);
  const bool denormal = exponent < 1;
  // The kept bits in high, everything below them in low.
  const std::int32_t shift = (64 - format.keptBits) + (denormal ? 1 - exponent : 0);
  bool carry = false;
  std::uint64_t significand = RoundNearest(ShiftRightJam(m, shift), carry);
  if (denormal) {
    return Packed{significand, static_cast<std::uint16_t>((significand & leading) != 0 ? 1 : 0)};
  }
  // Rounded up out of the kept bits (past bit 63 when all 64 are kept): the
  // value is exactly the next power of two.
  if (carry || (significand >> (format.keptBits - 1)) > 1) {
    significand = leading;
    ++exponent;
  }
  if (exponent >= format.topExponent) {
    return Packed{leading, static_cast<std::uint16_t>(format.topExponent)};
  }
  return Packed{significand, static_cast<std::uint16_t>(exponent)};
}

// RoundAndPack at the extended value's 64 bits.
Extended RoundAndPackExtended(bool negative, std::int32_t exponent, Wide m) {
  const Packed packed = RoundAndPack(kExtendedFormat, exponent, m);
  return Extended{packed.significand, packed.exponent, negative};
}

Extended PackExact(Unpacked value) {
  return RoundAndPackExtended(value.negative, value.exponent, Wide{value.significand, 0});
}

// Normalises a nonzero magnitude m with value m × 2^(exponent − 16383 − 127)
// and rounds it.
Extended NormaliseAndPack(bool negative, std::int32_t exponent, Wide m) {
  const int shift = LeadingZeros(m);
  return RoundAndPackExtended(negative, exponent - shift, ShiftLeft(m, shift));
}

// A whole number of the given sign and magnitude, exactly; a magnitude of 0
// is +0, as the integer loads give.
Extended FromMagnitude(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return Zero(false);
  const int shift = std::countl_zero(magnitude);
  return Extended{magnitude << shift, static_cast<std::uint16_t>(kExponentBias + 63 - shift),
                  negative};
}

// ---- NaNs ---------------------------------------------------------------

// The NaN that an operation on a and b gives when at least one of them is a
// NaN and neither is unsupported: a signalling NaN becomes quiet; of two
// NaNs the larger significand wins (so a quiet one beats a signalling one,
// whose bit 62 is clear), and of two equal significands the positive one.
Extended ChooseNaN(Extended a, Kind kindA, Extended b, Kind kindB) {
  if (!IsNaN(kindB)) return Quieted(a);
  if (!IsNaN(kindA)) return Quieted(b);
  if (a.significand != b.significand) return Quieted(a.significand > b.significand ? a : b);
  return Quieted(a.negative ? b : a);
}

// The result of a two-operand operation when an operand is not a finite or
// zero or infinite value; false when both are ordinary.
bool SpecialOperand(Extended a, Kind kindA, Extended b, Kind kindB, Extended& result) {
  if (kindA == Kind::kUnsupported || kindB == Kind::kUnsupported) {
    result = kDefaultNaN;
    return true;
  }
  if (IsNaN(kindA) || IsNaN(kindB)) {
    result = ChooseNaN(a, kindA, b, kindB);
    return true;
  }
  return false;
}

// ---- Addition -----------------------------------------------------------

// a + b for two finite nonzero values: aligned in 128 bits (the smaller
// one's bits beyond them kept as a sticky bit), added or subtracted, then
// normalised and rounded once.
Extended AddFinite(Unpacked a, Unpacked b) {
  const bool swap =
      b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand);
  const Unpacked big = swap ? b : a;
  const Unpacked small = swap ? a : b;
  // Both magnitudes with 64 bits of room below: value m × 2^(e − 16383 − 127).
  const Wide bigWide{big.significand, 0};
  const Wide smallWide = ShiftRightJam(Wide{small.significand, 0}, big.exponent - small.exponent);
  if (big.negative == small.negative) {
    Wide sum{bigWide.high + smallWide.high, bigWide.low + smallWide.low};
    if (sum.low < bigWide.low) ++sum.high;
    if (sum.high < bigWide.high) {
      // Carry out of bit 127: one step up, the carry as the new bit 127.
      sum = ShiftRightJam(sum, 1);
      sum.high |= kLeadingBit;
      return RoundAndPackExtended(big.negative, big.exponent + 1, sum);
    }
    return RoundAndPackExtended(big.negative, big.exponent, sum);
  }
  Wide difference{bigWide.high - smallWide.high, bigWide.low - smallWide.low};
  if (bigWide.low < smallWide.low) --difference.high;
  // An exact zero is +0 when rounding to nearest.
  if (difference.high == 0 && difference.low == 0) return Zero(false);
  return NormaliseAndPack(big.negative, big.exponent, difference);
}

// a + b, with b's sign taken as bNegative (so that subtraction is addition
// of the negated operand, while a NaN operand keeps its own sign).
Extended AddSigned(Extended a, Extended b, bool bNegative) {
  const Kind kindA = KindOf(a);
  const Kind kindB = KindOf(b);
  Extended result{};
  if (SpecialOperand(a, kindA, b, kindB, result)) return result;
  b.negative = bNegative;
  if (kindA == Kind::kInfinity || kindB == Kind::kInfinity) {
    if (kindA == Kind::kInfinity && kindB == Kind::kInfinity && a.negative != b.negative) {
      return kDefaultNaN;
    }
    return Infinity(kindA == Kind::kInfinity ? a.negative : b.negative);
  }
  if (kindA == Kind::kZero && kindB == Kind::kZero) return Zero(a.negative && b.negative);
  if (kindA == Kind::kZero) return PackExact(Unpack(b));
  if (kindB == Kind::kZero) return PackExact(Unpack(a));
  return AddFinite(Unpack(a), Unpack(b));
}

// ---- Division -----------------------------------------------------------

// floor(a × 2^66 / b) for significands with bit 63 set, by long division
// one bit at a time, and whether a remainder was left. The quotient lies in
// [2^65, 2^67): 66 or 67 bits, at least two below the 64 kept.
Wide DivideSignificands(std::uint64_t a, std::uint64_t b, bool& remainderLeft) {
  Wide quotient{0, 0};
  std::uint64_t remainder = a;
  if (remainder >= b) {
    remainder -= b;
    quotient.low = 1;
  }
  for (int i = 0; i < 66; ++i) {
    // remainder < b < 2^64; 2 × remainder may need a 65th bit, and when it
    // does it exceeds b, so the wrapped difference is the true one.
    const bool overflow = (remainder & kLeadingBit) != 0;
    remainder <<= 1;
    quotient = ShiftLeft(quotient, 1);
    if (overflow || remainder >= b) {
      remainder -= b;
      quotient.low |= 1;
    }
  }
  remainderLeft = remainder != 0;
  return quotient;
}

Extended DivideFinite(Unpacked a, Unpacked b) {
  bool remainderLeft = false;
  Wide quotient = DivideSignificands(a.significand, b.significand, remainderLeft);
  const bool negative = a.negative != b.negative;
  // quotient × 2^−66 × 2^(ea − eb) is the value; as m × 2^(e − 16383 − 127)
  // with the quotient's bit 66 at bit 127 that is e = ea − eb + 16383.
  const int shift = LeadingZeros(quotient);
  quotient = ShiftLeft(quotient, shift);
  if (remainderLeft) quotient.low |= 1;
  return RoundAndPackExtended(negative, a.exponent - b.exponent + kExponentBias + 61 - shift,
                              quotient);
}

// ---- Rounding to a whole number ----------------------------------------

enum class Direction : std::uint8_t { kNearest, kDown };

// The exponent field from which every value is whole: 2^63 and above.
constexpr std::int32_t kWholeFrom = kExponentBias + 63;

// A finite nonzero magnitude below 2^63 rounded to a whole number in the
// given direction: the significand shifted to the binary point, the whole
// part in high and the fraction, jammed, in low. The whole part is below
// 2^63, so rounding up gives at most 2^63 and never carries out of 64 bits.
std::uint64_t RoundedWholeMagnitude(Unpacked value, Direction direction) {
  const Wide split = ShiftRightJam(Wide{value.significand, 0}, kWholeFrom - value.exponent);
  if (direction == Direction::kNearest) {
    bool carry = false;
    return RoundNearest(split, carry);
  }
  return split.high + (value.negative && split.low != 0 ? 1 : 0);
}

// A finite nonzero value rounded to a whole number in the given direction.
Extended RoundFiniteToWhole(Unpacked value, Direction direction) {
  if (value.exponent >= kWholeFrom) return PackExact(value);  // already whole
  const std::uint64_t whole = RoundedWholeMagnitude(value, direction);
  if (whole == 0) return Zero(value.negative);  // keeps the sign, as frndint does
  return FromMagnitude(value.negative, whole);
}

Extended RoundToWholeIn(Extended value, Direction direction) {
  switch (KindOf(value)) {
    case Kind::kUnsupported:
      return kDefaultNaN;
    case Kind::kSignalling:
      return Quieted(value);
    case Kind::kFinite:
      return RoundFiniteToWhole(Unpack(value), direction);
    default:
      return value;  // zeros, infinities and quiet NaNs
  }
}

// ---- Conversions --------------------------------------------------------

double DoubleOf(bool negative, std::uint64_t exponent, std::uint64_t fraction) {
  return DoubleFromBits((negative ? kLeadingBit : 0) | (exponent << kDoubleFractionBits) |
                        fraction);
}

// A finite nonzero value rounded to 53 bits at double's scale: a double
// denormal keeps fewer, and beyond double's top exponent it is an infinity.
double FiniteToDouble(Unpacked value) {
  const Packed packed = RoundAndPack(kDoubleFormat, value.exponent - kExponentBias + kDoubleBias,
                                     Wide{value.significand, 0});
  return DoubleOf(value.negative, packed.exponent, packed.significand & kDoubleFraction);
}

// ---- Comparison ---------------------------------------------------------

bool Unordered(Kind kind) { return IsNaN(kind) || kind == Kind::kUnsupported; }

int SignOf(Extended value, Kind kind) {
  if (kind == Kind::kZero) return 0;
  return value.negative ? -1 : 1;
}

// −1, 0 or 1 as |x| is below, equal to or above |y|.
int CompareMagnitudes(Unpacked x, Unpacked y) {
  if (x.exponent != y.exponent) return x.exponent < y.exponent ? -1 : 1;
  if (x.significand != y.significand) return x.significand < y.significand ? -1 : 1;
  return 0;
}

}  // namespace

// ---- The interface -----------------------------------------------------

ExtendedKind KindOf(Extended value) {
  const bool leading = (value.significand & kLeadingBit) != 0;
  if (value.exponent == 0) return value.significand == 0 ? Kind::kZero : Kind::kFinite;
  if (value.exponent != kTopExponent) return leading ? Kind::kFinite : Kind::kUnsupported;
  if (!leading) return Kind::kUnsupported;
  if (value.significand == kLeadingBit) return Kind::kInfinity;
  return (value.significand & kQuietBit) != 0 ? Kind::kQuietNaN : Kind::kSignalling;
}

Extended FromInt64(std::int64_t value) {
  // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
  const std::uint64_t bits = static_cast<std::uint64_t>(value);
  return FromMagnitude(value < 0, value < 0 ? ~bits + 1 : bits);
}

Extended FromInt32(std::int32_t value) { return FromInt64(value); }

Extended FromDouble(double value) {
  const auto bits = DoubleBits(value);
  const bool negative = (bits >> 63) != 0;
  const auto exponent = static_cast<std::int32_t>((bits >> kDoubleFractionBits) & 0x7FF);
  const std::uint64_t fraction = bits & kDoubleFraction;
  if (exponent == kDoubleTopExponent) {
    if (fraction == 0) return Infinity(negative);
    return Extended{kLeadingBit | kQuietBit | (fraction << 11), kTopExponent, negative};
  }
  if (exponent == 0) {
    if (fraction == 0) return Zero(negative);
    // A double denormal, fraction × 2^−1074, is a normal extended value.
    const int shift = std::countl_zero(fraction);
    return Extended{fraction << shift,
                    static_cast<std::uint16_t>(kExponentBias + 63 - 1074 - shift), negative};
  }
  return Extended{kLeadingBit | (fraction << 11),
                  static_cast<std::uint16_t>(exponent - kDoubleBias + kExponentBias), negative};
}

double ToDouble(Extended value) {
  switch (KindOf(value)) {
    case Kind::kZero:
      return DoubleOf(value.negative, 0, 0);
    case Kind::kFinite:
      return FiniteToDouble(Unpack(value));
    case Kind::kInfinity:
      return DoubleOf(value.negative, kDoubleTopExponent, 0);
    case Kind::kQuietNaN:
    case Kind::kSignalling:
      return DoubleOf(value.negative, kDoubleTopExponent,
                      ((value.significand >> 11) & kDoubleFraction) | (1ULL << 51));
    case Kind::kUnsupported:
      break;
  }
  return DoubleOf(true, kDoubleTopExponent, 1ULL << 51);  // double's default NaN
}

std::int64_t ToInt64(Extended value) {
  constexpr std::int64_t kIndefinite = INT64_MIN;
  const Kind kind = KindOf(value);
  if (kind == Kind::kZero) return 0;
  if (kind != Kind::kFinite) return kIndefinite;
  const Unpacked unpacked = Unpack(value);
  if (unpacked.exponent >= kWholeFrom) return kIndefinite;  // |value| ≥ 2^63
  const std::uint64_t magnitude = RoundedWholeMagnitude(unpacked, Direction::kNearest);
  if ((magnitude & kLeadingBit) != 0) return kIndefinite;  // rounded up to 2^63
  const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
  return unpacked.negative ? -signedMagnitude : signedMagnitude;
}

Extended Add(Extended a, Extended b) { return AddSigned(a, b, b.negative); }

Extended Subtract(Extended a, Extended b) { return AddSigned(a, b, !b.negative); }

Extended Multiply(Extended a, Extended b) {
  const Kind kindA = KindOf(a);
  const Kind kindB = KindOf(b);
  Extended result{};
  if (SpecialOperand(a, kindA, b, kindB, result)) return result;
  const bool negative = a.negative != b.negative;
  if (kindA == Kind::kInfinity || kindB == Kind::kInfinity) {
    if (kindA == Kind::kZero || kindB == Kind::kZero) return kDefaultNaN;
    return Infinity(negative);
  }
  if (kindA == Kind::kZero || kindB == Kind::kZero) return Zero(negative);
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  // The product lies in [2^126, 2^128): value P × 2^(ex + ey − 2·16383 − 126),
  // that is P × 2^(e − 16383 − 127) with e = ex + ey − 16383 + 1.
  return NormaliseAndPack(negative, x.exponent + y.exponent - kExponentBias + 1,
                          MultiplyWide(x.significand, y.significand));
}

Extended Divide(Extended a, Extended b) {
  const Kind kindA = KindOf(a);
  const Kind kindB = KindOf(b);
  Extended result{};
  if (SpecialOperand(a, kindA, b, kindB, result)) return result;
  const bool negative = a.negative != b.negative;
  if (kindA == Kind::kInfinity) return kindB == Kind::kInfinity ? kDefaultNaN : Infinity(negative);
  if (kindB == Kind::kInfinity) return Zero(negative);
  if (kindB == Kind::kZero) return kindA == Kind::kZero ? kDefaultNaN : Infinity(negative);
  if (kindA == Kind::kZero) return Zero(negative);
  return DivideFinite(Unpack(a), Unpack(b));
}

Extended RoundToWhole(Extended value) { return RoundToWholeIn(value, Direction::kNearest); }

Extended RoundToWholeDown(Extended value) { return RoundToWholeIn(value, Direction::kDown); }

Ordering Compare(Extended a, Extended b) {
  const Kind kindA = KindOf(a);
  const Kind kindB = KindOf(b);
  if (Unordered(kindA) || Unordered(kindB)) return Ordering::kUnordered;
  // Signs first (a zero counts as neither), then the magnitudes.
  const int signA = SignOf(a, kindA);
  const int signB = SignOf(b, kindB);
  if (signA != signB) return signA < signB ? Ordering::kLess : Ordering::kGreater;
  if (signA == 0) return Ordering::kEqual;  // +0 and −0 alike
  const int magnitude = CompareMagnitudes(Unpack(a), Unpack(b));
  const int order = signA < 0 ? -magnitude : magnitude;
  if (order == 0) return Ordering::kEqual;
  return order < 0 ? Ordering::kLess : Ordering::kGreater;
}
