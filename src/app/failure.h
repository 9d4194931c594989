// The run-time failure rule: a code below 241 abandons the step in which it
// occurred and the run goes on; 241 and above end the process at once with
// exit code 255. No failure ever shows anything.
#pragma once

constexpr int kFailureOutOfMemory = 7;    // no memory for a text or the work array
constexpr int kFailureHeapRelease = 241;  // returning memory to the heap failed
constexpr unsigned kFatalExitCode = 255;

// Returns for codes below 241; does not return otherwise.
void RaiseFailure(int code);
