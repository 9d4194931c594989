// The x87 control word under which all of the program's arithmetic runs.
#pragma once

#include <cstdint>

// 64-bit significand, round to nearest (ties to even), all six exceptions
// masked; bit 12 (infinity control) set, which the processor ignores.
constexpr std::uint16_t kStandardControlWord = 0x133F;
// The same with rounding control 1: toward minus infinity.
constexpr std::uint16_t kRoundDownControlWord = 0x173F;

void LoadControlWord(std::uint16_t word);
// The word in force. Reserved bit 6, which the processor always stores as 1,
// is reported clear, so that the result compares equal to the word loaded.
std::uint16_t StoredControlWord();
