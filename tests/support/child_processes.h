// Whether the test programs can start processes of their own: GoogleTest's
// death tests (EXPECT_EXIT) and fork. A WebAssembly program under node is a
// single process with no fork, so the tests that watch a process end are
// skipped there with this reason; everything else they check runs.
#pragma once

#if defined(__EMSCRIPTEN__)
#define SIEVEBENCH_CHILD_PROCESSES 0
#else
#define SIEVEBENCH_CHILD_PROCESSES 1
#endif

inline constexpr char kNoChildProcesses[] =
    "a WebAssembly program under node has no child processes (no fork, no death tests)";
