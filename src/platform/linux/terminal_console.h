// The console on the user's terminal: the console calls on a handle whose
// descriptor is a terminal (console_calls.cpp), over the layer's files.
//
// The terminal is the whole screen buffer (its size read at every call) and
// its input queue is the console's one input buffer. The layer takes it on
// first use: the settings found are saved, keys are read raw and unechoed,
// autowrap goes off; RestoreTerminal puts everything back on every way out.
//
// The files, bottom up; each calls only files below it, never one above or
// beside it:
//   terminal_state     the record and its lock, size changes and the wake
//                      descriptor, the one write loop, the text builders,
//                      the screen's size
//   terminal_restore   putting the terminal back (at exit, fault handlers)
//   control_events     the signal thread: signals into control events, and
//                      the restore before a process ends by one
//   terminal_input     taking the terminal, asking it where its cursor is,
//                      the console modes, the input buffer
//   terminal_screen    drawing, scrolling, the cursor
// Beside them, calling none of them: terminal_keys (bytes into keys),
// cp437 (the glyphs), terminal_sequences.h (every sequence sent or read).
//
// The signal thread starts from a static initialiser of control_events.cpp,
// before main, in every program that links the layer's handle or console
// calls (the input side refers to control_events.cpp, so the linker takes
// it): the console signals are blocked in every thread of such a program,
// test programs included, and one more thread is running before main.
#pragma once

#include "platform/linux/terminal_input.h"
#include "platform/linux/terminal_restore.h"
#include "platform/linux/terminal_screen.h"
