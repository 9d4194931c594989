// Sleep: the program's thread is the worker's, so waiting means giving the
// worker's event loop back for the time (Asyncify unwinds the calls under
// it and rewinds them when the time is up). Only while it waits do the
// page's messages (keys, a new size) come in.
#include <emscripten/emscripten.h>

#include "platform/win32.h"

void WINAPI Sleep(DWORD dwMilliseconds) { emscripten_sleep(dwMilliseconds); }
