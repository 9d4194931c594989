// The work of a sieve pass, cell by cell, from the counting build of the
// pass (every store into the cells and every candidate test tallied): per
// pass one clearing store into each cell, one test of each candidate from 2,
// and one marking store into each composite cell per prime factor of it,
// which is what the plain loop makes (50,001, 49,999 and 124,821 in all), on
// every path and with every segment length the choice can give.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sieve/sieve_pass.h"
#include "support/sieve_kernels.h"

namespace {

// Prime factors of k that are below k: the primes whose marking loops in the
// plain pass store into cell k (a prime p marks 2p, 3p, ...).
std::int32_t SmallerPrimeFactors(std::int32_t k) {
  std::int32_t factors = 0;
  std::int32_t rest = k;
  for (std::int32_t d = 2; d * d <= rest; ++d) {
    if (rest % d != 0) continue;
    ++factors;
    while (rest % d == 0) rest /= d;
  }
  if (rest > 1 && rest < k) ++factors;  // one prime factor above the square root
  return factors;
}

std::int64_t Sum(const std::int32_t* tally) {
  std::int64_t sum = 0;
  for (std::int32_t k = 0; k < kCellCount; ++k) sum += tally[k];
  return sum;
}

class SieveWorkCountTest : public ::testing::TestWithParam<SieveKernel> {
 protected:
  void SetUp() override {
    if (!ChooseSieveKernel(GetParam())) GTEST_SKIP() << "this machine does not run the path";
    ASSERT_TRUE(SieveKernelInForce(GetParam()));
    std::memset(&sieveWorkCount, 0, sizeof sieveWorkCount);
  }
};

TEST_P(SieveWorkCountTest, EveryPassMakesEveryStoreAndTestOfThePlainLoop) {
  constexpr std::int32_t kPasses = 3;
  std::vector<std::int32_t> cells(kCellCount, 7);
  for (std::int32_t pass = 0; pass < kPasses; ++pass) ASSERT_EQ(SievePass(cells.data()), 5133);

  EXPECT_EQ(Sum(sieveWorkCount.clears), std::int64_t{50001} * kPasses);
  EXPECT_EQ(Sum(sieveWorkCount.tests), std::int64_t{49999} * kPasses);
  EXPECT_EQ(Sum(sieveWorkCount.marks), std::int64_t{124821} * kPasses);
  for (std::int32_t k = 0; k < kCellCount; ++k) {
    ASSERT_EQ(sieveWorkCount.clears[k], kPasses) << "cell " << k;
    ASSERT_EQ(sieveWorkCount.tests[k], k >= 2 ? kPasses : 0) << "cell " << k;
    ASSERT_EQ(sieveWorkCount.marks[k], SmallerPrimeFactors(k) * kPasses) << "cell " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SieveWorkCountTest, AllSieveKernels(), SieveKernelTestName);

// The emulated processor's path, where the run names one: the vector path
// with the vectors, plain without.
TEST(SieveWorkCountPathTest, TheExpectedPathIsChosen) { EXPECT_TRUE(TheExpectedPathIsChosen()); }

}  // namespace
