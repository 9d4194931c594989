// Console control events on Linux: the registered handlers, called newest
// first until one answers TRUE, as the system does on Windows.
#pragma once

#include "platform/win32.h"

// Calls the handlers for the event; true when one of them handled it.
bool DispatchConsoleControlEvent(DWORD ctrlType);
