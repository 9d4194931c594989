// Number text: an 80-bit extended value turned into at most P significant
// decimal digits and laid out as integer, point or exponent form.
//
// The conversion is in two halves: the value becomes a decimal record (sign,
// P + 1 digits, position of the decimal point), then the record becomes text.
// The digits come from one scaling of |x| by a power of ten into
// [10^17, 10^18), held as a 64-bit integer. Every step is one operation of
// numeric/extended.h, so it rounds as the x87 does under the standard control
// word: each multiplication and division to the nearest 80-bit value, each
// rounding to a whole number to the nearest, ties to even in both.
#include "console/number_text.h"

#include <cstdint>

#include "console/screen_writer.h"

// ---- Powers of ten -------------------------------------------------------

// Given by their fields so that each entry's bits are exactly the ones
// intended; the inexact entries are the nearest 80-bit values.
const std::int32_t kSmallPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
const Extended kLargePowersOfTen[10] = {
    ValueOf({0xBEBC200000000000, 0x4019}),  // 10^8, exact
    ValueOf({0x8E1BC9BF04000000, 0x4034}),  // 10^16, exact
    ValueOf({0x9DC5ADA82B70B59E, 0x4069}),  // 10^32
    ValueOf({0xC2781F49FFCFA6D5, 0x40D3}),  // 10^64
    ValueOf({0x93BA47C980E98CE0, 0x41A8}),  // 10^128
    ValueOf({0xAA7EEBFB9DF9DE8E, 0x4351}),  // 10^256
    ValueOf({0xE319A0AEA60E91C7, 0x46A3}),  // 10^512
    ValueOf({0xC976758681750C17, 0x4D48}),  // 10^1024
    ValueOf({0x9E8B3B5DC53D5DE5, 0x5A92}),  // 10^2048
    ValueOf({0xC46052028A20979B, 0x7525}),  // 10^4096
};
const Extended kTenTo18 = ValueOf({0xDE0B6B3A76400000, 0x403A});  // exact

