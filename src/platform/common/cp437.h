// Code page 437, the console's character set, against Unicode: the glyph
// each byte is drawn as, and the byte a typed Unicode character becomes.
#pragma once

#include <cstdint>

// A glyph as UTF-8: at most 3 bytes, since every glyph lies below U+10000.
struct Cp437Glyph {
  unsigned char length;    // 1 to 3
  unsigned char bytes[3];  // the first `length` are the encoding
};

// The glyph byte c is drawn as. Every byte has one, one column wide: 0x00 is
// a blank, the control codes 0x01-0x1F and 0x7F have pictures of their own.
const Cp437Glyph& Cp437GlyphOf(unsigned char c);

// The code point byte c is drawn as.
char32_t Cp437CodePoint(unsigned char c);

// The byte 0x20-0xFF of a typed character, or -1 when code page 437 has no
// character for it. Below 0x80 a character is itself; the pictures of the
// control codes are glyphs only and give -1, so a typed smiley never turns
// into Ctrl+A.
int Cp437FromCodePoint(char32_t codePoint);
