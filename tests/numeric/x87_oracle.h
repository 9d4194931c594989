// The x87 itself as the reference for the software arithmetic: each function
// loads its operands as 80-bit values, runs one instruction under
// kStandardControlWord (kRoundDownControlWord for the round-down) and stores
// the result. The caller's control word is put back afterwards. x86 only.
#pragma once

#include "clock/fpu.h"

#if SIEVEBENCH_HAS_X87

#include <cstdint>
#include <cstring>

#include "numeric/extended.h"
#include "numeric/operations.h"

namespace x87 {

// The 10 bytes the x87 loads and stores, in its own order (significand
// first, then sign and exponent), as ExtendedBits lays them out.
struct alignas(16) Tbyte {
  unsigned char bytes[16];
};

inline Tbyte TbyteOf(Extended value) {
  const ExtendedBits bits = BitsOf(value);
  Tbyte t{};
  std::memcpy(t.bytes, &bits.significand, 8);
  std::memcpy(t.bytes + 8, &bits.signExponent, 2);
  return t;
}

inline Extended ValueOfTbyte(const Tbyte& t) {
  ExtendedBits bits{};
  std::memcpy(&bits.significand, t.bytes, 8);
  std::memcpy(&bits.signExponent, t.bytes + 8, 2);
  return ValueOf(bits);
}

enum class Binary : std::uint8_t { kAdd, kSubtract, kMultiply, kDivide };

// a op b with a in st(0) and b in st(1): the form `fop %st(1), %st` puts
// st(0) op st(1) into st(0) (AT&T and Intel order agree for this form).
inline Extended Apply(Binary op, Extended a, Extended b) {
  const Tbyte x = TbyteOf(a);
  const Tbyte y = TbyteOf(b);
  Tbyte r{};
  std::uint16_t saved = 0;
  const std::uint16_t word = kStandardControlWord;
#define SIEVEBENCH_X87_BINARY(instruction) \
  asm volatile(                            \
      "fnstcw %0\n\t"                      \
      "fldcw %2\n\t"                       \
      "fldt %4\n\t"                        \
      "fldt %3\n\t" instruction            \
      " %%st(1), %%st\n\t"                 \
      "fstpt %1\n\t"                       \
      "fstp %%st(0)\n\t"                   \
      "fnclex\n\t"                         \
      "fldcw %0"                           \
      : "=m"(saved), "=m"(r)               \
      : "m"(word), "m"(x), "m"(y)          \
      : "st", "st(1)", "memory")
  switch (op) {
    case Binary::kAdd:
      SIEVEBENCH_X87_BINARY("fadd");
      break;
    case Binary::kSubtract:
      SIEVEBENCH_X87_BINARY("fsub");
      break;
    case Binary::kMultiply:
      SIEVEBENCH_X87_BINARY("fmul");
      break;
    case Binary::kDivide:
      SIEVEBENCH_X87_BINARY("fdiv");
      break;
  }
#undef SIEVEBENCH_X87_BINARY
  return ValueOfTbyte(r);
}

// frndint under the given control word.
inline Extended RoundToWhole(Extended value, std::uint16_t word) {
  const Tbyte x = TbyteOf(value);
  Tbyte r{};
  std::uint16_t saved = 0;
  asm volatile(
      "fnstcw %0\n\t"
      "fldcw %2\n\t"
      "fldt %3\n\t"
      "frndint\n\t"
      "fstpt %1\n\t"
      "fnclex\n\t"
      "fldcw %0"
      : "=m"(saved), "=m"(r)
      : "m"(word), "m"(x)
      : "st", "memory");
  return ValueOfTbyte(r);
}

// fstp to a 64-bit double, as its bits.
inline std::uint64_t ToDoubleBits(Extended value) {
  const Tbyte x = TbyteOf(value);
  std::uint64_t r = 0;
  std::uint16_t saved = 0;
  const std::uint16_t word = kStandardControlWord;
  asm volatile(
      "fnstcw %0\n\t"
      "fldcw %2\n\t"
      "fldt %3\n\t"
      "fstpl %1\n\t"
      "fnclex\n\t"
      "fldcw %0"
      : "=m"(saved), "=m"(r)
      : "m"(word), "m"(x)
      : "st", "memory");
  return r;
}

// fistp to a 64-bit integer.
inline std::int64_t ToInt64(Extended value) {
  const Tbyte x = TbyteOf(value);
  std::int64_t r = 0;
  std::uint16_t saved = 0;
  const std::uint16_t word = kStandardControlWord;
  asm volatile(
      "fnstcw %0\n\t"
      "fldcw %2\n\t"
      "fldt %3\n\t"
      "fistpll %1\n\t"
      "fnclex\n\t"
      "fldcw %0"
      : "=m"(saved), "=m"(r)
      : "m"(word), "m"(x)
      : "st", "memory");
  return r;
}

// fld of a 64-bit double given as its bits.
inline Extended FromDoubleBits(std::uint64_t bits) {
  Tbyte r{};
  std::uint16_t saved = 0;
  const std::uint16_t word = kStandardControlWord;
  asm volatile(
      "fnstcw %0\n\t"
      "fldcw %2\n\t"
      "fldl %3\n\t"
      "fstpt %1\n\t"
      "fnclex\n\t"
      "fldcw %0"
      : "=m"(saved), "=m"(r)
      : "m"(word), "m"(bits)
      : "st", "memory");
  return ValueOfTbyte(r);
}

// fild of a 64-bit and of a 32-bit integer.
inline Extended FromInt64(std::int64_t value) {
  Tbyte r{};
  asm volatile(
      "fildll %1\n\t"
      "fstpt %0"
      : "=m"(r)
      : "m"(value)
      : "st", "memory");
  return ValueOfTbyte(r);
}

inline Extended FromInt32(std::int32_t value) {
  Tbyte r{};
  asm volatile(
      "fildl %1\n\t"
      "fstpt %0"
      : "=m"(r)
      : "m"(value)
      : "st", "memory");
  return ValueOfTbyte(r);
}

// fucomi of a (st(0)) with b (st(1)): ZF, PF and CF as the ordering.
inline Ordering Compare(Extended a, Extended b) {
  const Tbyte x = TbyteOf(a);
  const Tbyte y = TbyteOf(b);
  std::uint8_t zero = 0;
  std::uint8_t parity = 0;
  std::uint8_t carry = 0;
  std::uint16_t saved = 0;
  const std::uint16_t word = kStandardControlWord;
  asm volatile(
      "fnstcw %0\n\t"
      "fldcw %4\n\t"
      "fldt %6\n\t"
      "fldt %5\n\t"
      "fucomi %%st(1), %%st\n\t"
      "setz %1\n\t"
      "setp %2\n\t"
      "setc %3\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fnclex\n\t"
      "fldcw %0"
      : "=m"(saved), "=q"(zero), "=q"(parity), "=q"(carry)
      : "m"(word), "m"(x), "m"(y)
      : "st", "st(1)", "memory", "cc");
  if (parity != 0) return Ordering::kUnordered;
  if (zero != 0) return Ordering::kEqual;
  return carry != 0 ? Ordering::kLess : Ordering::kGreater;
}

// Any operation of operations.h on the x87, in the same result shape.
inline operations::Result Hardware(operations::Operation op, Extended a, Extended b) {
  using operations::Operation;
  using operations::ResultOf;
  using operations::ResultOfBits;
  switch (op) {
    case Operation::kAdd:
      return ResultOf(x87::Apply(Binary::kAdd, a, b));
    case Operation::kSubtract:
      return ResultOf(x87::Apply(Binary::kSubtract, a, b));
    case Operation::kMultiply:
      return ResultOf(x87::Apply(Binary::kMultiply, a, b));
    case Operation::kDivide:
      return ResultOf(x87::Apply(Binary::kDivide, a, b));
    case Operation::kCompare:
      return ResultOfBits(static_cast<std::uint64_t>(x87::Compare(a, b)));
    case Operation::kRoundToWhole:
      return ResultOf(x87::RoundToWhole(a, kStandardControlWord));
    case Operation::kRoundToWholeDown:
      return ResultOf(x87::RoundToWhole(a, kRoundDownControlWord));
    case Operation::kToInt64:
      return ResultOfBits(static_cast<std::uint64_t>(x87::ToInt64(a)));
    case Operation::kToDouble:
      return ResultOfBits(x87::ToDoubleBits(a));
    case Operation::kFromDouble:
      return ResultOf(x87::FromDoubleBits(a.significand));
    case Operation::kFromInt64:
      return ResultOf(x87::FromInt64(static_cast<std::int64_t>(a.significand)));
    case Operation::kFromInt32:
    case Operation::kCount:
      break;
  }
  return ResultOf(
      x87::FromInt32(static_cast<std::int32_t>(static_cast<std::uint32_t>(a.significand))));
}

}  // namespace x87

#endif
