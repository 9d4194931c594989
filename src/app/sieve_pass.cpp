// One sieve pass over the 50,001 cells, on the widest x86 vector
// instructions that the processor and the operating system allow.
//
// A pass makes the stores and tests of the plain loop
//
//   for k in 0..50000: cells[k] = 0
//   for i in 2..50000: if cells[i] == 0: count += 1
//                        for k = 2i, 3i, .. <= 50000: cells[k] = 1
//
// and no others: 50,001 clearing stores (one per cell), 49,999 candidate
// tests (one per cell from 2) and 124,821 marking stores, each one store of 1
// into a cell that the plain loop marks, as often as the plain loop marks it.
// Every test reads the cell after every mark that the plain loop makes in it
// before that test, so it reads what the plain loop reads, and the count and
// the cells come out the same after every pass, from any starting contents.
// What differs is the width of the clearing stores and of the tests, and the
// order of marks that no test reads in between:
//
// 1. Clearing, with the widest aligned stores of the path.
// 2. Small primes (below kSmallPrimeLimit): candidates 2..511 are tested one
//    by one, and each prime marks its multiples below 512 at once. Its marks
//    from 512 up are made afterwards, one block of kMarkBlockCells at a time,
//    every small prime in turn in each block: the block stays in the level-1
//    data cache while all of them mark it, where a sweep per prime would
//    bring the whole 200 KB array through that cache 97 times. No candidate
//    at 512 or above is tested before these marks are all made.
// 3. Candidates 512..25,000, a window of 4 or 8 at a time (one at a time on
//    the plain path): the window is compared with 0 as a whole, then every
//    prime in it, in order, makes all of its marks. A window that starts at
//    w >= 8 already holds its final values once the primes below w have
//    marked, because a prime p in it marks from 2p >= 2w >= w + 8.
// 4. Candidates 25,001..50,000: their first multiple, 2i, lies above 50,000,
//    so they mark nothing; they are compared and counted.
//
// The work array need not be 32-byte aligned (GlobalAlloc gives 8 or 16):
// the vector stores and loads start at the first aligned cell, and the cells
// before it, and after the last whole vector, are handled one at a time.
#include "app/sieve_pass.h"

#include <cstddef>
#include <cstdint>

#include "app/sieve_benchmark.h"

#if defined(__x86_64__) || defined(__i386__)
#define SIEVEBENCH_X86 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define SIEVEBENCH_X86 0
#endif

// The functions with the pass's loops are called, never inlined, and start
// on a 64-byte boundary, so that each loop keeps its place within the
// instruction-cache lines whatever else the program holds: a small marking
// loop moved across a line boundary was measured at up to 1.7 times its time.
#define SIEVEBENCH_LOOP_CODE __attribute__((aligned(64), noinline))

namespace {

// ---- The work of a pass, and its tally in the counting build ---------------

constexpr std::int32_t kSmallPrimeLimit = 512;  // primes below it mark block by block
constexpr std::int32_t kMarkBlockCells = 4096;  // 16 KB: half the 32 KB level-1 data cache
constexpr std::int32_t kLastMarkingCandidate = kHighestIndex / 2;  // 2i <= 50,000

constexpr std::int32_t PrimesBelow(std::int32_t limit) {
  std::int32_t count = 0;
  for (std::int32_t n = 2; n < limit; ++n) {
    bool prime = true;
    for (std::int32_t d = 2; d * d <= n; ++d) prime = prime && n % d != 0;
    count += prime ? 1 : 0;
  }
  return count;
}
// The unmarked cells below the limit, after step 2's tests, are its primes.
constexpr std::int32_t kSmallPrimeCount = PrimesBelow(kSmallPrimeLimit);
static_assert(kSmallPrimeCount == 97);
// Windows of step 3 start at kSmallPrimeLimit or later, so at 8 or later.
static_assert(kSmallPrimeLimit >= 8 && kSmallPrimeLimit <= kLastMarkingCandidate);

}  // namespace

#ifdef SIEVEBENCH_COUNT_WORK
SieveWorkCount sieveWorkCount;
#define TALLY(kind, first, n) TallyCells(sieveWorkCount.kind, (first), (n))
namespace {
void TallyCells(std::int32_t* tally, std::int32_t first, std::int32_t n) {
  for (std::int32_t index = first; index < first + n; ++index) ++tally[index];
}
}  // namespace
#else
#define TALLY(kind, first, n) static_cast<void>(0)
#endif

