#include "console/text.h"

#include "app/failure.h"
#include "platform/win32.h"

void ReleaseText(Text& text) {
  if (text.bytes != nullptr && GlobalFree(text.bytes) != nullptr) {
    RaiseFailure(kFailureHeapRelease);
  }
  text = Text{nullptr, 0};
}
