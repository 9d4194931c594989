// The tests that go through every sieve path with every segment length:
// their parameter, its name in the test names, and its choice.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

#include "sieve/sieve_pass.h"

// A path and a segment length.
using SieveKernel = std::tuple<SievePath, std::int32_t>;

// GoogleTest shows a path by its name ("avx2") in the tests' messages, not
// as the bytes of a scoped enum.
inline void PrintTo(SievePath path, std::ostream* out) { *out << SievePathName(path); }

// "avx2_8192": the test name's last part.
inline std::string SieveKernelName(const SieveKernel& kernel) {
  return std::string(SievePathName(std::get<0>(kernel))) + "_" +
         std::to_string(std::get<1>(kernel));
}

// Makes the passes use the kernel; false, choosing nothing, where this
// machine does not run its path.
inline bool ChooseSieveKernel(const SieveKernel& kernel) {
  const auto [path, segmentCells] = kernel;
  if (!SievePathRuns(path)) return false;
  ChooseSievePath(path);
  ChooseSieveSegmentCells(segmentCells);
  return true;
}

// Whether the kernel chosen is the one the passes use: a test of a path
// asserts it before it counts, or with the choice broken it would test the
// processor's own path under another's name.
inline ::testing::AssertionResult SieveKernelInForce(const SieveKernel& kernel) {
  const SieveKernel inForce = {ChosenSievePath(), ChosenSieveSegmentCells()};
  if (inForce == kernel) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "asked for " << SieveKernelName(kernel)
                                       << ", the passes use " << SieveKernelName(inForce);
}

// Every path with every segment length, and their test names.
inline auto AllSieveKernels() {
  return ::testing::Combine(::testing::ValuesIn(kSievePaths),
                            ::testing::ValuesIn(kSieveSegmentLengths));
}
inline std::string SieveKernelTestName(const ::testing::TestParamInfo<SieveKernel>& info) {
  return SieveKernelName(info.param);
}
