// Reproducible streams of test inputs and a digest of the texts made from
// them, so that a large set of printed texts can be compared across builds
// (every processor and compiler) through a checked-in 64-bit number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// SplitMix64: the same stream from the same seed on every target, unlike
// the standard library's distributions, whose results are unspecified.
struct TestRandom {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound) for bound < 2^32 (the bias is below 2^-32).
  std::uint32_t Below(std::uint32_t bound) {
    return static_cast<std::uint32_t>(((Next() >> 32) * bound) >> 32);
  }
};

// FNV-1a over every text in order, each followed by a line end, so that
// moving a byte from one text to the next changes the digest.
struct TextDigest {
  std::uint64_t value = 0xCBF29CE484222325;
  std::uint64_t texts = 0;
  std::string first;  // the first text, to show beside a digest that differs
  void Add(const char* text, std::size_t length) {
    if (texts++ == 0) first.assign(text, length);
    for (std::size_t i = 0; i <= length; ++i) {
      const unsigned char byte = i < length ? static_cast<unsigned char>(text[i]) : '\n';
      value = (value ^ byte) * 0x100000001B3;
    }
  }
  std::string Hex() const {
    char hex[19];
    std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(value));
    return hex;
  }
};
