#include "app/failure.h"

#include "platform/win32.h"

void RaiseFailure(int code) {
  if (code >= kFailureHeapRelease) ExitProcess(kFatalExitCode);
}
