#include "reference_pass.h"

#include "app/sieve_benchmark.h"

// In a file of its own and never inlined, like the program's pass.
__attribute__((noinline)) std::int32_t ReferencePass(std::int32_t* cells) {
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
