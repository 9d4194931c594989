// The heap: GlobalAlloc and GlobalFree, fixed memory only, over the C
// library's heap (on Linux and in the browser alike).
#include <cstdlib>

#include "platform/win32.h"

// The handle is the block's address (malloc's alignment, 16 bytes on Linux
// and 8 in WebAssembly, covers the 8 that GlobalAlloc promises). A request for 0 bytes still gets
// a block of its own, so that every success is a distinct, freeable handle.
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  const SIZE_T bytes = dwBytes == 0 ? 1 : dwBytes;
  return (uFlags & GMEM_ZEROINIT) != 0 ? std::calloc(1, bytes) : std::malloc(bytes);
}

// Null on success, as Win32 answers; freeing null does nothing.
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  std::free(hMem);
  return nullptr;
}
