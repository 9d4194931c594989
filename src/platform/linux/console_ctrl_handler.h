// Console control handlers: SetConsoleCtrlHandler keeps the list, and an
// event is offered to the handlers newest first until one answers TRUE, as
// the system does on Windows. The events come from the signal thread
// (control_events.h).
#pragma once

#include "platform/win32.h"

// Calls the handlers for the event; true when one of them handled it (or,
// for CTRL_C_EVENT, when SetConsoleCtrlHandler(NULL, TRUE) ignores it).
bool DispatchConsoleControlEvent(DWORD ctrlType);
