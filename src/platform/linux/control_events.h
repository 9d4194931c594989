// Console control events on Linux, from the terminal's signals. The
// handlers they go to are in console_ctrl_handler.h.
//
// A thread of the layer's own waits for the terminal's signals and turns them
// into events, so that handlers run on a thread of their own as on Windows:
//   SIGINT (Ctrl+C with processed input)  CTRL_C_EVENT; unhandled, the process ends
//   SIGQUIT                               CTRL_BREAK_EVENT; likewise
//   SIGHUP (the terminal went away)       CTRL_CLOSE_EVENT; the process ends after the handlers
//   SIGTERM                               CTRL_SHUTDOWN_EVENT; likewise
//   SIGWINCH                              the terminal's size changed (an input event)
// Ending, the process restores the terminal and dies of the same signal, so
// its parent sees the usual status.
#pragma once

#include "platform/win32.h"

// The terminal hung up under a reader: raises the close event, once.
void RaiseCloseEvent();
