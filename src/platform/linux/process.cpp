// Heap, local time, waiting and process exit.
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/linux/faults.h"
#include "platform/linux/terminal_console.h"
#include "platform/win32.h"

namespace {

// Negative means no limit; from 0 up it is the number of allocations still to succeed.
std::atomic<int> allocationsBeforeFailure{-1};
std::atomic<bool> freeFails{false};
std::atomic<int> liveBlocks{0};

}  // namespace

void FailGlobalAllocAfter(int successes) { allocationsBeforeFailure = successes; }
void FailGlobalFree(bool fail) { freeFails = fail; }
int LiveGlobalBlocks() { return liveBlocks; }

// Fixed memory only: the handle is the block's address (malloc's alignment,
// 16 bytes here, covers the 8 that GlobalAlloc promises).
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  int budget = allocationsBeforeFailure.load();
  // With 2 set, two calls take it to 1 and then 0, and later calls fail until it is set again. A
  // failed exchange reloads budget, so threads racing here never spend the same success twice.
  while (budget >= 0) {
    if (budget == 0) return nullptr;
    if (allocationsBeforeFailure.compare_exchange_weak(budget, budget - 1)) break;
  }
  // malloc(0) may return null, which a caller would take for failure.
  const SIZE_T bytes = dwBytes == 0 ? 1 : dwBytes;
  void* block = (uFlags & GMEM_ZEROINIT) != 0 ? std::calloc(1, bytes) : std::malloc(bytes);
  if (block != nullptr) ++liveBlocks;
  return block;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  if (hMem == nullptr) return nullptr;
  // Handing the handle back is GlobalFree's failure result; the block stays allocated and counted.
  if (freeFails) return hMem;
  std::free(hMem);
  --liveBlocks;
  return nullptr;
}

void WINAPI GetLocalTime(SYSTEMTIME* lpSystemTime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0; both count weekdays from Sunday as 0.
  lpSystemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
  lpSystemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
  lpSystemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  lpSystemTime->wDay = static_cast<WORD>(local.tm_mday);
  lpSystemTime->wHour = static_cast<WORD>(local.tm_hour);
  lpSystemTime->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second (tm_sec 60) is held at 59.999 rather than leaving the day.
  const bool leap = local.tm_sec > 59;
  lpSystemTime->wSecond = static_cast<WORD>(leap ? 59 : local.tm_sec);
  lpSystemTime->wMilliseconds = static_cast<WORD>(leap ? 999 : now.tv_nsec / 1000000);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  timespec wait{static_cast<time_t>(dwMilliseconds / 1000),
                static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  // An interrupted nanosleep leaves the remaining time in wait, so repeating it does not lengthen
  // the sleep.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void WINAPI ExitProcess(UINT uExitCode) {
  RestoreTerminal();
  // A parent sees only the low eight bits: 256 arrives as 0.
  std::exit(static_cast<int>(uExitCode & 0xFF));
}
