#include "reference_pass.h"

#include "app/sieve_benchmark.h"

// In a file of its own and never inlined, like the program's pass, and on a
// 64-byte boundary like the program's loops, so that where the linker puts
// it cannot decide its speed: its inner loop, moved across an instruction-
// cache line boundary, was measured at up to 1.7 times its time.
__attribute__((noinline, aligned(64))) std::int32_t ReferencePass(std::int32_t* cells) {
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
