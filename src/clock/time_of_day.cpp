// Time of day from the local clock, and rounding down to a whole number.
#include "clock/time_of_day.h"

#include <cstdint>

#include "clock/fpu.h"

namespace {

// The clock's one time record; each reading overwrites it. Only the hour,
// minute, second and millisecond fields are used.
SYSTEMTIME timeRecord;

}  // namespace

long double SecondsOfDay(const SYSTEMTIME& time) {
  // At most 23 x 3,600,000 + 59 x 60,000 + 59 x 1,000 + 999 = 86,399,999 ms.
  const std::int32_t milliseconds = static_cast<std::int32_t>(time.wHour) * 3600000 +
                                    static_cast<std::int32_t>(time.wMinute) * 60000 +
                                    static_cast<std::int32_t>(time.wSecond) * 1000 +
                                    static_cast<std::int32_t>(time.wMilliseconds);
  // Exact conversion, then one division rounded to the nearest 80-bit value.
  return static_cast<long double>(milliseconds) / 1000.0L;
}

long double TimeOfDay() {
  GetLocalTime(&timeRecord);
  return SecondsOfDay(timeRecord);
}

long double RoundDown(long double value) {
  // One asm statement, so that the rounding cannot be moved away from the
  // control word that makes it round down. frndint leaves whole numbers,
  // infinities, NaNs and -0 as they are; every value of magnitude 2^63 or
  // more is already whole.
  const std::uint16_t roundDown = kRoundDownControlWord;
  const std::uint16_t standard = kStandardControlWord;
  asm volatile(
      "fldcw %1\n\t"
      "frndint\n\t"
      "fldcw %2"
      : "+t"(value)
      : "m"(roundDown), "m"(standard));
  return value;
}
