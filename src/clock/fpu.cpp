// The x87 control word. Loading it changes how every later x87 operation
// rounds; the asm statements are volatile and clobber memory so that the
// compiler neither drops them nor moves memory accesses across them.
//
// The program's own arithmetic does not depend on it (numeric/extended.h
// computes in software, as the x87 does under the standard word), but on x86
// the processor's word is set as the program has always set it. Where there
// is no x87, the word is only kept, so that StoredControlWord still reports
// what was loaded last.
#include "clock/fpu.h"

namespace {

// Bit 6 of the control word is reserved: the processor stores it as 1
// whatever was loaded. It carries no meaning, so it is reported clear, as
// the program's own words have it (0x133F is stored as 0x137F).
constexpr std::uint16_t kReservedOneBit = 0x0040;

#if !SIEVEBENCH_HAS_X87
// The x87's own word at power-on (0x037F), as the x87 would report it.
std::uint16_t keptWord = 0x033F;
#endif

}  // namespace

#if SIEVEBENCH_HAS_X87

void LoadControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

std::uint16_t StoredControlWord() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return static_cast<std::uint16_t>(word & ~kReservedOneBit);
}

#else

void LoadControlWord(std::uint16_t word) { keptWord = word; }

std::uint16_t StoredControlWord() {
  return static_cast<std::uint16_t>(keptWord & ~kReservedOneBit);
}

#endif
