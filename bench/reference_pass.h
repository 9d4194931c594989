// The reference for the benchmark: one sieve pass written as plainly as it
// is said. Only the benchmark uses it; the program never does.
#pragma once

#include <cstdint>

// Clears cells 0..50,000, then marks the multiples of every unmarked
// candidate from 2; returns the number of primes counted.
//
// The same pass in four copies, whose code starts `kOffset` bytes (0, 16, 32
// or 48) past the start of a 64-byte instruction-cache line. How fast the
// plain loop runs depends on where its small inner loops fall on those lines
// (by up to 1.7 times, measured), so the benchmark times all four and takes
// the fastest as the reference, whatever the compiler and the linker do.
template <int kOffset>
std::int32_t ReferencePassAt(std::int32_t* cells);

extern template std::int32_t ReferencePassAt<0>(std::int32_t* cells);
extern template std::int32_t ReferencePassAt<16>(std::int32_t* cells);
extern template std::int32_t ReferencePassAt<32>(std::int32_t* cells);
extern template std::int32_t ReferencePassAt<48>(std::int32_t* cells);
