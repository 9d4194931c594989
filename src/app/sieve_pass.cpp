#include "app/sieve_benchmark.h"

std::int32_t SievePass(std::int32_t* cells) {
  std::int32_t count = 0;
  for (std::int32_t index = 0; index <= kHighestIndex; ++index) cells[index] = 0;
  for (std::int32_t i = 2; i <= kHighestIndex; ++i) {
    if (cells[i] != 0) continue;
    ++count;
    for (std::int32_t k = i + i; k <= kHighestIndex; k += i) cells[k] = 1;
  }
  return count;
}
