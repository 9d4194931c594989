// Time of day from the local clock, and rounding down to a whole number.
#include "clock/time_of_day.h"

#include <cstdint>

#include "clock/fpu.h"

namespace {

// The clock's one time record; each reading overwrites it. Only the hour,
// minute, second and millisecond fields are used.
SYSTEMTIME timeRecord;

constexpr std::int32_t kMillisecondsPerSecond = 1000;

}  // namespace

Extended SecondsOfDay(const SYSTEMTIME& time) {
  // At most 23 x 3,600,000 + 59 x 60,000 + 59 x 1,000 + 999 = 86,399,999 ms.
  const std::int32_t milliseconds = static_cast<std::int32_t>(time.wHour) * 3600000 +
                                    static_cast<std::int32_t>(time.wMinute) * 60000 +
                                    static_cast<std::int32_t>(time.wSecond) * 1000 +
                                    static_cast<std::int32_t>(time.wMilliseconds);
  // Exact conversion, then one division rounded to the nearest 80-bit value.
  return FromInt32(milliseconds) / FromInt32(kMillisecondsPerSecond);
}

Extended TimeOfDay() {
  GetLocalTime(&timeRecord);
  return SecondsOfDay(timeRecord);
}

Extended RoundDown(Extended value) {
  // The rounding toward minus infinity is the arithmetic's own (frndint
  // under the round-down word), so the processor's word never has to change
  // for it: whole numbers, infinities, quiet NaNs and -0 come back as they are,
  // and so does every value of magnitude 2^63 or more, which is already
  // whole. The standard word is loaded afterwards all the same, so that it
  // is in force whatever was loaded before.
  const Extended whole = RoundToWholeDown(value);
  LoadControlWord(kStandardControlWord);
  return whole;
}