namespace {

// Every store into the cells and every test goes through these, or is
// tallied next to its vector instruction.
inline void ClearCell(std::int32_t* cells, std::int32_t index) {
  cells[index] = 0;
  TALLY(clears, index, 1);
}

inline void MarkCell(std::int32_t* cells, std::int32_t index) {
  cells[index] = 1;
  TALLY(marks, index, 1);
}

inline bool IsUnmarked(const std::int32_t* cells, std::int32_t index) {
  TALLY(tests, index, 1);
  return cells[index] == 0;
}

// The marking loop of the plain pass.
inline void MarkMultiples(std::int32_t* cells, std::int32_t prime) {
  for (std::int32_t k = prime + prime; k <= kHighestIndex; k += prime) MarkCell(cells, k);
}

// Tests one candidate and, if it is a prime, makes its marks; returns 1 for
// a prime, else 0.
inline std::int32_t TestAndMark(std::int32_t* cells, std::int32_t candidate) {
  if (!IsUnmarked(cells, candidate)) return 0;
  MarkMultiples(cells, candidate);
  return 1;
}

// The first index from `from` on whose cell starts on a multiple of
// `alignment` bytes (a power of two). Cells are 4-byte aligned.
inline std::int32_t AlignedIndex(const std::int32_t* cells, std::int32_t from,
                                 std::uintptr_t alignment) {
  const auto address = reinterpret_cast<std::uintptr_t>(cells + from);
  const std::uintptr_t gap = (alignment - (address & (alignment - 1))) & (alignment - 1);
  return from + static_cast<std::int32_t>(gap / sizeof(std::int32_t));
}

// Step 2: tests candidates 2 .. kSmallPrimeLimit - 1 and makes all the marks
// of the primes among them; returns how many there are. Plain code, shared by
// every path (and kept out of the vector functions, so that its two small
// arrays never ask for a 32-byte aligned stack frame).
SIEVEBENCH_LOOP_CODE std::int32_t MarkSmallPrimes(std::int32_t* cells) {
  std::int32_t prime[kSmallPrimeCount];
  std::int32_t next[kSmallPrimeCount];  // the prime's next multiple to mark
  std::int32_t found = 0;
  for (std::int32_t i = 2; i < kSmallPrimeLimit; ++i) {
    if (!IsUnmarked(cells, i)) continue;
    std::int32_t k = i + i;
    for (; k < kSmallPrimeLimit; k += i) MarkCell(cells, k);
    prime[found] = i;
    next[found] = k;
    ++found;
  }
  for (std::int32_t first = kSmallPrimeLimit; first <= kHighestIndex; first += kMarkBlockCells) {
    const std::int32_t last =
        first + kMarkBlockCells - 1 < kHighestIndex ? first + kMarkBlockCells - 1 : kHighestIndex;
    for (std::int32_t j = 0; j < found; ++j) {
      const std::int32_t p = prime[j];
      std::int32_t k = next[j];
      // Four marks per round: one store each, with a quarter of the loop tests.
      for (; k <= last - 3 * p; k += 4 * p) {
        MarkCell(cells, k);
        MarkCell(cells, k + p);
        MarkCell(cells, k + 2 * p);
        MarkCell(cells, k + 3 * p);
      }
      for (; k <= last; k += p) MarkCell(cells, k);
      next[j] = k;
    }
  }
  return found;
}

// ---- Plain path -------------------------------------------------------------

SIEVEBENCH_LOOP_CODE void ClearCellsPlain(std::int32_t* cells) {
  // A zero the compiler cannot see, so that the loop stays these stores
  // rather than becoming a call to memset.
  std::int32_t zero = 0;
  asm("" : "+r"(zero));
  for (std::int32_t index = 0; index <= kHighestIndex; ++index) {
    cells[index] = zero;
    TALLY(clears, index, 1);
  }
}

// Steps 3 and 4, one candidate at a time.
SIEVEBENCH_LOOP_CODE std::int32_t ScanPlain(std::int32_t* cells) {
  std::int32_t count = 0;
  std::int32_t i = kSmallPrimeLimit;
  for (; i <= kLastMarkingCandidate; ++i) count += TestAndMark(cells, i);
  // Counted without a branch: a branch here would guess wrong at most primes.
  for (; i <= kHighestIndex; ++i) count += IsUnmarked(cells, i) ? 1 : 0;
  return count;
}

// ---- SSE2 path: 4 cells per vector ------------------------------------------

#if SIEVEBENCH_X86

constexpr std::int32_t kSse2Lanes = 4;

SIEVEBENCH_LOOP_CODE __attribute__((target("sse2"))) void ClearCellsSse2(std::int32_t* cells) {
  std::int32_t index = 0;
  for (const std::int32_t first = AlignedIndex(cells, 0, 16); index < first; ++index) {
    ClearCell(cells, index);
  }
  __m128i zero = _mm_setzero_si128();
  asm("" : "+x"(zero));  // see ClearCellsPlain
  for (; index + kSse2Lanes <= kCellCount; index += kSse2Lanes) {
    _mm_store_si128(reinterpret_cast<__m128i*>(cells + index), zero);
    TALLY(clears, index, kSse2Lanes);
  }
  for (; index <= kHighestIndex; ++index) ClearCell(cells, index);
}

SIEVEBENCH_LOOP_CODE __attribute__((target("sse2"))) std::int32_t ScanSse2(std::int32_t* cells) {
  std::int32_t count = 0;
  std::int32_t i = kSmallPrimeLimit;
  for (const std::int32_t first = AlignedIndex(cells, i, 16); i < first; ++i) {
    count += TestAndMark(cells, i);
  }
  const __m128i zero = _mm_setzero_si128();
  // Step 3: each set bit of `unmarked` is a prime of the window.
  for (; i <= kLastMarkingCandidate; i += kSse2Lanes) {
    const __m128i window = _mm_load_si128(reinterpret_cast<const __m128i*>(cells + i));
    TALLY(tests, i, kSse2Lanes);
    auto unmarked =
        static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(window, zero))));
    while (unmarked != 0) {
      const std::int32_t prime = i + __builtin_ctz(unmarked);
      unmarked &= unmarked - 1;
      ++count;
      MarkMultiples(cells, prime);
    }
  }
  // Step 4: a lane of `unmarkedLanes` counts the unmarked cells that passed
  // through it (each compare gives -1 for an unmarked cell).
  __m128i unmarkedLanes = _mm_setzero_si128();
  for (; i + kSse2Lanes <= kCellCount; i += kSse2Lanes) {
    const __m128i window = _mm_load_si128(reinterpret_cast<const __m128i*>(cells + i));
    TALLY(tests, i, kSse2Lanes);
    unmarkedLanes = _mm_sub_epi32(unmarkedLanes, _mm_cmpeq_epi32(window, zero));
  }
  unmarkedLanes = _mm_add_epi32(unmarkedLanes, _mm_shuffle_epi32(unmarkedLanes, 0x4E));
  unmarkedLanes = _mm_add_epi32(unmarkedLanes, _mm_shuffle_epi32(unmarkedLanes, 0xB1));
  count += _mm_cvtsi128_si32(unmarkedLanes);
  for (; i <= kHighestIndex; ++i) count += IsUnmarked(cells, i) ? 1 : 0;
  return count;
}

