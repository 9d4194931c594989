// The terminal key decoder: what each family of byte strings gives, that
// the answer never depends on how the bytes were split across reads, and
// that a byte string is always decided once no more bytes are coming.
#include "platform/linux/terminal_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kEnhanced = ENHANCED_KEY;

struct Key {
  unsigned char character;
  WORD scanCode;
  DWORD state;
  bool operator==(const Key&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Key& key) {
  return out << "{char " << int(key.character) << ", scan 0x" << std::hex << key.scanCode
             << ", state 0x" << key.state << std::dec << "}";
}

// Decodes bytes as the reader does: each chunk is appended to a queue of
// exactly the bytes held (heap-allocated to size, so that a read past the
// end trips the address sanitizer), keys are taken while they are decided,
// and after the last chunk the rest is decided as no more is coming.
std::vector<Key> DecodeChunks(const std::vector<std::string>& chunks, unsigned char erase) {
  std::vector<Key> keys;
  std::string queue;
  auto take = [&](bool complete) {
    while (!queue.empty()) {
      const std::vector<unsigned char> held(queue.begin(), queue.end());
      const KeyDecoding decoding = DecodeTerminalKey(held.data(), held.size(), complete, erase);
      if (decoding.consumed == 0) {
        EXPECT_FALSE(complete) << "undecided although no more bytes are coming";
        return;
      }
      EXPECT_LE(decoding.consumed, held.size());
      if (decoding.hasKey) {
        keys.push_back(
            {decoding.key.character, decoding.key.scanCode, decoding.key.controlKeyState});
      }
      queue.erase(0, decoding.consumed);
    }
  };
  for (const std::string& chunk : chunks) {
    queue += chunk;
    take(false);
  }
  take(true);
  return keys;
}

std::vector<Key> Decode(const std::string& bytes, unsigned char erase = 0x7F) {
  return DecodeChunks({bytes}, erase);
}

struct DecoderCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
  unsigned char erase = 0x7F;
};

std::ostream& operator<<(std::ostream& out, const DecoderCase& c) { return out << c.name; }

