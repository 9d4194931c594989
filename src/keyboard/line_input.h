// Line input: one typed line, echoed, with Backspace editing, ended by Enter.
#pragma once

#include <cstdint>

#include "console/text.h"

// Capacity of the line: characters beyond it are ignored.
constexpr std::int32_t kLineCapacity = 10000;

// Reads one line up to Enter and returns its characters (0 to 10,000, no line
// end) as a heap text; an empty text when the memory cannot be had.
Text ReadLine();
