// GoogleTest shows a sieve path by its name ("avx2") in the messages of the
// tests that go through every path, not as the bytes of a scoped enum.
#pragma once

#include <ostream>

#include "app/sieve_pass.h"

inline void PrintTo(SievePath path, std::ostream* out) { *out << SievePathName(path); }
