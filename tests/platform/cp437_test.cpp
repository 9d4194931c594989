// Code page 437 against Unicode: the glyph each byte is drawn as, and the
// byte a typed character becomes; and the colours of a cell attribute.
#include "platform/common/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <initializer_list>
#include <set>
#include <string>

#include "platform/linux/terminal_console.h"
#include "platform/linux/terminal_keys.h"

namespace {

std::string GlyphText(unsigned char c) {
  const Cp437Glyph& glyph = Cp437GlyphOf(c);
  return std::string(reinterpret_cast<const char*>(glyph.bytes), glyph.length);
}

// Decodes one UTF-8 character that fills the whole string; 0xFFFFFFFF if
// the string is anything else.
char32_t SingleCodePoint(const std::string& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return 0xFFFFFFFF;
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0xFFFFFFFF;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

TEST(Cp437Test, BytesAreDrawnAsTheirGlyphs) {
  struct GlyphCase {
    unsigned char byte;
    const char* utf8;
  };
  const GlyphCase cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x08, "\u25D8"}, {0x09, "\u25CB"},
      {0x0A, "\u25D9"}, {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x20, " "},
      {'A', "A"},       {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"},
      {0xB0, "\u2591"}, {0xC4, "\u2500"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"},
      {0xFD, "\u00B2"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(GlyphText(c.byte), c.utf8) << "byte 0x" << std::hex << int(c.byte);
  }
}

// Each glyph is one character one column wide, so a row of n cells takes n
// columns; only 0x00 and the space share a glyph.
TEST(Cp437Test, EveryGlyphIsOneNarrowCharacter) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    const std::string text = GlyphText(static_cast<unsigned char>(c));
    const char32_t codePoint = SingleCodePoint(text);
    ASSERT_EQ(codePoint, Cp437CodePoint(static_cast<unsigned char>(c))) << "byte " << c;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(codePoint)), 1) << "byte " << c;
    if (c != 0) {
      EXPECT_TRUE(seen.insert(codePoint).second) << "byte " << c << " repeats a glyph";
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437Test, TypedCharactersBecomeTheirBytes) {
  for (int c = 0x20; c < 0x7F; ++c) EXPECT_EQ(Cp437FromCodePoint(static_cast<char32_t>(c)), c);
  for (int c = 0x80; c < 256; ++c) {
    EXPECT_EQ(Cp437FromCodePoint(Cp437CodePoint(static_cast<unsigned char>(c))), c);
  }
  // Characters the code page lacks, and the control pictures, which are
  // glyphs only.
  for (char32_t none : {U'\u20AC', U'\u263A', U'\u2302', U'\U0001F600', U'\0', U'\t', U'\x7F'}) {
    EXPECT_EQ(Cp437FromCodePoint(none), -1) << "U+" << std::hex << unsigned(none);
  }
}

// What is drawn as a glyph comes back as that byte when typed.
TEST(Cp437Test, TypingAGlyphGivesItsByte) {
  for (int c = 0x80; c < 256; ++c) {
    const std::string text = GlyphText(static_cast<unsigned char>(c));
    const KeyDecoding decoding = DecodeTerminalKey(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), false, 0x7F);
    EXPECT_EQ(decoding.consumed, text.size());
    EXPECT_EQ(decoding.key.character, c);
  }
}

TEST(AttributeTest, ConsoleColoursBecomeSgrColours) {
  struct AttributeCase {
    WORD attributes;
    const char* sgr;
  };
  const AttributeCase cases[] = {
      // Grey on black, the console's default look, is the terminal's own:
      // the reset alone. A bright foreground or any other background keeps
      // explicit colours.
      {0x07, "0"},
      {0x4007, "0"},  // bits above the colours do not reach the terminal
      {0x0F, "0;97;40"},
      {0x87, "0;37;100"},
      {0x17, "0;37;44"},
      {0x00, "0;30;40"},
      {0x01, "0;34;40"},  // blue is SGR 4
      {0x04, "0;31;40"},  // red is SGR 1
      {0x02, "0;32;40"},
      {0x03, "0;36;40"},
      {0x05, "0;35;40"},
      {0x06, "0;33;40"},
      {0x0E, "0;93;40"},  // intensity: 90-97
      {0x1F, "0;97;44"},
      {0x70, "0;30;47"},
      {0xF0, "0;30;107"},
      {0x9C, "0;91;104"},
      {0xC7, "0;37;101"},
      {0x4017, "0;37;44"},
      // Bright black background: the first of the three-digit parameters.
      {0x80, "0;30;100"},
  };
  for (const AttributeCase& c : cases) {
    char text[16];
    const int n = FormatAttribute(c.attributes, text);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(n)), c.sgr)
        << "attribute 0x" << std::hex << c.attributes;
  }
}

}  // namespace
