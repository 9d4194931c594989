// GetLocalTime's conversion, apart from the clock so that it can be tested
// with any reading (local_time.cpp).
#pragma once

#include <time.h>

#include "platform/win32.h"

// The SYSTEMTIME of a local broken-down time `local` (localtime_r's) and the
// nanoseconds, 0 to 999,999,999, into its second. A leap second (tm_sec 60)
// is held at 59.999 rather than leaving the day; every other second keeps
// its own milliseconds, 59 included.
void SystemTimeOfLocal(const tm& local, long nanoseconds, SYSTEMTIME* time);
