// The software arithmetic against the x87 instructions, all 80 bits of
// every result: a million operand pairs per operation, drawn from every
// encoding class with the patterns and alignment distances of
// tests/numeric/operands.h. x86 builds only; other processors check the
// stored table (edge_table_test.cpp).
#include "numeric/x87_oracle.h"

#if SIEVEBENCH_HAS_X87

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "numeric/extended.h"
#include "numeric/operands.h"
#include "numeric/operations.h"

namespace {

constexpr int kPairs = 1000000;

using operations::Hex;
using operations::Operation;

bool SameBits(Extended a, Extended b) { return operations::ResultOf(a) == operations::ResultOf(b); }

// Runs `check` over the pairs and reports the first few that disagree.
template <typename Check>
void OverPairs(std::uint64_t seed, bool related, Check check) {
  operands::Random random{seed};
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 8; ++i) {
    const Extended a = operands::AnyOperand(random);
    const Extended b = related ? operands::Partner(a, random) : operands::AnyOperand(random);
    const std::string problem = check(a, b);
    if (!problem.empty()) {
      ADD_FAILURE() << Hex(a) << " , " << Hex(b) << ": " << problem;
      ++failures;
    }
  }
}

std::string CompareBinary(Operation op, Extended a, Extended b) {
  const operations::Result expected = x87::Hardware(op, a, b);
  const operations::Result got = operations::Software(op, a, b);
  if (expected == got) return {};
  return "x87 " + Hex(expected) + ", software " + Hex(got);
}

struct BinaryCase {
  const char* name;
  Operation op;
};

constexpr BinaryCase kBinaryCases[] = {
    {"add", Operation::kAdd},
    {"subtract", Operation::kSubtract},
    {"multiply", Operation::kMultiply},
    {"divide", Operation::kDivide},
};

class BinaryOperation : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryOperation, MatchesTheX87OnRelatedPairs) {
  const BinaryCase& c = GetParam();
  OverPairs(0x5EED0001 + static_cast<std::uint64_t>(c.op), true,
            [&](Extended a, Extended b) { return CompareBinary(c.op, a, b); });
}

TEST_P(BinaryOperation, MatchesTheX87OnIndependentPairs) {
  const BinaryCase& c = GetParam();
  OverPairs(0x5EED0101 + static_cast<std::uint64_t>(c.op), false,
            [&](Extended a, Extended b) { return CompareBinary(c.op, a, b); });
}

INSTANTIATE_TEST_SUITE_P(Operations, BinaryOperation, testing::ValuesIn(kBinaryCases),
                         [](const testing::TestParamInfo<BinaryCase>& info) {
                           return std::string(info.param.name);
                         });

// Quotients near a short significand q: a is the x87's q × b, so a / b
// lands on or next to q, which is where a quotient's rounding is hardest.
TEST(Divide, MatchesTheX87NearExactQuotients) {
  operands::Random random{0x5EED0201};
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 8; ++i) {
    const Extended b = operands::OfClass(operands::Class::kNormal, random);
    Extended q = operands::OfClass(operands::Class::kNormal, random);
    q.significand &= ~0ULL << random.Below(64);
    q.exponent = static_cast<std::uint16_t>(16383 - 40 + random.Below(80));
    const Extended a = x87::Apply(x87::Binary::kMultiply, q, b);
    const std::string problem = CompareBinary(Operation::kDivide, a, b);
    if (!problem.empty()) {
      ADD_FAILURE() << Hex(a) << " / " << Hex(b) << ": " << problem;
      ++failures;
    }
  }
}

const char* NameOf(Ordering order) {
  switch (order) {
    case Ordering::kLess:
      return "less";
    case Ordering::kEqual:
      return "equal";
    case Ordering::kGreater:
      return "greater";
    case Ordering::kUnordered:
      break;
  }
  return "unordered";
}

TEST(Compare, MatchesTheX87) {
  for (const bool related : {true, false}) {
    OverPairs(0x5EED0301 + (related ? 1 : 0), related, [](Extended a, Extended b) -> std::string {
      const Ordering expected = x87::Compare(a, b);
      const Ordering got = Compare(a, b);
      if (expected == got) return {};
      return std::string("x87 ") + NameOf(expected) + ", software " + NameOf(got);
    });
  }
}

