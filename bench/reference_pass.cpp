#include "reference_pass.h"

#include "sieve/sieve_pass.h"

// The target's unconditional jump to a label, in its assembler's words. In
// WebAssembly there is none, nor any placement of the code to choose: the
// engine compiles the module into machine code where it likes, and the four
// copies are the same.
#if defined(__x86_64__) || defined(__i386__)
#define SIEVE_BENCH_JUMP "jmp"
#elif defined(__riscv) || defined(__s390x__)
#define SIEVE_BENCH_JUMP "j"
#else
#define SIEVE_BENCH_JUMP "b"  // Arm, AArch64, POWER
#endif

// In a file of its own and never inlined, like the program's pass. The
// function starts on a 64-byte boundary, and a jump over padding, `kOffset`
// bytes from the jump's start to its target (run once per pass), moves
// everything after it along. The padding is never executed, so its bytes
// mean nothing on any instruction set; the assembler works out its length
// after the jump's own, whatever that is on the target.
template <int kOffset>
__attribute__((noinline, aligned(64))) std::int32_t ReferencePassAt(std::int32_t* cells) {
#if !defined(__wasm__)
  if constexpr (kOffset > 0) {
    asm volatile("0: " SIEVE_BENCH_JUMP " 1f\n\t.org 0b + %c0\n1:" : : "i"(kOffset) : "memory");
  }
#endif
  std::int32_t count = 0;
  for (std::int32_t index = 0; index <= kHighestIndex; ++index) cells[index] = 0;
  for (std::int32_t i = 2; i <= kHighestIndex; ++i) {
    if (cells[i] == 0) {
      count = count + 1;
      for (std::int32_t k = i + i; k <= kHighestIndex; k = k + i) cells[k] = 1;
    }
  }
  return count;
}

template std::int32_t ReferencePassAt<0>(std::int32_t* cells);
template std::int32_t ReferencePassAt<16>(std::int32_t* cells);
template std::int32_t ReferencePassAt<32>(std::int32_t* cells);
template std::int32_t ReferencePassAt<48>(std::int32_t* cells);