namespace {

constexpr Extended kTenTo17 = ValueOf({0xB1A2BC2EC5000000, 0x4037});  // exact
constexpr Extended kTen = ValueOf({0xA000000000000000, 0x4002});
constexpr int kLargestStep = 4096;  // the exponent of the last large power
constexpr int kScaledDigits = 18;   // digits of the scaled integer N

// |x| x 10^n, the power built from the table: first one step of 10^4096 when
// |n| exceeds it, then 10^(|n| mod 8) times 10^(8 x 2^i) for each set bit i of
// |n| / 8, lowest bit first. |n| <= 4949 for any normal value, so after the
// step |n| / 8 < 2^10 and the table suffices.
Extended ScaleByPowerOfTen(Extended magnitude, int n) {
  if (n > kLargestStep) {
    magnitude *= kLargePowersOfTen[9];
    n -= kLargestStep;
  } else if (n < -kLargestStep) {
    magnitude /= kLargePowersOfTen[9];
    n += kLargestStep;
  }
  if (n == 0) return magnitude;
  const int count = n < 0 ? -n : n;
  Extended power = FromInt32(kSmallPowersOfTen[count % 8]);
  int bits = count / 8;
  for (int i = 0; bits != 0; ++i, bits >>= 1) {
    if (bits & 1) power *= kLargePowersOfTen[i];
  }
  return n > 0 ? magnitude * power : magnitude / power;
}

// ---- Value to decimal record ---------------------------------------------

// How the text takes an encoding: as zero (no sign), as an infinity (with
// its sign), or as a number whose digits are worked out.
enum class NumberClass : std::uint8_t { kZero, kInfinity, kNumber };

// Infinities are told by the top sixteen bits of the significand alone:
// 0x8000, the leading bit with bits 48 to 62 clear. So a signalling NaN
// whose payload lies wholly in bits 0 to 47 prints as an infinity of its
// sign too; quiet NaNs, the other signalling NaNs, pseudo-infinities and
// pseudo-NaNs print as zero.
constexpr std::uint64_t kPayloadAboveBit47 = ((1ULL << 14) - 1) << 48;  // bits 48 to 61

NumberClass ClassOf(Extended value) {
  switch (KindOf(value)) {
    case ExtendedKind::kZero:
    case ExtendedKind::kQuietNaN:
      return NumberClass::kZero;
    case ExtendedKind::kFinite:  // denormals and pseudo-denormals are dropped
      return value.exponent == 0 ? NumberClass::kZero : NumberClass::kNumber;
    case ExtendedKind::kInfinity:
      return NumberClass::kInfinity;
    case ExtendedKind::kSignalling:
      return (value.significand & kPayloadAboveBit47) == 0 ? NumberClass::kInfinity
                                                           : NumberClass::kZero;
    case ExtendedKind::kUnsupported:
      // Unnormals are converted, the arithmetic taking them as the x87
      // does; pseudo-infinities and pseudo-NaNs are dropped.
      return value.exponent == kTopExponent ? NumberClass::kZero : NumberClass::kNumber;
  }
  return NumberClass::kZero;
}

// The value as 0.d1 d2 ... dP x 10^pointPosition, and its sign: digits[0]
// to digits[P - 1] are d1 to dP as characters, digits[P] the extra digit
// that rounding looks at (P <= 17).
struct DecimalRecord {
  char digits[kScaledDigits];
  int pointPosition;  // E
  bool negative;
};

// All count + 1 digits, the extra one included.
void FillDigits(DecimalRecord& record, int count, char digit) {
  for (int i = 0; i <= count; ++i) record.digits[i] = digit;
}

// Steps of a normal number's digits; |x| has binary exponent e2.
void DigitsOfNormal(Extended magnitude, int e2, int count, DecimalRecord& record) {
  // Estimate of floor(log10 |x|): the high 16 bits of e2 x 19728, where
  // 19728 / 65536 is log10 2 rounded down. It is off by at most one either
  // way (too small for large e2, too large for some negative e2); the
  // normalisation below corrects it.
  const std::int32_t product = static_cast<std::int32_t>(e2) * 19728;
  int dexp = product >> 16;  // arithmetic shift: floor

  Extended scaled = RoundToWhole(ScaleByPowerOfTen(magnitude, (kScaledDigits - 1) - dexp));
  if (scaled >= kTenTo18) {
    scaled /= kTen;
    ++dexp;
  }
  if (scaled < kTenTo17) {
    scaled *= kTen;
    --dexp;
  }
  // 10^17 <= scaled < 10^18 now, so N has 18 digits and dexp is the decimal
  // exponent of the first. Rounded to nearest, as fistp; a value out of
  // range (only an unsupported encoding gets here) gives -2^63.
  auto n = static_cast<std::uint64_t>(ToInt64(scaled));

  // Digits count + 2 to 18 are never looked at.
  for (int i = count + 1; i < kScaledDigits; ++i) n /= 10;
  for (int i = count; i >= 0; --i) {
    record.digits[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }

  // Round on digit count + 1 alone, ties to even on that digit.
  const char next = record.digits[count];
  const bool lastOdd = ((record.digits[count - 1] - '0') & 1) != 0;
  if (next > '5' || (next == '5' && lastOdd)) {
    int i = count - 1;
    while (i >= 0 && record.digits[i] == '9') record.digits[i--] = '0';
    if (i >= 0) {
      ++record.digits[i];
    } else {  // all nines: 1 followed by zeros, one place further left
      record.digits[0] = '1';
      ++dexp;
    }
  }
  record.pointPosition = dexp + 1;
}

DecimalRecord DecimalOf(Extended value, int count) {
  DecimalRecord record;
  switch (ClassOf(value)) {
    case NumberClass::kZero:  // all digits zero, no sign
      record.negative = false;
      FillDigits(record, count, '0');
      record.pointPosition = 1;
      break;
    case NumberClass::kInfinity:  // all nines at E = 999: 9.99...E+998
      record.negative = value.negative;
      FillDigits(record, count, '9');
      record.pointPosition = 999;
      break;
    case NumberClass::kNumber:
      record.negative = value.negative;
      DigitsOfNormal(Extended{value.significand, value.exponent, false},
                     value.exponent - kExponentBias, count, record);
      break;
  }
  return record;
}

// ---- Decimal record to text ----------------------------------------------

char* PutDigits(char* out, const char* from, int count) {
  for (int i = 0; i < count; ++i) *out++ = from[i];
  return out;
}

char* PutZeros(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = '0';
  return out;
}

// The exponent in decimal without leading zeros; 0 <= exponent <= 9999.
char* PutExponent(char* out, int exponent) {
  char reversed[4];
  int length = 0;
  do {
    reversed[length++] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  } while (exponent != 0 && length < 4);
  while (length > 0) *out++ = reversed[--length];
  return out;
}

std::size_t LayOut(const DecimalRecord& record, int count, char* text) {
  const char* d = record.digits;  // d[0] is d1
  const int e = record.pointPosition;
  int k = count;
  while (k > 0 && d[k - 1] == '0') --k;

  char* out = text;
  *out++ = record.negative ? '-' : ' ';
  if (k == 0) {
    *out++ = '0';
  } else if (k <= e && e <= count) {  // integer form
    out = PutDigits(out, d, k);
    out = PutZeros(out, e - k);
  } else if (e < k && k - e <= count) {  // point form, no zero before the point
    if (e >= 1) {
      out = PutDigits(out, d, e);
      *out++ = '.';
      out = PutDigits(out, d + e, k - e);
    } else {
      *out++ = '.';
      out = PutZeros(out, -e);
      out = PutDigits(out, d, k);
    }
  } else {  // exponent form: e > count, or more than count places behind the point
    *out++ = d[0];
    if (k > 1) {
      *out++ = '.';
      out = PutDigits(out, d + 1, k - 1);
    }
    *out++ = 'E';
    if (e > count) {
      *out++ = '+';
      out = PutExponent(out, e - 1);
    } else {
      *out++ = '-';
      out = PutExponent(out, 1 - e);
    }
  }
  *out++ = ' ';
  return static_cast<std::size_t>(out - text);
}

}  // namespace

// ---- Entry points --------------------------------------------------------

std::size_t FormatNumber(Extended value, int significantDigits, char* text) {
  return LayOut(DecimalOf(value, significantDigits), significantDigits, text);
}

void PrintNumber(Extended value) {
  char text[kNumberTextMax];
  const std::size_t length = FormatNumber(value, 15, text);
  WriteText(text, static_cast<std::int32_t>(length));
}
