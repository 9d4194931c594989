// The 80-bit arithmetic on arbitrary operands, each operation against the
// x87 instruction it stands for (x86 only, like the fuzz build).
//
// Input: byte 0 picks the operation (byte % 12, in the order of
// tests/numeric/operations.h); bytes 1-10 are the first operand in the x87
// layout (significand little-endian, then sign and exponent), bytes 11-20
// the second. Missing bytes count as zero. For the conversions from double
// and from the integers, the first operand's significand bytes are the
// double's or the integer's bits.
//
// Every result must equal the x87's in all its bits (80 for a value, 64 for
// a double or an integer, the ordering for a comparison).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/extended.h"
#include "numeric/operations.h"
#include "numeric/x87_oracle.h"

namespace {

Extended OperandAt(const unsigned char* bytes) {
  ExtendedBits bits{};
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.signExponent, bytes + 8, 2);
  return ValueOf(bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char bytes[21] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  const auto op = static_cast<operations::Operation>(
      bytes[0] % static_cast<unsigned>(operations::Operation::kCount));
  const Extended a = OperandAt(bytes + 1);
  const Extended b = OperandAt(bytes + 11);

  const operations::Result expected = x87::Hardware(op, a, b);
  const operations::Result got = operations::Software(op, a, b);
  if (!(expected == got)) {
    std::fprintf(stderr, "%s: x87 %s, software %s\n", operations::Describe(op, a, b).c_str(),
                 operations::Hex(expected).c_str(), operations::Hex(got).c_str());
    std::abort();
  }
  return 0;
}
