// One sieve pass over the 50,001 cells: the count, and every cell it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/sieve_benchmark.h"

namespace {

bool IsPrime(std::int32_t n) {
  if (n < 2) return false;
  for (std::int32_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// A pass clears every cell first, so whatever the array held before, it
// counts the 5133 primes up to 50,000 and leaves 0 on 0, 1 and each prime
// and the mark value 1 on every other cell.
TEST(SievePassTest, CountsThePrimesFromAnyContents) {
  const struct {
    const char* name;
    std::int32_t fill;
  } starts[] = {{"zero-filled", 0}, {"all marked", 1}, {"other values", -123456}};
  for (const auto& start : starts) {
    std::vector<std::int32_t> cells(kCellCount, start.fill);
    EXPECT_EQ(SievePass(cells.data()), 5133) << start.name;
    for (std::int32_t index = 0; index <= kHighestIndex; ++index) {
      const std::int32_t expected = (index < 2 || IsPrime(index)) ? 0 : 1;
      ASSERT_EQ(cells[index], expected) << start.name << ", cell " << index;
    }
  }
}

}  // namespace
