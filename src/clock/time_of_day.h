// Time of day in seconds since local midnight, and rounding down to a whole
// number, as 80-bit extended values.
#pragma once

#include "numeric/extended.h"
#include "platform/win32.h"

// Seconds since local midnight, 0 to 86399.999 in steps of 0.001.
Extended TimeOfDay();
// The conversion inside TimeOfDay: milliseconds of the day / 1000, rounded
// to the nearest 80-bit value.
Extended SecondsOfDay(const SYSTEMTIME& time);
// The largest whole number not above value; the standard control word is in
// force afterwards, whatever was before.
Extended RoundDown(Extended value);
