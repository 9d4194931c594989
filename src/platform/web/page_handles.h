// The page console's handles. Three name it: the console input (standard
// input, and "CONIN$" while it is open) and the screen (standard output and
// standard error, which are the same buffer: a page has no redirection).
// Handles are multiples of four, as Win32's are; none is null or
// INVALID_HANDLE_VALUE.
#pragma once

#include "platform/win32.h"

// The handle of "CONIN$", or INVALID_HANDLE_VALUE while it is open already.
HANDLE OpenPageConsoleInput();

bool IsPageScreenHandle(HANDLE handle);

// Standard input, or "CONIN$" while open.
bool IsPageInputHandle(HANDLE handle);
