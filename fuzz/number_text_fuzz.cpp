// FormatNumber on arbitrary 80-bit bit patterns and digit counts 1 to 17.
//
// Input: bytes 0-9 are the value in the x87 layout (significand with its
// explicit leading bit, little-endian, then sign and exponent); byte 10 picks
// the digit count, 1 + byte % 17. Missing bytes count as zero.
//
// Every text must: have 3 to P + 9 characters (24 for P = 15); use only
// space, "-", "0"-"9", ".", "E", "+"; begin with the sign position and end in
// the one blank; stay inside a buffer of P + 9 bytes and write nothing behind
// its length. Zeros, denormals and NaNs read " 0 "; infinities read P nines at
// E = 999. For a finite normal value, the text read back by strtold (an
// independent, correctly rounding parser, into the x87's long double of this
// x86 build) lies within one unit of the value's P-th significant digit.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "clock/fpu.h"
#include "console/number_text.h"
#include "numeric/extended.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the read-back check needs the x87 80-bit format");

namespace {

constexpr unsigned char kUntouched = 0xA5;

[[noreturn]] void Fail(const char* what, const unsigned char* bits, int digits, const char* text,
                       std::size_t length) {
  std::fprintf(stderr, "FormatNumber: %s\n  bits (exponent word first): %02x%02x ", what, bits[9],
               bits[8]);
  for (int i = 7; i >= 0; --i) std::fprintf(stderr, "%02x", bits[i]);
  std::fprintf(stderr, "\n  digits %d, length %zu, text \"%.*s\"\n", digits, length,
               static_cast<int>(std::min(length, NumberTextMax(digits))), text);
  std::abort();
}

// floor(log10 v) for a finite v > 0, checked against powers of ten so that
// the rounding of log10l cannot put it one off.
int DecimalExponent(long double v) {
  int e = static_cast<int>(std::floor(std::log10(v)));
  if (std::pow(10.0L, e) > v) --e;
  if (std::pow(10.0L, e + 1) <= v) ++e;
  return e;
}

// The text for an infinity: P nines at point position 999.
std::string InfinityText(bool negative, int digits) {
  std::string text(1, negative ? '-' : ' ');
  text += '9';
  if (digits > 1) text += '.' + std::string(static_cast<std::size_t>(digits - 1), '9');
  return text + "E+998 ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char bits[11] = {};
  std::memcpy(bits, data, size < sizeof bits ? size : sizeof bits);
  const int digits = 1 + bits[10] % 17;

  const std::uint16_t signExponent = static_cast<std::uint16_t>(bits[9] << 8 | bits[8]);
  const std::uint16_t exponentField = signExponent & 0x7FFF;
  const bool negative = (bits[9] & 0x80) != 0;
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = significand << 8 | bits[i];
  const bool explicitBit = (significand >> 63) != 0;
  // The same 80 bits as the processor's value, for the read-back check.
  long double value;
  static_assert(sizeof value >= 10);
  std::memset(&value, 0, sizeof value);
  std::memcpy(&value, bits, 10);

  // Exactly the bytes that the longest text of this digit count needs, on
  // the heap, so that a write past them is caught.
  const std::size_t capacity = NumberTextMax(digits);
  auto* text = static_cast<char*>(std::malloc(capacity));
  std::memset(text, kUntouched, capacity);
  LoadControlWord(kStandardControlWord);
  const std::size_t length = FormatNumber(ValueOf({significand, signExponent}), digits, text);

  if (length < 3 || length > capacity) {
    Fail("length outside 3 to P + 9", bits, digits, text, length);
  }
  for (std::size_t i = length; i < capacity; ++i) {
    if (static_cast<unsigned char>(text[i]) != kUntouched) {
      Fail("wrote behind the text", bits, digits, text, length);
    }
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (std::strchr(" -0123456789.E+", text[i]) == nullptr || text[i] == '\0') {
      Fail("character outside the set", bits, digits, text, length);
    }
    const bool inside = i > 0 && i + 1 < length;
    if (inside && text[i] == ' ') Fail("blank inside the number", bits, digits, text, length);
    if (i > 0 && text[i] == '-' && text[i - 1] != 'E') {
      Fail("minus sign not in the sign position", bits, digits, text, length);
    }
  }
  if (text[0] != ' ' && text[0] != '-') Fail("no sign position", bits, digits, text, length);
  if (text[length - 1] != ' ') Fail("no closing blank", bits, digits, text, length);

  const std::string shown(text, length);
  const bool zeroLike =
      exponentField == 0 || (exponentField == 0x7FFF && (significand >> 48) != 0x8000);
  if (zeroLike) {
    if (shown != " 0 ") Fail("zero, denormal or NaN not \" 0 \"", bits, digits, text, length);
  } else if (exponentField == 0x7FFF) {
    if (shown != InfinityText(negative, digits)) Fail("infinity", bits, digits, text, length);
  } else if (explicitBit) {
    // A normal number: its sign, at most P significant digits, and the value
    // read back within one unit of the P-th digit.
    if ((text[0] == '-') != negative) Fail("sign", bits, digits, text, length);
    int significant = 0;
    bool leading = true;
    for (std::size_t i = 1; i < length && text[i] != 'E'; ++i) {
      if (text[i] < '0' || text[i] > '9') continue;
      if (text[i] != '0') leading = false;
      if (!leading) ++significant;
    }
    if (significant > digits) Fail("more than P digits", bits, digits, text, length);

    long double magnitude = std::fabs(value);
    long double unit = std::pow(10.0L, DecimalExponent(magnitude) - (digits - 1));
    long double parsed = std::fabs(std::strtold(shown.c_str(), nullptr));
    if (std::isinf(parsed)) {
      // Rounded up past the largest finite value (e.g. "1.2E+4932"): compare
      // a tenth of both; dividing by 10 costs half a unit in the 64th bit.
      const std::size_t e = shown.find("E+");
      if (e == std::string::npos) Fail("no exponent on a huge number", bits, digits, text, length);
      const int exponent = std::atoi(shown.c_str() + e + 2);
      const std::string tenth = shown.substr(0, e) + "E+" + std::to_string(exponent - 1);
      parsed = std::fabs(std::strtold(tenth.c_str(), nullptr));
      magnitude /= 10;
      unit /= 10;
    }
    if (!(std::fabs(parsed - magnitude) <= unit)) {
      Fail("read back more than one unit of the last digit away", bits, digits, text, length);
    }
  }
  // An unnormal (exponent in range, explicit bit clear) is no value the
  // processor computes with: only the form of its text is checked.
  std::free(text);
  return 0;
}
