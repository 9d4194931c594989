// The tests that go through every sieve path with every segment length:
// their parameter, its name in the test names, and its choice.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "sieve/sieve_pass.h"

// A path (a row of the path table) and a segment length.
using SieveKernel = std::tuple<const SievePath*, std::int32_t>;

// GoogleTest shows a path by its name ("avx2") in the tests' messages, not
// as an address.
inline void PrintTo(const SievePath* path, std::ostream* out) { *out << path->name; }

// "avx2_8192": the test name's last part.
inline std::string SieveKernelName(const SieveKernel& kernel) {
  return std::string(std::get<0>(kernel)->name) + "_" + std::to_string(std::get<1>(kernel));
}

// Makes the passes use the kernel; false, choosing nothing, where this
// machine does not run its path.
inline bool ChooseSieveKernel(const SieveKernel& kernel) {
  const auto [path, segmentCells] = kernel;
  if (!SievePathRuns(*path)) return false;
  ChooseSievePath(*path);
  ChooseSieveSegmentCells(segmentCells);
  return true;
}

// Whether the kernel chosen is the one the passes use: a test of a path
// asserts it before it counts, or with the choice broken it would test the
// processor's own path under another's name.
inline ::testing::AssertionResult SieveKernelInForce(const SieveKernel& kernel) {
  const SieveKernel inForce = {&ChosenSievePath(), ChosenSieveSegmentCells()};
  if (inForce == kernel) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "asked for " << SieveKernelName(kernel)
                                       << ", the passes use " << SieveKernelName(inForce);
}

// Under an emulator started for a processor with or without its vector
// instructions (tests/CMakeLists.txt), SIEVEBENCH_EXPECTED_PATH names the
// path that the choice must take there: without it, a detection that never
// saw the vectors would skip the vector path's tests and pass.
inline ::testing::AssertionResult TheExpectedPathIsChosen() {
  const char* expected = std::getenv("SIEVEBENCH_EXPECTED_PATH");
  if (expected == nullptr) return ::testing::AssertionSuccess() << "no path expected";
  const char* chosen = SupportedSievePath().name;
  if (std::string(chosen) == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the choice is " << chosen << ", not " << expected;
}

// Every path of the build with every segment length, and their test names.
inline std::vector<const SievePath*> AllSievePaths() {
  std::vector<const SievePath*> paths;
  for (const SievePath& path : SievePaths()) paths.push_back(&path);
  return paths;
}
inline auto AllSieveKernels() {
  return ::testing::Combine(::testing::ValuesIn(AllSievePaths()),
                            ::testing::ValuesIn(kSieveSegmentLengths));
}
inline std::string SieveKernelTestName(const ::testing::TestParamInfo<SieveKernel>& info) {
  return SieveKernelName(info.param);
}
