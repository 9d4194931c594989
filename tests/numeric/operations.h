// Every operation of numeric/extended.h under one name and one result
// shape, so that the differential test, the edge table and the fuzz target
// can run any of them against the x87 the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "numeric/extended.h"

namespace operations {

enum class Operation : std::uint8_t {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kCompare,
  kRoundToWhole,
  kRoundToWholeDown,
  kToInt64,
  kToDouble,
  kFromDouble,  // the operand's significand field holds the double's bits
  kFromInt64,   // ... the integer's bits
  kFromInt32,   // ... the integer in its low 32 bits
  kCount
};

constexpr const char* kNames[] = {"Add",      "Subtract",     "Multiply",         "Divide",
                                  "Compare",  "RoundToWhole", "RoundToWholeDown", "ToInt64",
                                  "ToDouble", "FromDouble",   "FromInt64",        "FromInt32"};
static_assert(sizeof kNames / sizeof kNames[0] == static_cast<std::size_t>(Operation::kCount));

inline bool TakesTwoOperands(Operation op) { return op <= Operation::kCompare; }

// An 80-bit result as its two fields; a double or an integer result has its
// 64 bits in low and 0 in high; an ordering is its enumerator in low.
struct Result {
  std::uint16_t high;
  std::uint64_t low;
  bool operator==(const Result&) const = default;
};

inline Result ResultOf(Extended value) {
  const ExtendedBits bits = BitsOf(value);
  return Result{bits.signExponent, bits.significand};
}

inline Result ResultOfBits(std::uint64_t bits) { return Result{0, bits}; }

inline Extended IntegerOperandOf(std::uint64_t bits) { return Extended{bits, 0, false}; }

inline Result Software(Operation op, Extended a, Extended b) {
  switch (op) {
    case Operation::kAdd:
      return ResultOf(Add(a, b));
    case Operation::kSubtract:
      return ResultOf(Subtract(a, b));
    case Operation::kMultiply:
      return ResultOf(Multiply(a, b));
    case Operation::kDivide:
      return ResultOf(Divide(a, b));
    case Operation::kCompare:
      return ResultOfBits(static_cast<std::uint64_t>(Compare(a, b)));
    case Operation::kRoundToWhole:
      return ResultOf(RoundToWhole(a));
    case Operation::kRoundToWholeDown:
      return ResultOf(RoundToWholeDown(a));
    case Operation::kToInt64:
      return ResultOfBits(static_cast<std::uint64_t>(ToInt64(a)));
    case Operation::kToDouble:
      return ResultOfBits(DoubleBits(ToDouble(a)));
    case Operation::kFromDouble:
      return ResultOf(FromDouble(DoubleFromBits(a.significand)));
    case Operation::kFromInt64:
      return ResultOf(FromInt64(static_cast<std::int64_t>(a.significand)));
    case Operation::kFromInt32:
    case Operation::kCount:
      break;
  }
  return ResultOf(FromInt32(static_cast<std::int32_t>(static_cast<std::uint32_t>(a.significand))));
}

inline std::string Hex(std::uint16_t high, std::uint64_t low) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", static_cast<unsigned>(high),
                static_cast<unsigned long long>(low));
  return text;
}

inline std::string Hex(Extended value) {
  const ExtendedBits bits = BitsOf(value);
  return Hex(bits.signExponent, bits.significand);
}

inline std::string Hex(Result result) { return Hex(result.high, result.low); }

// "Add(3fff:8000000000000000, 3fff:8000000000000000)", for failure reports.
inline std::string Describe(Operation op, Extended a, Extended b) {
  // Appended piece by piece: g++ 12 warns wrongly (-Wrestrict) about
  // "literal" + std::string.
  std::string text = kNames[static_cast<int>(op)];
  text.append("(").append(Hex(a));
  if (TakesTwoOperands(op)) text.append(", ").append(Hex(b));
  return text.append(")");
}

}  // namespace operations
