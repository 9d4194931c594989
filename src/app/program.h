// The process from start-up to ExitProcess.
#pragma once

// Start-up (console, screen writer, control word), one benchmark run, and
// shutdown; ends the process with the benchmark's result.
[[noreturn]] void RunProgram();