// ---- AVX2 path: 8 cells per vector ------------------------------------------

constexpr std::int32_t kAvx2Lanes = 8;

SIEVEBENCH_LOOP_CODE __attribute__((target("avx2"))) void ClearCellsAvx2(std::int32_t* cells) {
  std::int32_t index = 0;
  for (const std::int32_t first = AlignedIndex(cells, 0, 32); index < first; ++index) {
    ClearCell(cells, index);
  }
  __m256i zero = _mm256_setzero_si256();
  asm("" : "+x"(zero));  // see ClearCellsPlain
  for (; index + kAvx2Lanes <= kCellCount; index += kAvx2Lanes) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(cells + index), zero);
    TALLY(clears, index, kAvx2Lanes);
  }
  for (; index <= kHighestIndex; ++index) ClearCell(cells, index);
}

// As ScanSse2, 8 lanes wide.
SIEVEBENCH_LOOP_CODE __attribute__((target("avx2"))) std::int32_t ScanAvx2(std::int32_t* cells) {
  std::int32_t count = 0;
  std::int32_t i = kSmallPrimeLimit;
  for (const std::int32_t first = AlignedIndex(cells, i, 32); i < first; ++i) {
    count += TestAndMark(cells, i);
  }
  const __m256i zero = _mm256_setzero_si256();
  for (; i <= kLastMarkingCandidate; i += kAvx2Lanes) {
    const __m256i window = _mm256_load_si256(reinterpret_cast<const __m256i*>(cells + i));
    TALLY(tests, i, kAvx2Lanes);
    auto unmarked = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(window, zero))));
    while (unmarked != 0) {
      const std::int32_t prime = i + __builtin_ctz(unmarked);
      unmarked &= unmarked - 1;
      ++count;
      MarkMultiples(cells, prime);
    }
  }
  __m256i unmarkedLanes = _mm256_setzero_si256();
  for (; i + kAvx2Lanes <= kCellCount; i += kAvx2Lanes) {
    const __m256i window = _mm256_load_si256(reinterpret_cast<const __m256i*>(cells + i));
    TALLY(tests, i, kAvx2Lanes);
    unmarkedLanes = _mm256_sub_epi32(unmarkedLanes, _mm256_cmpeq_epi32(window, zero));
  }
  __m128i half = _mm_add_epi32(_mm256_castsi256_si128(unmarkedLanes),
                               _mm256_extracti128_si256(unmarkedLanes, 1));
  half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
  half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1));
  count += _mm_cvtsi128_si32(half);
  for (; i <= kHighestIndex; ++i) count += IsUnmarked(cells, i) ? 1 : 0;
  return count;
}