const std::vector<DecoderCase> kCases = {
    // Printable characters: the US key that types them, Shift for the upper.
    {"lower letter", "a", {{'a', 0x1E, 0}}},
    {"capital", "Q", {{'Q', 0x10, kShift}}},
    {"digit and its shifted symbol", "1!", {{'1', 0x02, 0}, {'!', 0x02, kShift}}},
    {"space", " ", {{' ', 0x39, 0}}},
    {"symbols", "/?~`", {{'/', 0x35, 0}, {'?', 0x35, kShift}, {'~', 0x29, kShift}, {'`', 0x29, 0}}},
    {"quotes and bar",
     "'\"\\|",
     {{'\'', 0x28, 0}, {'"', 0x28, kShift}, {'\\', 0x2B, 0}, {'|', 0x2B, kShift}}},
    {"brackets", "[{", {{'[', 0x1A, 0}, {'{', 0x1A, kShift}}},
    // Control bytes.
    {"enter", "\r", {{13, 0x1C, 0}}},
    {"tab", "\t", {{9, 0x0F, 0}}},
    {"ctrl+c", "\x03", {{3, 0x2E, kCtrl}}},
    {"ctrl+a and ctrl+z", "\x01\x1a", {{1, 0x1E, kCtrl}, {0x1A, 0x2C, kCtrl}}},
    // A line feed is Enter: tmux's keypad Enter in numeric mode, or Ctrl+J.
    {"line feed is enter", "\n", {{13, 0x1C, 0}}},
    {"alt+line feed is alt+enter", "\x1b\n", {{13, 0x1C, kAlt}}},
    {"ctrl+space", std::string(1, '\0'), {{0, 0x39, kCtrl}}},
    {"ctrl+backslash", "\x1c", {{0x1C, 0x2B, kCtrl}}},
    {"ctrl+underscore", "\x1f", {{0x1F, 0x0C, kCtrl | kShift}}},
    // Backspace by VERASE; the other byte is Ctrl+H or Ctrl+Backspace.
    {"backspace sends DEL", "\x7f", {{8, 0x0E, 0}}},
    {"ctrl+h where backspace sends DEL", "\x08", {{8, 0x23, kCtrl}}},
    {"backspace sends BS", "\x08", {{8, 0x0E, 0}}, 0x08},
    {"ctrl+backspace where backspace sends BS", "\x7f", {{0x7F, 0x0E, kCtrl}}, 0x08},
    {"erase disabled counts as DEL", "\x7f", {{8, 0x0E, 0}}, 0x00},
    // Esc and Alt.
    {"lone esc", "\x1b", {{27, 0x01, 0}}},
    {"two escs", "\x1b\x1b", {{27, 0x01, 0}, {27, 0x01, 0}}},
    {"alt+letter", "\x1bx", {{'x', 0x2D, kAlt}}},
    {"alt+capital", "\x1bX", {{'X', 0x2D, kAlt | kShift}}},
    {"alt+backspace", "\x1b\x7f", {{8, 0x0E, kAlt}}},
    {"alt+enter", "\x1b\r", {{13, 0x1C, kAlt}}},
    {"alt+ctrl+a", "\x1b\x01", {{1, 0x1E, kAlt | kCtrl}}},
    {"alt+[ with nothing after", "\x1b[", {{'[', 0x1A, kAlt}}},
    {"alt+O with nothing after", "\x1bO", {{'O', 0x18, kAlt | kShift}}},
    // Cursor and editing keys.
    {"arrows",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {{0, 0x48, kEnhanced}, {0, 0x50, kEnhanced}, {0, 0x4D, kEnhanced}, {0, 0x4B, kEnhanced}}},
    {"application arrows", "\x1bOA\x1bOD", {{0, 0x48, kEnhanced}, {0, 0x4B, kEnhanced}}},
    {"home and end by letter",
     "\x1b[H\x1b[F\x1bOH\x1bOF",
     {{0, 0x47, kEnhanced}, {0, 0x4F, kEnhanced}, {0, 0x47, kEnhanced}, {0, 0x4F, kEnhanced}}},
    {"home and end by number",
     "\x1b[1~\x1b[7~\x1b[4~\x1b[8~",
     {{0, 0x47, kEnhanced}, {0, 0x47, kEnhanced}, {0, 0x4F, kEnhanced}, {0, 0x4F, kEnhanced}}},
    {"insert delete pgup pgdn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {{0, 0x52, kEnhanced}, {0, 0x53, kEnhanced}, {0, 0x49, kEnhanced}, {0, 0x51, kEnhanced}}},
    {"keypad 5", "\x1b[E", {{0, 0x4C, 0}}},
    {"shift+tab", "\x1b[Z", {{9, 0x0F, kShift}}},
    // Function keys.
    {"f1-f4 by ss3",
     "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {{0, 0x3B, 0}, {0, 0x3C, 0}, {0, 0x3D, 0}, {0, 0x3E, 0}}},
    {"f1-f4 by number",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
     {{0, 0x3B, 0}, {0, 0x3C, 0}, {0, 0x3D, 0}, {0, 0x3E, 0}}},
    {"f5-f8",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~",
     {{0, 0x3F, 0}, {0, 0x40, 0}, {0, 0x41, 0}, {0, 0x42, 0}}},
    {"f9-f12",
     "\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {{0, 0x43, 0}, {0, 0x44, 0}, {0, 0x57, 0}, {0, 0x58, 0}}},
    // Modifiers: 1 + (Shift 1 | Alt 2 | Ctrl 4); Meta (8) has no flag.
    {"ctrl+up", "\x1b[1;5A", {{0, 0x48, kEnhanced | kCtrl}}},
    {"shift+f1", "\x1b[1;2P", {{0, 0x3B, kShift}}},
    {"alt+delete", "\x1b[3;3~", {{0, 0x53, kEnhanced | kAlt}}},
    {"ctrl+alt+shift+f5", "\x1b[15;8~", {{0, 0x3F, kCtrl | kAlt | kShift}}},
    {"meta only", "\x1b[1;9A", {{0, 0x48, kEnhanced}}},
    {"shift+alt+ctrl+meta, the largest",
     "\x1b[1;16A",
     {{0, 0x48, kEnhanced | kShift | kAlt | kCtrl}}},
    {"old ss3 modifier form", "\x1bO5P", {{0, 0x3B, kCtrl}}},
    {"empty first parameter", "\x1b[;5C", {{0, 0x4D, kEnhanced | kCtrl}}},
    // The keypad in application mode: SS3 with its characters, as with
    // Num Lock on; modifiers in either form. Only SS3 sends them.
    {"keypad digits",
     "\x1bOp\x1bOq\x1bOu\x1bOy",
     {{'0', 0x52, 0}, {'1', 0x4F, 0}, {'5', 0x4C, 0}, {'9', 0x49, 0}}},
    {"keypad operators",
     "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo",
     {{'*', 0x37, 0},
      {'+', 0x4E, 0},
      {',', 0x53, 0},
      {'-', 0x4A, 0},
      {'.', 0x53, 0},
      {'/', 0x35, kEnhanced}}},
    {"keypad enter", "\x1bOM", {{13, 0x1C, kEnhanced}}},
    {"keypad with modifiers",
     "\x1bO5q\x1bO1;2M",
     {{'1', 0x4F, kCtrl}, {13, 0x1C, kEnhanced | kShift}}},
    {"keypad letters are no csi keys", "\x1b[p\x1b[M", {}},
    {"keypad digits take no number", "\x1bO2;5~", {}},
    // UTF-8 into code page 437.
    {"e acute", "\xc3\xa9", {{0x82, 0, 0}}},
    {"light shade", "\xe2\x96\x91", {{0xB0, 0, 0}}},
    {"no-break space", "\xc2\xa0", {{0xFF, 0, 0}}},
    // Two bytes above U+03FF (the lead's fifth bit set): Cyrillic, which
    // code page 437 lacks, never the ASCII of its low bits ('?', 'Q').
    {"cyrillic pe and yo have no byte", "\xd0\xbf\xd1\x91", {{0, 0, 0}, {0, 0, 0}}},
    {"euro sign has no byte", "\xe2\x82\xac", {{0, 0, 0}}},
    {"emoji has no byte", "\xf0\x9f\x98\x80", {{0, 0, 0}}},
    {"smiley is a glyph, never ctrl+a", "\xe2\x98\xba", {{0, 0, 0}}},
    {"alt+e acute", "\x1b\xc3\xa9", {{0x82, 0, kAlt}}},
    // Swallowed: unknown sequences whole, broken UTF-8 byte by byte.
    {"bracketed paste marks", "\x1b[200~x\x1b[201~", {{'x', 0x2D, 0}}},
    {"device attributes reply", "\x1b[?1;2c", {}},
    {"stray cursor report", "\x1b[12;1R", {}},
    {"focus in and out", "\x1b[I\x1b[O", {}},
    {"sgr mouse report", "\x1b[<0;10;5M", {}},
    {"unknown tilde number", "\x1b[99~a", {{'a', 0x1E, 0}}},
    {"modifier 0", "\x1b[1;0A", {}},
    {"modifier beyond the largest", "\x1b[1;17A", {}},
    {"letter with a number other than 1", "\x1b[5A", {}},
    {"ss3 shift+tab does not exist", "\x1bOZ", {}},
    {"sequence broken by a control byte", "\x1b[1\r", {{13, 0x1C, 0}}},
    {"sequence broken by esc", "\x1b[1\x1b[A", {{0, 0x48, kEnhanced}}},
    {"sequence broken off at the end", "\x1b[1;5", {}},
    {"byte that leads nothing",
     "\xff"
     "a",
     {{'a', 0x1E, 0}}},
    {"continuation byte alone", "\x80", {}},
    {"overlong form", "\xc0\xaf", {}},
    {"overlong three-byte form", "\xe0\x81\x81", {}},
    {"surrogate", "\xed\xa0\x80", {}},
    {"character broken by ascii", "\xc3(", {{'(', 0x0A, kShift}}},
    {"character broken off at the end", "\xe2\x82", {}},
    // A mixed stream.
    {"mixed",
     "ab\x1b[Ac\r",
     {{'a', 0x1E, 0}, {'b', 0x30, 0}, {0, 0x48, kEnhanced}, {'c', 0x2E, 0}, {13, 0x1C, 0}}},
};

class DecoderTableTest : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(DecoderTableTest, GivesTheKeys) {
  const DecoderCase& c = GetParam();
  EXPECT_EQ(Decode(c.bytes, c.erase), c.keys);
}

// Every way of cutting the bytes in two, and one byte per read, gives the
// keys of the whole string.
TEST_P(DecoderTableTest, AnySplitGivesTheSameKeys) {
  const DecoderCase& c = GetParam();
  for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
    EXPECT_EQ(DecodeChunks({c.bytes.substr(0, cut), c.bytes.substr(cut)}, c.erase), c.keys)
        << "cut after " << cut << " bytes";
  }
  std::vector<std::string> single;
  for (char b : c.bytes) single.emplace_back(1, b);
  EXPECT_EQ(DecodeChunks(single, c.erase), c.keys) << "one byte per read";
}

INSTANTIATE_TEST_SUITE_P(Families, DecoderTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             const char ch = *p;
                             name += (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                             (ch >= '0' && ch <= '9')
                                         ? ch
                                         : '_';
                           }
                           return name;
                         });

TEST(DecoderTest, WaitsForTheRestOfAKeyUntilToldNothingMoreComes) {
  const std::vector<std::string> prefixes = {"\x1b",     "\x1b[",        "\x1b[1;5", "\x1bO",
                                             "\xe2\x96", "\xf0\x9f\x98", "\x1b\xc3"};
  for (const std::string& prefix : prefixes) {
    const std::vector<unsigned char> bytes(prefix.begin(), prefix.end());
    EXPECT_EQ(DecodeTerminalKey(bytes.data(), bytes.size(), false, 0x7F).consumed, 0u)
        << "prefix of " << prefix.size() << " bytes";
    EXPECT_GT(DecodeTerminalKey(bytes.data(), bytes.size(), true, 0x7F).consumed, 0u);
  }
}

// A sequence with no final byte in sight is cut off at the bound, however
// the bytes arrive: the caller's queue never has to hold more.
TEST(DecoderTest, OverlongSequenceIsSwallowedAtTheBound) {
  const std::string bytes = "\x1b[" + std::string(70, '1') + "A";
  std::vector<Key> keys(8, Key{'1', 0x02, 0});  // the 8 digits past the bound
  keys.push_back({'A', 0x1E, kShift});
  EXPECT_EQ(Decode(bytes), keys);
  std::vector<std::string> single;
  for (char b : bytes) single.emplace_back(1, b);
  EXPECT_EQ(DecodeChunks(single, 0x7F), keys);
}

TEST(DecoderTest, NoBytesDecideNothing) {
  EXPECT_EQ(DecodeTerminalKey(nullptr, 0, true, 0x7F).consumed, 0u);
}

TEST(DecoderTest, KeysCarryTheirVirtualKeyCodes) {
  struct VirtualKeyCase {
    std::string bytes;
    WORD virtualKey;
  };
  const VirtualKeyCase cases[] = {
      {"a", 'A'},        {"7", '7'},       {";", 0xBA},       {"\x7f", 0x08},   {"\r", 0x0D},
      {"\x1b", 0x1B},    {"\x1b[A", 0x26}, {"\x1b[6~", 0x22}, {"\x1bOP", 0x70}, {"\x1b[24~", 0x7B},
      {"\x1b[2~", 0x2D}, {"\xc3\xa9", 0},  {"\x1bOp", 0x60},  {"\x1bOy", 0x69}, {"\x1bOj", 0x6A},
      {"\x1bOo", 0x6F},  {"\x1bOM", 0x0D}, {"\n", 0x0D},
  };
  for (const VirtualKeyCase& c : cases) {
    const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(DecodeTerminalKey(bytes.data(), bytes.size(), true, 0x7F).key.virtualKey,
              c.virtualKey)
        << "bytes of length " << c.bytes.size() << " starting 0x" << std::hex << int(bytes[0]);
  }
}

TEST(KeyRecordsTest, AKeyIsAPressThenARelease) {
  INPUT_RECORD records[2];
  MakeKeyRecords({'!', 0x02, '1', SHIFT_PRESSED}, records);
  for (int i = 0; i < 2; ++i) {
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    EXPECT_EQ(records[i].EventType, KEY_EVENT);
    EXPECT_EQ(key.bKeyDown, i == 0 ? TRUE : FALSE);
    EXPECT_EQ(key.wRepeatCount, 1);
    EXPECT_EQ(key.wVirtualKeyCode, '1');
    EXPECT_EQ(key.wVirtualScanCode, 0x02);
    EXPECT_EQ(key.uChar.AsciiChar, '!');
    // The union's other byte is cleared: read as bytes, since which end of
    // UnicodeChar holds AsciiChar depends on the processor's byte order.
    unsigned char charBytes[sizeof key.uChar];
    std::memcpy(charBytes, &key.uChar, sizeof charBytes);
    EXPECT_EQ(charBytes[1], 0);
    EXPECT_EQ(key.dwControlKeyState, SHIFT_PRESSED);
  }
}

TEST(CursorReportTest, FindsTheFirstCompleteReport) {
  struct ReportCase {
    std::string bytes;
    bool found;
    std::size_t offset;
    std::size_t length;
    int row;
    int column;
  };
  const ReportCase cases[] = {
      {"\x1b[12;40R", true, 0, 8, 12, 40},
      {"ab\x1b[3;1Rcd", true, 2, 6, 3, 1},
      {"\x1b[A\x1b[5;6R", true, 3, 6, 5, 6},
      {"\x1b\x1b[7;8R", true, 1, 6, 7, 8},
      {"\x1b[24;80R\x1b[1;1R", true, 0, 8, 24, 80},
      {"\x1b[12;", false, 0, 0, 0, 0},
      {"\x1b[12;40", false, 0, 0, 0, 0},
      {"\x1b[;5R", false, 0, 0, 0, 0},
      {"\x1b[5;R", false, 0, 0, 0, 0},
      {"\x1b[1;2;3R", false, 0, 0, 0, 0},
      {"\x1b[5R", false, 0, 0, 0, 0},
      {"\x1b[0;5R", false, 0, 0, 0, 0},
      {"\x1b[3;00R\x1b[3;4R", true, 7, 6, 3, 4},
      {"12;40R", false, 0, 0, 0, 0},
  };
  for (const ReportCase& c : cases) {
    const std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    CursorReport report{};
    ASSERT_EQ(FindCursorReport(bytes.data(), bytes.size(), &report), c.found)
        << "bytes " << c.bytes.substr(1);
    if (!c.found) continue;
    EXPECT_EQ(report.offset, c.offset);
    EXPECT_EQ(report.length, c.length);
    EXPECT_EQ(report.row, c.row);
    EXPECT_EQ(report.column, c.column);
  }
}

}  // namespace
