// The x87 control word. Loading it changes how every later x87 operation
// rounds; the asm statements are volatile and clobber memory so that the
// compiler neither drops them nor moves memory accesses across them.
#include "clock/fpu.h"

void LoadControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

std::uint16_t StoredControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}
