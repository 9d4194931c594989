// The reference for the benchmark: one sieve pass written as plainly as it
// is said. Only the benchmark uses it; the program never does.
#pragma once

#include <cstdint>

// Clears cells 0..50,000, then marks the multiples of every unmarked
// candidate from 2; returns the number of primes counted.
std::int32_t ReferencePass(std::int32_t* cells);
