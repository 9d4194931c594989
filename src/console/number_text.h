// Number text: an 80-bit value as text with a sign position in front and one
// blank behind, e.g. " 50000 ", "-86391500 ", " .5 ", " 1E+15 ".
#pragma once

#include <cstddef>

// The longest text: sign, 15 digits, ".", "E", exponent sign, four exponent
// digits and the closing blank = 1 + 15 + 1 + 1 + 1 + 4 + 1 = 24.
constexpr std::size_t kNumberTextMax = 24;

// Writes the text of value with significantDigits (1 to 17) digits into text,
// which holds at least 32 bytes; returns its length. Runs under the standard
// control word.
std::size_t FormatNumber(long double value, int significantDigits, char* text);

// FormatNumber with 15 digits, written at the cursor with WriteText.
void PrintNumber(long double value);
