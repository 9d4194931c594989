#include "app/program.h"

#include "app/console_setup.h"
#include "app/sieve_benchmark.h"
#include "clock/fpu.h"
#include "console/screen_writer.h"

void RunProgram() {
  SetUpConsole();
  ResetScreenWriter();
  LoadControlWord(kStandardControlWord);

  const std::int32_t exitCode = RunSieveBenchmark();

  CloseHandle(consoleSetup.consoleInput);
  ExitProcess(static_cast<UINT>(exitCode));
}
