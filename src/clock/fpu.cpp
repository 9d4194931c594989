// The x87 control word. Loading it changes how every later x87 operation
// rounds; the asm statements are volatile and clobber memory so that the
// compiler neither drops them nor moves memory accesses across them.
#include "clock/fpu.h"

namespace {

// Bit 6 of the control word is reserved: the processor stores it as 1
// whatever was loaded. It carries no meaning, so it is reported clear, as
// the program's own words have it (0x133F is stored as 0x137F).
constexpr std::uint16_t kReservedOneBit = 0x0040;

}  // namespace

void LoadControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

std::uint16_t StoredControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return static_cast<std::uint16_t>(word & ~kReservedOneBit);
}
