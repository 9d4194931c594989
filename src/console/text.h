// Text value: a counted string of single-byte characters in the console's
// code page. Its length, not a terminating byte, says how many characters
// it holds; it may be empty (bytes may then be null).
#pragma once

#include <cstdint>

struct Text {
  char* bytes;          // owned by whoever made the text; null when empty
  std::int32_t length;  // 0 or more
};

// Gives a text's memory back to the heap. A text made by ReadLine is held in
// one heap block; an empty text holds none. Returning the block can fail:
// that is fatal (exit 255 at once).
void ReleaseText(Text& text);
