// GetLocalTime: the browser's clock in the browser's time zone, to the
// millisecond (one JavaScript Date, so that every field is of one instant).
#include "platform/web/page_console.h"

void WINAPI GetLocalTime(SYSTEMTIME* lpSystemTime) { PageLocalTime(lpSystemTime); }
