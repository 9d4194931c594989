// The sieve pass on every instruction-set path this machine runs, with every
// segment length the choice can give: the prime count and every cell after
// every pass, from any starting contents and at every alignment of the work
// array, against primes found by trial division; and no store outside the
// 50,001 cells. And the choice of path and segment length itself.
#include "sieve/sieve_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/sieve_kernels.h"

namespace {

bool IsPrime(std::int32_t n) {
  if (n < 2) return false;
  for (std::int32_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

std::int32_t PrimesUpTo(std::int32_t highest) {
  std::int32_t count = 0;
  for (std::int32_t n = 2; n <= highest; ++n) count += IsPrime(n) ? 1 : 0;
  return count;
}

// What a pass leaves: 1 in every composite cell (a multiple of a smaller
// prime), 0 in cells 0 and 1 and in the primes.
std::vector<std::int32_t> ExpectedCells() {
  std::vector<std::int32_t> cells(kCellCount);
  for (std::int32_t k = 0; k < kCellCount; ++k) cells[k] = (k >= 4 && !IsPrime(k)) ? 1 : 0;
  return cells;
}

// The index of the first cell that differs, or -1.
std::int32_t FirstDifference(const std::int32_t* cells, const std::vector<std::int32_t>& expected) {
  for (std::int32_t k = 0; k < kCellCount; ++k) {
    if (cells[k] != expected[k]) return k;
  }
  return -1;
}

class SievePassTest : public ::testing::TestWithParam<SieveKernel> {
 protected:
  void SetUp() override {
    if (!ChooseSieveKernel(GetParam())) GTEST_SKIP() << "this machine does not run the path";
    ASSERT_TRUE(SieveKernelInForce(GetParam()));
  }
  void TearDown() override {
    ChooseSievePath(SupportedSievePath());
    ChooseSieveSegmentCells(SupportedSieveSegmentCells());
  }
};

TEST_P(SievePassTest, EveryPassCountsThePrimesAndLeavesTheSameCells) {
  const std::int32_t primes = PrimesUpTo(kHighestIndex);
  ASSERT_EQ(primes, 5133);
  const std::vector<std::int32_t> expected = ExpectedCells();

  // Starting contents: zero-filled as from the heap, all marked, values
  // other than 0 and 1, and a mix; then each pass starts from the last.
  const struct {
    const char* name;
    std::int32_t (*cell)(std::int32_t k);
  } starts[] = {
      {"zeros", [](std::int32_t) { return std::int32_t{0}; }},
      {"ones", [](std::int32_t) { return std::int32_t{1}; }},
      {"minus one", [](std::int32_t) { return std::int32_t{-1}; }},
      {"mixed", [](std::int32_t k) { return static_cast<std::int32_t>(k * 2654435761u); }},
      {"primes marked", [](std::int32_t k) { return IsPrime(k) ? 1 : 0; }},
  };
  std::vector<std::int32_t> cells(kCellCount);
  for (const auto& start : starts) {
    for (std::int32_t k = 0; k < kCellCount; ++k) cells[k] = start.cell(k);
    for (int pass = 1; pass <= 3; ++pass) {
      ASSERT_EQ(SievePass(cells.data()), primes) << start.name << ", pass " << pass;
      ASSERT_EQ(FirstDifference(cells.data(), expected), -1) << start.name << ", pass " << pass;
    }
  }
}

// The vector stores and loads start at the first aligned cell; every start
// of a 4-byte aligned array modulo 64 bytes is tried, with guard cells on
// both sides that no pass may touch.
TEST_P(SievePassTest, AnyAlignmentAndNoStoreOutsideTheCells) {
  constexpr std::int32_t kGuardCells = 32;
  constexpr std::int32_t kGuard = 0x5A5A5A5A;
  const std::vector<std::int32_t> expected = ExpectedCells();
  std::vector<std::int32_t> block(kCellCount + 3 * kGuardCells);
  const auto address = reinterpret_cast<std::uintptr_t>(block.data());
  const std::int32_t aligned = static_cast<std::int32_t>(((64 - address % 64) % 64) / 4);
  for (std::int32_t shift = 0; shift < 16; ++shift) {
    std::fill(block.begin(), block.end(), kGuard);
    std::int32_t* cells = block.data() + aligned + kGuardCells + shift;
    ASSERT_EQ(SievePass(cells), 5133) << "shift " << shift;
    EXPECT_EQ(FirstDifference(cells, expected), -1) << "shift " << shift;
    for (std::int32_t* guard = block.data(); guard < cells; ++guard) {
      ASSERT_EQ(*guard, kGuard) << "shift " << shift << ", cell " << guard - cells;
    }
    for (std::int32_t* guard = cells + kCellCount; guard < block.data() + block.size(); ++guard) {
      ASSERT_EQ(*guard, kGuard) << "shift " << shift << ", cell " << guard - cells;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SievePassTest, AllSieveKernels(), SieveKernelTestName);

// The emulated processor's path, where the run names one: the vector path
// with the vectors, plain without.
TEST(SievePathTest, TheExpectedPathIsChosen) { EXPECT_TRUE(TheExpectedPathIsChosen()); }

// The path table of each target: the paths its build has code for, by the
// names that the benchmark and the tests use, plain first and each family
// from narrowest to widest (the choice takes the last that runs).
TEST(SievePathTest, EachTargetHasItsFamilysPaths) {
#if defined(__x86_64__) || defined(__i386__)
  const std::vector<std::string> expected = {"plain", "sse2", "avx2"};
#elif defined(__aarch64__) || (defined(__arm__) && defined(__ARM_PCS_VFP))
  const std::vector<std::string> expected = {"plain", "neon"};
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
  const std::vector<std::string> expected = {"plain", "vsx"};
#elif defined(__riscv) && __riscv_xlen == 64 && defined(__linux__)
  const std::vector<std::string> expected = {"plain", "rvv"};
#elif defined(__s390x__) && defined(__linux__)
  const std::vector<std::string> expected = {"plain", "zvector"};
#elif defined(__wasm_simd128__)
  const std::vector<std::string> expected = {"plain", "simd128"};
#else
  const std::vector<std::string> expected = {"plain"};
#endif
  std::vector<std::string> names;
  for (const SievePath& path : SievePaths()) names.emplace_back(path.name);
  EXPECT_EQ(names, expected);
}

// Every row says what it is and has its functions; a name finds its row and
// nothing else, and plain runs everywhere.
TEST(SievePathTest, EveryRowIsWhole) {
  for (const SievePath& path : SievePaths()) {
    SCOPED_TRACE(path.name);
    EXPECT_NE(std::string(path.family), "");
    EXPECT_NE(std::string(path.needs), "");
    EXPECT_GE(path.width, 0);
    EXPECT_NE(path.runs, nullptr);
    EXPECT_NE(path.pass, nullptr);
    EXPECT_EQ(FindSievePath(path.name), &path);
  }
  EXPECT_TRUE(SievePathRuns(SievePaths()[0]));
  EXPECT_EQ(SievePaths()[0].width, 1);
  for (const char* name : {"", "mmx", "Plain", "avx"}) EXPECT_EQ(FindSievePath(name), nullptr);
}

// Each target's widest path where the build has it in its baseline; 32-bit
// Arm and x86 choose at run time. A WebAssembly module has SIMD or not as it
// was built, the program's twice.
TEST(SievePathTest, TheBaselinePathOfTheTarget) {
  const std::string chosen = SupportedSievePath().name;
#if defined(__wasm_simd128__)
  EXPECT_EQ(chosen, "simd128");
#elif defined(__wasm__)
  EXPECT_EQ(chosen, "plain");
#elif defined(__aarch64__)
  EXPECT_EQ(chosen, "neon");
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
  EXPECT_EQ(chosen, "vsx");
#else
  GTEST_SKIP() << "the path is chosen at run time here";
#endif
}

// Three quarters of the level-1 data cache at most; the shortest length for
// a small cache, or none reported (0).
TEST(SievePathTest, TheSegmentLengthFitsTheCache) {
  const struct {
    std::int32_t cacheBytes;
    std::int32_t segmentCells;
  } cases[] = {{0, 4096},         {16 * 1024, 4096},   {32 * 1024 - 4, 4096},
               {32 * 1024, 6144}, {43688, 6144},       {43692, 8192},
               {48 * 1024, 8192}, {1024 * 1024, 8192}, {-1, 4096}};
  for (const auto& c : cases) {
    EXPECT_EQ(SieveSegmentCellsFor(c.cacheBytes), c.segmentCells) << c.cacheBytes << " bytes";
  }
  // Whatever this processor reports, the choice is a length the tests cover.
  const std::int32_t chosen = SupportedSieveSegmentCells();
  EXPECT_NE(std::find(std::begin(kSieveSegmentLengths), std::end(kSieveSegmentLengths), chosen),
            std::end(kSieveSegmentLengths))
      << chosen;
#if defined(__wasm__)
  // WebAssembly has no cache to ask: the length for a 32 KB cache.
  EXPECT_EQ(chosen, 6144);
#endif
}

TEST(SievePathTest, EveryX86ProcessorOf64BitsRunsSse2) {
#if defined(__x86_64__)
  EXPECT_TRUE(SievePathRuns(*FindSievePath("sse2")));
  EXPECT_NE(std::string(SupportedSievePath().name), "plain");
#else
  GTEST_SKIP() << "not x86-64";
#endif
}

}  // namespace