// XCR0, the register in which the operating system says which register
// states it saves; readable once CPUID reports OSXSAVE.
std::uint64_t ReadXcr0() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

#endif  // SIEVEBENCH_X86

// ---- The choice of path -----------------------------------------------------

struct SieveKernel {
  SievePath path;  // the path the passes use
  bool chosen;     // whether `path` has been chosen yet
};
SieveKernel sieveKernel = {kSievePathPlain, false};

}  // namespace

SievePath SupportedSievePath() {
#if SIEVEBENCH_X86
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  // __get_cpuid also finds out, on 32-bit x86, whether there is a CPUID.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return kSievePathPlain;
  constexpr unsigned kSse = bit_SSE | bit_SSE2;
  if ((edx & kSse) != kSse) return kSievePathPlain;
  // To the compiler, AVX2 code may also use SSE3 to SSE4.2 and POPCNT; the
  // system has to save the SSE registers and the upper halves of the YMM
  // registers (XCR0 bits 1 and 2), which it says once it sets OSXSAVE.
  constexpr unsigned kAvx =
      bit_SSE3 | bit_SSSE3 | bit_SSE4_1 | bit_SSE4_2 | bit_POPCNT | bit_AVX | bit_OSXSAVE;
  constexpr std::uint64_t kXcr0SseAndYmm = 0x6;
  if ((ecx & kAvx) == kAvx && (ReadXcr0() & kXcr0SseAndYmm) == kXcr0SseAndYmm &&
      __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0) {
    return kSievePathAvx2;
  }
  return kSievePathSse2;
#else
  return kSievePathPlain;
#endif
}

void ChooseSievePath(SievePath path) {
  sieveKernel.path = path;
  sieveKernel.chosen = true;
}

SievePath ChosenSievePath() {
  if (!sieveKernel.chosen) ChooseSievePath(SupportedSievePath());
  return sieveKernel.path;
}

const char* SievePathName(SievePath path) {
  switch (path) {
    case kSievePathAvx2:
      return "avx2";
    case kSievePathSse2:
      return "sse2";
    case kSievePathPlain:
      break;
  }
  return "plain";
}

std::int32_t SievePass(std::int32_t* cells) {
  std::int32_t count = 0;
  switch (ChosenSievePath()) {
#if SIEVEBENCH_X86
    case kSievePathAvx2:
      ClearCellsAvx2(cells);
      count = MarkSmallPrimes(cells);
      return count + ScanAvx2(cells);
    case kSievePathSse2:
      ClearCellsSse2(cells);
      count = MarkSmallPrimes(cells);
      return count + ScanSse2(cells);
#endif
    default:
      ClearCellsPlain(cells);
      count = MarkSmallPrimes(cells);
      return count + ScanPlain(cells);
  }
}
