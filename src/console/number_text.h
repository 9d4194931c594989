// Number text: an 80-bit value as text with a sign position in front and one
// blank behind, e.g. " 50000 ", "-86391500 ", " .5 ", " 1E+15 ".
#pragma once

#include <cstddef>
#include <cstdint>

#include "numeric/extended.h"

// The longest text with P significant digits: sign, P digits, ".", "E",
// exponent sign, four exponent digits and the closing blank
// = 1 + P + 1 + 1 + 1 + 4 + 1 = P + 9.
constexpr std::size_t NumberTextMax(int significantDigits) {
  return static_cast<std::size_t>(significantDigits) + 9;
}
// PrintNumber's 15 digits: 24 bytes.
constexpr std::size_t kNumberTextMax = NumberTextMax(15);
// Any digit count FormatNumber takes (17 at most): 26 bytes.
constexpr std::size_t kNumberTextMaxAnyDigits = NumberTextMax(17);

// Writes the text of value with significantDigits (1 to 17) digits into text,
// which holds at least NumberTextMax(significantDigits) bytes; returns its
// length (no terminating byte is written). Every step rounds as the x87 does
// under the standard control word, whatever the processor.
std::size_t FormatNumber(Extended value, int significantDigits, char* text);

// FormatNumber with 15 digits, written at the cursor with WriteText.
void PrintNumber(Extended value);

// The powers of ten that scaling is built from, read-only: 10^0 to 10^7 as
// integers; 10^(8 * 2^i) for i = 0 to 9 (10^8 to 10^4096), each the nearest
// 80-bit value (10^8 and 10^16 are exact); and 10^18, exact. Declared here so
// that their bit patterns can be checked.
extern const std::int32_t kSmallPowersOfTen[8];
extern const Extended kLargePowersOfTen[10];
extern const Extended kTenTo18;
