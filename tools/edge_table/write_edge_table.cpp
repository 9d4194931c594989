// Writes the table of edge cases with the x87's results to standard output,
// in the form of tests/numeric/edge_table.inc. Run on x86 to regenerate it:
//
//   cmake --build build --target write_edge_table
//   ./build/tests/write_edge_table > tests/numeric/edge_table.inc
//
// The operands: one representative of every encoding class paired with one
// of every class for each operation of two operands, and for every
// operation the values at which a software implementation goes wrong
// (halfway cases, carries into the next binade, the ends of the exponent
// range, the ends of the integer and double ranges).
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "numeric/extended.h"
#include "numeric/operations.h"
#include "numeric/x87_oracle.h"

namespace {

using operations::Operation;

struct Operand {
  const char* name;
  Extended value;
};

constexpr Extended E(std::uint16_t signExponent, std::uint64_t significand) {
  return ValueOf(ExtendedBits{significand, signExponent});
}

// One of every class, with a sign chosen so that both signs appear.
const Operand kClasses[] = {
    {"+0", E(0x0000, 0)},
    {"-0", E(0x8000, 0)},
    {"denormal", E(0x0000, 0x0000000123456789)},
    {"-largest denormal", E(0x8000, 0x7FFFFFFFFFFFFFFF)},
    {"pseudo-denormal", E(0x0000, 0x8000000000000001)},
    {"smallest normal", E(0x0001, 0x8000000000000000)},
    {"1.5", E(0x3FFF, 0xC000000000000000)},
    {"-3", E(0xC000, 0xC000000000000000)},
    {"largest finite", E(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
    {"unnormal", E(0x3FFF, 0x4000000000000000)},
    {"pseudo-zero", E(0x4000, 0)},
    {"+infinity", E(0x7FFF, 0x8000000000000000)},
    {"-infinity", E(0xFFFF, 0x8000000000000000)},
    {"pseudo-infinity", E(0x7FFF, 0)},
    {"pseudo-NaN", E(0xFFFF, 0x4000000000000001)},
    {"quiet NaN", E(0x7FFF, 0xC000000000001234)},
    {"-signalling NaN", E(0xFFFF, 0xA000000000000000)},
    {"default NaN", E(0xFFFF, 0xC000000000000000)},
};

// The classes paired with each other: one of each kind of encoding that an
// operation of two operands treats in its own way.
const Operand kPairClasses[] = {
    {"-0", E(0x8000, 0)},
    {"denormal", E(0x0000, 0x0000000123456789)},
    {"pseudo-denormal", E(0x0000, 0x8000000000000001)},
    {"1.5", E(0x3FFF, 0xC000000000000000)},
    {"-largest finite", E(0xFFFE, 0xFFFFFFFFFFFFFFFF)},
    {"unnormal", E(0x3FFF, 0x4000000000000000)},
    {"-infinity", E(0xFFFF, 0x8000000000000000)},
    {"pseudo-infinity", E(0x7FFF, 0)},
    {"pseudo-NaN", E(0xFFFF, 0x4000000000000001)},
    {"quiet NaN", E(0x7FFF, 0xC000000000001234)},
    {"-signalling NaN", E(0xFFFF, 0xA000000000000000)},
};

struct Pair {
  const char* name;
  Extended a;
  Extended b;
};

// Halfway cases, carries, cancellation and the ends of the range, per
// operation of two operands.
const Pair kAddEdges[] = {
    {"1 + 2^-64: halfway, stays even", E(0x3FFF, 0x8000000000000000),
     E(0x3FBF, 0x8000000000000000)},
    {"(1 + 2^-63) + 2^-64: halfway, up to even", E(0x3FFF, 0x8000000000000001),
     E(0x3FBF, 0x8000000000000000)},
    {"1 + a little over 2^-64: up", E(0x3FFF, 0x8000000000000000), E(0x3FBF, 0x8000000000000001)},
    {"1 + a little over 2^-64 past the 128th bit", E(0x3FFF, 0x8000000000000000),
     E(0x3FBE, 0x8000000000000001)},
    {"1 + 2^-200: lost", E(0x3FFF, 0x8000000000000000), E(0x3F37, 0x8000000000000000)},
    {"(2 - 2^-63) + 2^-64: carry into the next binade", E(0x3FFF, 0xFFFFFFFFFFFFFFFF),
     E(0x3FBF, 0x8000000000000000)},
    {"(2 - 2^-63) + (2 - 2^-63): carry out", E(0x3FFF, 0xFFFFFFFFFFFFFFFF),
     E(0x3FFF, 0xFFFFFFFFFFFFFFFF)},
    {"1 - (1 - 2^-64): cancellation", E(0x3FFF, 0x8000000000000000), E(0xBFFE, 0xFFFFFFFFFFFFFFFF)},
    {"1 - 2^-65: below 1, rounds back", E(0x3FFF, 0x8000000000000000),
     E(0xBFBE, 0x8000000000000000)},
    {"1 - 3*2^-66", E(0x3FFF, 0x8000000000000000), E(0xBFBD, 0xC000000000000000)},
    {"x + -x: +0", E(0x3FFF, 0xC000000000000000), E(0xBFFF, 0xC000000000000000)},
    {"largest + largest: overflow", E(0x7FFE, 0xFFFFFFFFFFFFFFFF), E(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
    {"largest + half its last unit: overflow", E(0x7FFE, 0xFFFFFFFFFFFFFFFF),
     E(0x7FBE, 0x8000000000000000)},
    {"smallest denormal twice", E(0x0000, 1), E(0x0000, 1)},
    {"largest denormal + smallest denormal: smallest normal", E(0x0000, 0x7FFFFFFFFFFFFFFF),
     E(0x0000, 1)},
    {"pseudo-denormal + smallest denormal", E(0x0000, 0x8000000000000000), E(0x0000, 1)},
    {"smallest normal - smallest denormal", E(0x0001, 0x8000000000000000), E(0x8000, 1)},
    {"pseudo-denormal + 0: normalised", E(0x0000, 0xFFFFFFFFFFFFFFFF), E(0x0000, 0)},
    {"denormal + -0", E(0x8000, 0x0000000000000003), E(0x8000, 0)},
    {"-0 + -0", E(0x8000, 0), E(0x8000, 0)},
    {"two quiet NaNs, equal significands, opposite signs", E(0xFFFF, 0xC000000000000001),
     E(0x7FFF, 0xC000000000000001)},
    {"two quiet NaNs, the second larger", E(0x7FFF, 0xC000000000000001),
     E(0xFFFF, 0xC000000000000002)},
    {"signalling NaN with the larger payload against a quiet NaN", E(0x7FFF, 0xBFFFFFFFFFFFFFFF),
     E(0xFFFF, 0xC000000000000000)},
    {"two signalling NaNs", E(0x7FFF, 0x8000000000000001), E(0xFFFF, 0x8000000000000002)},
    {"NaN and pseudo-NaN", E(0x7FFF, 0xC000000000000001), E(0x7FFF, 0x4000000000000000)},
    {"infinity - infinity", E(0x7FFF, 0x8000000000000000), E(0x7FFF, 0x8000000000000000)},
    {"8.0 - 86399.5", E(0x4002, 0x8000000000000000), E(0x400F, 0xA8BFC00000000000)},
};

const Pair kMultiplyEdges[] = {
    {"(1 + 2^-32)^2: halfway, stays even", E(0x3FFF, 0x8000000080000000),
     E(0x3FFF, 0x8000000080000000)},
    {"(1 + 2^-32)(1 + 3*2^-32): halfway, up", E(0x3FFF, 0x8000000080000000),
     E(0x3FFF, 0x8000000180000000)},
    {"(2 - 2^-63)^2", E(0x3FFF, 0xFFFFFFFFFFFFFFFF), E(0x3FFF, 0xFFFFFFFFFFFFFFFF)},
    {"largest * 2: overflow", E(0x7FFE, 0xFFFFFFFFFFFFFFFF), E(0x4000, 0x8000000000000000)},
    {"largest * (1 - 2^-64): stays below", E(0x7FFE, 0xFFFFFFFFFFFFFFFF),
     E(0x3FFE, 0xFFFFFFFFFFFFFFFF)},
    {"smallest normal / 2: a denormal", E(0x0001, 0x8000000000000000),
     E(0x3FFE, 0x8000000000000000)},
    {"(smallest normal + unit) / 2: halfway at the denormal scale", E(0x0001, 0x8000000000000001),
     E(0x3FFE, 0x8000000000000000)},
    {"(smallest normal + 3 units) / 2: halfway, up", E(0x0001, 0x8000000000000003),
     E(0x3FFE, 0x8000000000000000)},
    {"halfway at the denormal scale with a tail below: up", E(0x0001, 0x8000000000000003),
     E(0x3FFE, 0x8000000000000002)},
    {"just below halfway at the denormal scale: down", E(0x0001, 0x8000000000000005),
     E(0x3FFD, 0xFFFFFFFFFFFFFFFF)},
    // a × b ≡ 1 modulo 2^64 and the product's high half odd: shifted one
    // place to the denormal scale it is a tie but for its last bit.
    {"halfway at the denormal scale but for the product's last bit: up",
     E(0x0001, 0x91B7584A2265B1F5), E(0x3FFD, 0xE305732AE0CAB25D)},
    {"smallest denormal * 0.5: halfway to 0", E(0x0000, 1), E(0x3FFE, 0x8000000000000000)},
    {"smallest denormal * 0.75: up to one unit", E(0x0000, 1), E(0x3FFE, 0xC000000000000000)},
    {"smallest denormal * 1.5: halfway, up to 2 units", E(0x0000, 1),
     E(0x3FFF, 0xC000000000000000)},
    {"largest denormal * (1 + 2^-63): rounds to the smallest normal", E(0x0000, 0x7FFFFFFFFFFFFFFF),
     E(0x3FFF, 0x8000000000000001)},
    {"smallest normal squared: underflow to 0", E(0x0001, 0x8000000000000000),
     E(0x0001, 0x8000000000000000)},
    {"-smallest normal squared tiny: -0", E(0x8001, 0x8000000000000000),
     E(0x0001, 0x8000000000000000)},
    {"denormal * 2^100: normal", E(0x0000, 0x0000000000000101), E(0x4063, 0x8000000000000000)},
    {"pseudo-denormal * 1", E(0x0000, 0x8000000000000000), E(0x3FFF, 0x8000000000000000)},
    {"0 * infinity", E(0x8000, 0), E(0x7FFF, 0x8000000000000000)},
    {"-0 * 5", E(0x8000, 0), E(0x4001, 0xA000000000000000)},
    {"1000 * 86399.999", E(0x4008, 0xFA00000000000000), E(0x400F, 0xA8BFFFDF3B645A1D)},
};

const Pair kDivideEdges[] = {
    {"1 / 3", E(0x3FFF, 0x8000000000000000), E(0x4000, 0xC000000000000000)},
    {"2 / 3", E(0x4000, 0x8000000000000000), E(0x4000, 0xC000000000000000)},
    {"1 / 10", E(0x3FFF, 0x8000000000000000), E(0x4002, 0xA000000000000000)},
    {"86399999 / 1000", E(0x4019, 0xA4C9C5FE00000000), E(0x4008, 0xFA00000000000000)},
    {"1 / (1 + 2^-63)", E(0x3FFF, 0x8000000000000000), E(0x3FFF, 0x8000000000000001)},
    {"(2 - 2^-63) / (1 + 2^-63)", E(0x3FFF, 0xFFFFFFFFFFFFFFFF), E(0x3FFF, 0x8000000000000001)},
    {"(1 + 2^-63) / (2 - 2^-63)", E(0x3FFF, 0x8000000000000001), E(0x3FFF, 0xFFFFFFFFFFFFFFFF)},
    {"largest / 0.5: overflow", E(0x7FFE, 0xFFFFFFFFFFFFFFFF), E(0x3FFE, 0x8000000000000000)},
    {"smallest normal / 2: a denormal", E(0x0001, 0x8000000000000000),
     E(0x4000, 0x8000000000000000)},
    {"smallest normal / 3", E(0x0001, 0x8000000000000000), E(0x4000, 0xC000000000000000)},
    {"smallest normal / largest: 0", E(0x0001, 0x8000000000000000), E(0x7FFE, 0xFFFFFFFFFFFFFFFF)},
    {"largest / smallest denormal: overflow", E(0x7FFE, 0xFFFFFFFFFFFFFFFF), E(0x0000, 1)},
    {"smallest denormal / largest denormal", E(0x0000, 1), E(0x0000, 0x7FFFFFFFFFFFFFFF)},
    {"denormal / pseudo-denormal", E(0x0000, 0x4000000000000000), E(0x0000, 0x8000000000000000)},
    {"5 / 0", E(0x4001, 0xA000000000000000), E(0x8000, 0)},
    {"0 / 0", E(0x0000, 0), E(0x8000, 0)},
    {"infinity / infinity", E(0x7FFF, 0x8000000000000000), E(0xFFFF, 0x8000000000000000)},
    {"-5 / infinity", E(0xC001, 0xA000000000000000), E(0x7FFF, 0x8000000000000000)},
};

// Values for the operations of one operand.
const Operand kRoundEdges[] = {
    {"0.5", E(0x3FFE, 0x8000000000000000)},
    {"1.5", E(0x3FFF, 0xC000000000000000)},
    {"2.5", E(0x4000, 0xA000000000000000)},
    {"-0.5", E(0xBFFE, 0x8000000000000000)},
    {"-1.5", E(0xBFFF, 0xC000000000000000)},
    {"0.25", E(0x3FFD, 0x8000000000000000)},
    {"-0.25", E(0xBFFD, 0x8000000000000000)},
    {"just below 0.5", E(0x3FFD, 0xFFFFFFFFFFFFFFFF)},
    {"just above 0.5", E(0x3FFE, 0x8000000000000001)},
    {"2^-70", E(0x3FB9, 0x8000000000000000)},
    {"-2^-70", E(0xBFB9, 0x8000000000000000)},
    {"8420.9999999999993", E(0x400C, 0x8393FFFFFFFFFFF3)},
    {"8421", E(0x400C, 0x8394000000000000)},
    {"-86391500", E(0xC019, 0xA4C9B2F000000000)},
    {"2^62 + 0.5", E(0x403D, 0x8000000000000001)},
    {"2^63 - 0.5: up to 2^63", E(0x403D, 0xFFFFFFFFFFFFFFFF)},
    {"2^63 - 1", E(0x403D, 0xFFFFFFFFFFFFFFFE)},
    {"2^63", E(0x403E, 0x8000000000000000)},
    {"-2^63", E(0xC03E, 0x8000000000000000)},
    {"-(2^63 + 1)", E(0xC03E, 0x8000000000000001)},
    {"2^64", E(0x403F, 0x8000000000000000)},
    {"-(2^62 + 0.5)", E(0xC03D, 0x8000000000000001)},
    {"-1.5 * 2^-16382 (pseudo-denormal)", E(0x8000, 0xC000000000000000)},
    {"-smallest denormal", E(0x8000, 1)},
    {"0.9999", E(0x3FFE, 0xFFF972474538EF35)},
};

const Operand kDoubleEdges[] = {
    {"1/3", E(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
    {"halfway at 53 bits, stays even", E(0x3FFF, 0x8000000000000400)},
    {"halfway at 53 bits, up", E(0x3FFF, 0x8000000000000C00)},
    {"just over halfway", E(0x3FFF, 0x8000000000000401)},
    {"2 - 2^-63: up to 2", E(0x3FFF, 0xFFFFFFFFFFFFFFFF)},
    {"largest double", E(0x43FE, 0xFFFFFFFFFFFFF800)},
    {"largest double + half a unit: overflow", E(0x43FE, 0xFFFFFFFFFFFFFC00)},
    {"largest double + less than half a unit", E(0x43FE, 0xFFFFFFFFFFFFFBFF)},
    {"2^1024: overflow", E(0x43FF, 0x8000000000000000)},
    {"-2^1024", E(0xC3FF, 0x8000000000000000)},
    {"smallest normal double", E(0x3C01, 0x8000000000000000)},
    {"just below the smallest normal double: rounds up into it", E(0x3C00, 0xFFFFFFFFFFFFFFFF)},
    {"a double denormal", E(0x3BF0, 0x8000000000000000)},
    {"a double denormal with a halfway tail", E(0x3BF0, 0x8000000000000000 | (1ULL << 51))},
    {"smallest double denormal", E(0x3BCD, 0x8000000000000000)},
    {"half the smallest double denormal: 0", E(0x3BCC, 0x8000000000000000)},
    {"a little over half of it", E(0x3BCC, 0x8000000000000001)},
    {"-1.5 smallest double denormals: -2 units", E(0xBBCD, 0xC000000000000000)},
    {"2^-2000: 0", E(0x3C3E - 0x7D0 + 0x3F, 0x8000000000000000)},
    {"quiet NaN with a long payload", E(0x7FFF, 0xC0000000000007FF)},
    {"signalling NaN", E(0xFFFF, 0x8000000000000800)},
    {"signalling NaN with only low bits", E(0x7FFF, 0x8000000000000001)},
};

const std::uint64_t kDoubleBits[] = {
    0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF,
    0x0010000000000000, 0x3FF0000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000,
    0xFFF0000000000000, 0x7FF8000000000000, 0xFFF8000000000001, 0x7FF0000000000001,
    0x7FF7FFFFFFFFFFFF, 0x3FB999999999999A, 0x0008000000000000,
};

const std::uint64_t kIntegerBits[] = {
    0,
    1,
    ~0ULL,
    0x8000000000000000,
    0x7FFFFFFFFFFFFFFF,
    0x80000000,
    0x7FFFFFFF,
    0xFFFFFFFF80000000,
    0x0123456789ABCDEF,
    0xFFFFFFFFFFFFFFFE,
};

void Row(Operation op, Extended a, Extended b, const char* note) {
  const ExtendedBits x = BitsOf(a);
  const ExtendedBits y = operations::TakesTwoOperands(op) ? BitsOf(b) : ExtendedBits{0, 0};
  const operations::Result r = x87::Hardware(op, a, b);
  std::printf("    {Operation::k%s, 0x%04x, 0x%016" PRIx64 ", 0x%04x, 0x%016" PRIx64
              ", {0x%04x, 0x%016" PRIx64 "}},  // %s\n",
              operations::kNames[static_cast<int>(op)], x.signExponent, x.significand,
              y.signExponent, y.significand, r.high, r.low, note);
}

void Pairs(Operation op, const Pair* pairs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Row(op, pairs[i].a, pairs[i].b, pairs[i].name);
}

// Every class with every class, for one operation of two operands.
void ClassPairs(Operation op) {
  for (const Operand& a : kPairClasses) {
    for (const Operand& b : kPairClasses) {
      char note[80];
      std::snprintf(note, sizeof note, "%s, %s", a.name, b.name);
      Row(op, a.value, b.value, note);
    }
  }
}

void Singles(Operation op, const Operand* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Row(op, values[i].value, Extended{}, values[i].name);
}

template <std::size_t N>
void Singles(Operation op, const Operand (&values)[N]) {
  Singles(op, values, N);
}

}  // namespace

int main() {
  std::printf(
      "// Generated by tools/edge_table/write_edge_table.cpp on x86: the x87's\n"
      "// results under the control word 0x133F (0x173F for RoundToWholeDown).\n"
      "// Regenerate: cmake --build build --target write_edge_table &&\n"
      "//   ./build/tests/write_edge_table > tests/numeric/edge_table.inc\n"
      "// op, a (sign and exponent, significand), b, {result}: an 80-bit result as\n"
      "// its two fields; a double or integer result as its 64 bits, an ordering\n"
      "// as its enumerator (0 less, 1 equal, 2 greater, 3 unordered).\n"
      "// clang-format off\n");
  for (const Operation op : {Operation::kAdd, Operation::kSubtract, Operation::kMultiply,
                             Operation::kDivide, Operation::kCompare}) {
    ClassPairs(op);
  }
  Pairs(Operation::kAdd, kAddEdges, sizeof kAddEdges / sizeof kAddEdges[0]);
  Pairs(Operation::kSubtract, kAddEdges, sizeof kAddEdges / sizeof kAddEdges[0]);
  Pairs(Operation::kMultiply, kMultiplyEdges, sizeof kMultiplyEdges / sizeof kMultiplyEdges[0]);
  Pairs(Operation::kDivide, kDivideEdges, sizeof kDivideEdges / sizeof kDivideEdges[0]);
  for (const Operation op : {Operation::kRoundToWhole, Operation::kRoundToWholeDown,
                             Operation::kToInt64, Operation::kToDouble}) {
    Singles(op, kClasses);
    Singles(op, kRoundEdges);
  }
  Singles(Operation::kToDouble, kDoubleEdges);
  for (const std::uint64_t bits : kDoubleBits) {
    Row(Operation::kFromDouble, operations::IntegerOperandOf(bits), Extended{}, "a double");
  }
  for (const std::uint64_t bits : kIntegerBits) {
    Row(Operation::kFromInt64, operations::IntegerOperandOf(bits), Extended{}, "an int64");
    Row(Operation::kFromInt32, operations::IntegerOperandOf(bits), Extended{}, "an int32");
  }
  std::printf("// clang-format on\n");
  return 0;
}