// The operations of one operand run over the first operand of each pair.
TEST(RoundToWhole, MatchesFrndintToNearestAndDown) {
  OverPairs(0x5EED0401, false, [](Extended a, Extended) -> std::string {
    std::string problem;
    const Extended nearest = x87::RoundToWhole(a, kStandardControlWord);
    if (!SameBits(nearest, RoundToWhole(a))) {
      problem += "nearest: x87 " + Hex(nearest) + ", software " + Hex(RoundToWhole(a)) + " ";
    }
    const Extended down = x87::RoundToWhole(a, kRoundDownControlWord);
    if (!SameBits(down, RoundToWholeDown(a))) {
      problem += "down: x87 " + Hex(down) + ", software " + Hex(RoundToWholeDown(a));
    }
    return problem;
  });
}

// Values of a moderate size, where frndint and fistp have fractions to
// round: exponents from 2^−3 to 2^66.
Extended Moderate(operands::Random& random) {
  Extended a = operands::AnyOperand(random);
  if (a.exponent != 0 && a.exponent != 0x7FFF) {
    a.exponent = static_cast<std::uint16_t>(16383 - 3 + random.Below(70));
  }
  return a;
}

TEST(RoundToWhole, MatchesFrndintOnModerateValues) {
  operands::Random random{0x5EED0402};
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 8; ++i) {
    const Extended a = Moderate(random);
    const Extended nearest = x87::RoundToWhole(a, kStandardControlWord);
    const Extended down = x87::RoundToWhole(a, kRoundDownControlWord);
    if (!SameBits(nearest, RoundToWhole(a)) || !SameBits(down, RoundToWholeDown(a))) {
      ADD_FAILURE() << Hex(a) << ": x87 " << Hex(nearest) << " / " << Hex(down) << ", software "
                    << Hex(RoundToWhole(a)) << " / " << Hex(RoundToWholeDown(a));
      ++failures;
    }
  }
}

TEST(ToInt64, MatchesFistp) {
  operands::Random random{0x5EED0501};
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 8; ++i) {
    const Extended a = random.Coin() ? Moderate(random) : operands::AnyOperand(random);
    const std::int64_t expected = x87::ToInt64(a);
    const std::int64_t got = ToInt64(a);
    if (expected != got) {
      ADD_FAILURE() << Hex(a) << ": x87 " << expected << ", software " << got;
      ++failures;
    }
  }
}

// Exponents around double's own range, so that double's denormals and its
// overflow come up often.
TEST(ToDouble, MatchesFstpToDouble) {
  operands::Random random{0x5EED0601};
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 8; ++i) {
    Extended a = operands::AnyOperand(random);
    if (a.exponent != 0 && a.exponent != 0x7FFF && random.Coin()) {
      const int edge = random.Coin() ? 16383 - 1022 : 16383 + 1023;
      a.exponent = static_cast<std::uint16_t>(edge - 60 + static_cast<int>(random.Below(120)));
    }
    const std::uint64_t expected = x87::ToDoubleBits(a);
    const auto got = DoubleBits(ToDouble(a));
    if (expected != got) {
      ADD_FAILURE() << Hex(a) << std::hex << ": x87 " << expected << ", software " << got;
      ++failures;
    }
  }
}

TEST(FromDouble, MatchesFldOfEveryDoubleClass) {
  operands::Random random{0x5EED0701};
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 8; ++i) {
    std::uint64_t bits = operands::PatternBits(random);
    // Exponent field 0 (zeros, denormals) and 0x7FF (infinities, NaNs) often.
    switch (random.Below(4)) {
      case 0:
        bits &= ~(0x7FFULL << 52);
        break;
      case 1:
        bits |= 0x7FFULL << 52;
        break;
      default:
        break;
    }
    const Extended expected = x87::FromDoubleBits(bits);
    const Extended got = FromDouble(DoubleFromBits(bits));
    if (!SameBits(expected, got)) {
      ADD_FAILURE() << std::hex << bits << ": x87 " << Hex(expected) << ", software " << Hex(got);
      ++failures;
    }
  }
}

TEST(FromInteger, MatchesFild) {
  operands::Random random{0x5EED0801};
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 8; ++i) {
    const auto value = static_cast<std::int64_t>(operands::PatternBits(random));
    const auto small = static_cast<std::int32_t>(value);
    if (!SameBits(x87::FromInt64(value), FromInt64(value)) ||
        !SameBits(x87::FromInt32(small), FromInt32(small))) {
      ADD_FAILURE() << value << ": x87 " << Hex(x87::FromInt64(value)) << ", software "
                    << Hex(FromInt64(value));
      ++failures;
    }
  }
}

}  // namespace

#else  // no x87

#include <gtest/gtest.h>

// Said in the test report, not left out unseen: without an x87 there is no
// oracle to draw pairs against, and the stored table stands in.
TEST(X87Differential, NeedsTheX87) {
  GTEST_SKIP() << "no x87 on this processor: edge_table_test.cpp checks the stored results";
}

#endif
