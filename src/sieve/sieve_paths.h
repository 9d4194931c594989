// The path table: every path of the sieve pass that this build has code
// for, one row each (SievePath, sieve_pass.h: name, family, width, what it
// needs, its detection and its kernel). Internal to the pass's files: the
// choice (sieve_pass.cpp) and the kernel files include it.
//
// Everything else follows from the rows: the choice takes the last row that
// runs on this processor, the path tests and the store trace go through
// every row, the benchmark times every row that runs and lists them in its
// help. So a new path is
// - a kernel file, sieve_<family>.cpp, compiled wherever its family's
//   condition below holds (the build compiles every file of src/sieve),
//   with its detection (`runs`) and its pass (`pass`, SegmentedPass over its
//   own clearing and scan, sieve_segments.h);
// - its block here: the family's condition, the two functions, and the row,
//   after the narrower paths of its family;
// - the lines that tell people which processor takes it: the README's and
//   the manual page's table, and the package README's line for that
//   processor (cmake/packaging.cmake, checked by tests/package);
// - where the emulator's processor needs an option to have the
//   instructions, the sieve's tests once more with it and without
//   (sievebench_sieve_tests_on, tests/CMakeLists.txt).
#pragma once

#include <cstdint>

#include "sieve/sieve_pass.h"

// ---- Any processor: sieve_plain.cpp -------------------------------------------

bool RunsOnAnyProcessor();
std::int32_t SievePassPlain(std::int32_t* cells, std::int32_t segmentCells);

// ---- x86, 32 and 64 bits: sieve_x86.cpp ---------------------------------------

#if defined(__x86_64__) || defined(__i386__)
#define SIEVEBENCH_X86 1
bool ProcessorRunsSse2();
std::int32_t SievePassSse2(std::int32_t* cells, std::int32_t segmentCells);
bool ProcessorRunsAvx2();
std::int32_t SievePassAvx2(std::int32_t* cells, std::int32_t segmentCells);
#else
#define SIEVEBENCH_X86 0
#endif

// ---- Arm: sieve_arm.cpp --------------------------------------------------------

// AArch64, and 32-bit Arm with the hard-float calls.
#if defined(__aarch64__) || (defined(__arm__) && defined(__ARM_PCS_VFP))
#define SIEVEBENCH_NEON 1
bool ProcessorRunsNeon();
std::int32_t SievePassNeon(std::int32_t* cells, std::int32_t segmentCells);
#else
#define SIEVEBENCH_NEON 0
#endif

// ---- POWER: sieve_power.cpp ----------------------------------------------------

#if defined(__powerpc64__) && defined(__VSX__)
#define SIEVEBENCH_VSX 1
bool ProcessorRunsVsx();
std::int32_t SievePassVsx(std::int32_t* cells, std::int32_t segmentCells);
#else
#define SIEVEBENCH_VSX 0
#endif

// ---- WebAssembly: sieve_wasm.cpp -----------------------------------------------

// A module built with -msimd128.
#if defined(__wasm_simd128__)
#define SIEVEBENCH_WASM_SIMD 1
bool ProcessorRunsSimd128();
std::int32_t SievePassSimd128(std::int32_t* cells, std::int32_t segmentCells);
#else
#define SIEVEBENCH_WASM_SIMD 0
#endif

// ---- RISC-V, 64 bits, on Linux: sieve_riscv.cpp -----------------------------

#if defined(__riscv) && __riscv_xlen == 64 && defined(__linux__)
#define SIEVEBENCH_RVV 1
bool ProcessorRunsRvv();
std::int32_t SievePassRvv(std::int32_t* cells, std::int32_t segmentCells);
#else
#define SIEVEBENCH_RVV 0
#endif

// ---- IBM Z, on Linux: sieve_s390x.cpp ------------------------------------------

#if defined(__s390x__) && defined(__linux__)
#define SIEVEBENCH_ZVECTOR 1
bool ProcessorRunsZvector();
std::int32_t SievePassZvector(std::int32_t* cells, std::int32_t segmentCells);
#else
#define SIEVEBENCH_ZVECTOR 0
#endif

// ---- The table -----------------------------------------------------------------

inline constexpr SievePath kSievePathTable[] = {
    {"plain", "no vector instructions", 1, "any processor", RunsOnAnyProcessor, SievePassPlain},
#if SIEVEBENCH_X86
    {"sse2", "SSE2", 4, "every x86-64", ProcessorRunsSse2, SievePassSse2},
    {"avx2", "AVX2", 8, "where the system saves its 256-bit registers", ProcessorRunsAvx2,
     SievePassAvx2},
#endif
#if SIEVEBENCH_NEON
    {"neon", "NEON", 4, "every AArch64; 32-bit Arm with NEON", ProcessorRunsNeon, SievePassNeon},
#endif
#if SIEVEBENCH_VSX
    {"vsx", "VSX", 4, "every POWER8 and later", ProcessorRunsVsx, SievePassVsx},
#endif
#if SIEVEBENCH_RVV
    {"rvv", "RISC-V's vector extension", 0, "where the system reports V", ProcessorRunsRvv,
     SievePassRvv},
#endif
#if SIEVEBENCH_ZVECTOR
    {"zvector", "IBM Z's vector facility", 4, "z13 and later, where the system reports it",
     ProcessorRunsZvector, SievePassZvector},
#endif
#if SIEVEBENCH_WASM_SIMD
    {"simd128", "WebAssembly's SIMD", 4, "a module built with SIMD", ProcessorRunsSimd128,
     SievePassSimd128},
#endif
};
