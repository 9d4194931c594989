// Sleep: the program's thread is the worker's, so waiting means giving the
// worker's event loop back for the time (Asyncify unwinds the calls under
// it and rewinds them when the time is up). Only while it waits do the
// page's messages (keys, a new size) come in. How long it lasts is
// page_bridge.js's PageSleep: as on Windows, to the timer tick after the
// time, unless a message from the page ends it sooner.
#include "platform/web/page_console.h"
#include "platform/win32.h"

void WINAPI Sleep(DWORD dwMilliseconds) { PageSleep(static_cast<int>(dwMilliseconds)); }
