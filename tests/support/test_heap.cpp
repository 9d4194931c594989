#include "support/test_heap.h"

#include <atomic>
#include <cstdlib>

#include "platform/win32.h"

namespace {

std::atomic<int> allocationsBeforeFailure{-1};
std::atomic<bool> freeFails{false};
std::atomic<int> liveBlocks{0};

}  // namespace

void FailGlobalAllocAfter(int successes) { allocationsBeforeFailure = successes; }
void FailGlobalFree(bool fail) { freeFails = fail; }
int LiveGlobalBlocks() { return liveBlocks; }

// As the layer's: fixed memory, a block of its own even for 0 bytes.
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  int budget = allocationsBeforeFailure.load();
  while (budget >= 0) {
    if (budget == 0) return nullptr;
    if (allocationsBeforeFailure.compare_exchange_weak(budget, budget - 1)) break;
  }
  const SIZE_T bytes = dwBytes == 0 ? 1 : dwBytes;
  void* block = (uFlags & GMEM_ZEROINIT) != 0 ? std::calloc(1, bytes) : std::malloc(bytes);
  if (block != nullptr) ++liveBlocks;
  return block;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  if (hMem == nullptr) return nullptr;
  if (freeFails) return hMem;
  std::free(hMem);
  --liveBlocks;
  return nullptr;
}
