#include "reference_pass.h"

#include "app/sieve_benchmark.h"

// In a file of its own and never inlined, like the program's pass. The
// function starts on a 64-byte boundary, and `kOffset` bytes of no-operation
// instructions (run once per pass) move everything after them along.
template <int kOffset>
__attribute__((noinline, aligned(64))) std::int32_t ReferencePassAt(std::int32_t* cells) {
  if constexpr (kOffset > 0) asm volatile(".skip %c0, 0x90" : : "i"(kOffset) : "memory");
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
