// The x87 control word under which all of the program's arithmetic runs.
#pragma once

#include <cstdint>

// 1 where the processor has an x87 (32- and 64-bit x86), else 0.
#if defined(__i386__) || defined(__x86_64__)
#define SIEVEBENCH_HAS_X87 1
#else
#define SIEVEBENCH_HAS_X87 0
#endif

// 64-bit significand, round to nearest (ties to even), all six exceptions
// masked; bit 12 (infinity control) set, which the processor ignores.
constexpr std::uint16_t kStandardControlWord = 0x133F;
// The same with rounding control 1: toward minus infinity.
constexpr std::uint16_t kRoundDownControlWord = 0x173F;

// Loads word into the x87; without an x87 it is only kept for
// StoredControlWord.
void LoadControlWord(std::uint16_t word);
// The word in force. Reserved bit 6, which the processor always stores as 1,
// is reported clear, so that the result compares equal to the word loaded.
std::uint16_t StoredControlWord();
