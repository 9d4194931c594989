// Number text: an 80-bit value as text with a sign position in front and one
// blank behind, e.g. " 50000 ", "-86391500 ", " .5 ", " 1E+15 ".
#pragma once

#include <cstddef>
#include <cstdint>

// The longest text: sign, 15 digits, ".", "E", exponent sign, four exponent
// digits and the closing blank = 1 + 15 + 1 + 1 + 1 + 4 + 1 = 24.
constexpr std::size_t kNumberTextMax = 24;

// Writes the text of value with significantDigits (1 to 17) digits into text,
// which holds at least 32 bytes; returns its length (no terminating byte is
// written). With 17 digits the longest text is 1 + 17 + 1 + 1 + 1 + 4 + 1 = 26.
// Runs under the standard control word.
std::size_t FormatNumber(long double value, int significantDigits, char* text);

// FormatNumber with 15 digits, written at the cursor with WriteText.
void PrintNumber(long double value);

// The powers of ten that scaling is built from, read-only: 10^0 to 10^7 as
// integers; 10^(8 * 2^i) for i = 0 to 9 (10^8 to 10^4096), each the nearest
// 80-bit value (10^8 and 10^16 are exact); and 10^18, exact. Declared here so
// that their bit patterns can be checked.
extern const std::int32_t kSmallPowersOfTen[8];
extern const long double kLargePowersOfTen[10];
extern const long double kTenTo18;
