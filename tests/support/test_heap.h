// The heap of the test programs: GlobalAlloc and GlobalFree as the Linux
// layer's (src/platform/common/heap.cpp), linked ahead of the platform
// library in its place, with hooks that make the heap refuse, to exercise
// the program's failure paths, and a count of the blocks handed out.
#pragma once

// GlobalAlloc succeeds `successes` more times, then returns null until the
// hooks are reset; a negative count never fails.
void FailGlobalAllocAfter(int successes);
// While set, GlobalFree frees nothing and returns the handle (failure).
void FailGlobalFree(bool fail);
// How many blocks GlobalAlloc has handed out and GlobalFree not yet taken back.
int LiveGlobalBlocks();
