// Number text of many encodings of every class, the same bytes on every
// build: each class's texts are reduced to a digest, and the digests were
// recorded from the x87's own arithmetic (an x86 build whose long double is
// the x87 format, under the standard control word). A build on any other
// processor, or with another compiler, that prints one byte differently for
// any of these values fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "clock/fpu.h"
#include "console/number_text.h"
#include "support/text_digest.h"

namespace {

long double ValueOfFields(std::uint64_t significand, std::uint16_t signExponent) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

constexpr std::uint64_t kLeadingBit = 0x8000000000000000;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint16_t kBias = 16383;

// Fields of one value of a class, drawn from random bits.
struct Fields {
  std::uint64_t significand;
  std::uint16_t exponent;  // 0 to 0x7FFF
};
using DrawFields = Fields (*)(TestRandom& random);

// A whole number of 1 to 64 bits, exact: integer form up to 15 digits,
// exponent form beyond, and the ties of the last printed digit among them.
Fields WholeNumber(TestRandom& random) {
  const int bits = 1 + static_cast<int>(random.Below(64));
  const std::uint64_t n = (random.Next() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
  return {n << (64 - bits), static_cast<std::uint16_t>(kBias + bits - 1)};
}

const struct Class {
  const char* name;
  int count;
  DrawFields draw;
  const char* digest;  // of the texts with 15 digits, then with 1 to 17 in turn
} kClasses[] = {
    {"zeros and denormals", 1000,
     [](TestRandom& r) -> Fields {
       return {(r.Next() & ~kLeadingBit) >> r.Below(64), 0};
     },
     "0x93684785D7497A25"},
    {"pseudo-denormals", 1000,
     [](TestRandom& r) -> Fields {
       return {r.Next() | kLeadingBit, 0};
     },
     "0x93684785D7497A25"},
    {"unnormals", 2000,
     [](TestRandom& r) -> Fields {
       return {(r.Next() & ~kLeadingBit) >> r.Below(64),
               static_cast<std::uint16_t>(1 + r.Below(0x7FFE))};
     },
     "0x3549855391736FEF"},
    {"normals of any exponent", 10000,
     [](TestRandom& r) -> Fields {
       return {r.Next() | kLeadingBit, static_cast<std::uint16_t>(1 + r.Below(0x7FFE))};
     },
     "0x7082E43092410454"},
    // 2^-70 to 2^70: point form, integer form and the switches to exponent form.
    {"normals near one", 100000,
     [](TestRandom& r) -> Fields {
       return {r.Next() | kLeadingBit, static_cast<std::uint16_t>(kBias - 70 + r.Below(141))};
     },
     "0xF7BCC00AFFBF6C34"},
    {"whole numbers", 20000, WholeNumber, "0xF26CFCC83E43FAC3"},
    // Infinities, pseudo-infinities, pseudo-NaNs, quiet and signalling NaNs.
    {"exponent all ones", 2000,
     [](TestRandom& r) -> Fields {
       const std::uint64_t top = r.Next() & 0xC000000000000000;
       return {top | ((r.Next() & 0x3FFFFFFFFFFFFFFF) >> r.Below(64)), 0x7FFF};
     },
     "0xAA51F0C5B1E705F8"},
};

TEST(NumberTextDigest, EveryClassPrintsTheX87Texts) {
  LoadControlWord(kStandardControlWord);
  TestRandom random{0x5EB0BE4C};
  for (const Class& c : kClasses) {
    TextDigest digest;
    for (int i = 0; i < c.count; ++i) {
      const Fields fields = c.draw(random);
      const std::uint16_t sign = (random.Next() & 1) != 0 ? kSignBit : 0;
      const long double value =
          ValueOfFields(fields.significand, static_cast<std::uint16_t>(fields.exponent | sign));
      char text[32];
      digest.Add(text, FormatNumber(value, 15, text));
      digest.Add(text, FormatNumber(value, 1 + i % 17, text));
    }
    EXPECT_EQ(digest.Hex(), c.digest) << c.name << " (first text '" << digest.first << "')";
  }
}

}  // namespace
