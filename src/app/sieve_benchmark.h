// The benchmark: 50,000 sieve passes over 0..50,000, timed, with the two
// result lines and the closing wait for a typed line.
#pragma once

#include <cstdint>

#include "numeric/extended.h"
#include "sieve/sieve_pass.h"

// The passes between the clock readings; the cells and their count
// (kCellCount) are the sieve pass's.
constexpr std::int32_t kPassCount = 50000;

// Runs the whole benchmark once; returns the exit code, 0.
std::int32_t RunSieveBenchmark();

// 1000 x (t2 - t1) in extended precision, rounded down. The readings are
// seconds since midnight as the routine keeps them, stored as 64-bit doubles
// (so the bits of an 80-bit reading that a double lacks never count); a
// second reading below the first means the run crossed midnight, and a day
// (86,400 s) is added to the difference.
Extended ElapsedMilliseconds(double t1, double t2);
