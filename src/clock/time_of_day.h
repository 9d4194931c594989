// Time of day in seconds since local midnight, and rounding down to a whole
// number, in the x87 80-bit extended format.
#pragma once

#include "platform/win32.h"

// Seconds since local midnight, 0 to 86399.999 in steps of 0.001.
long double TimeOfDay();
// The conversion inside TimeOfDay: milliseconds of the day / 1000, rounded
// to the nearest 80-bit value.
long double SecondsOfDay(const SYSTEMTIME& time);
// The largest whole number not above value; the standard control word is in
// force afterwards, whatever was before.
long double RoundDown(long double value);
