// Putting the terminal back as it was found (terminal_restore.cpp), above
// the record (terminal_state.h) and below everything that changes the
// terminal: the input side registers the restore and notes what it owes,
// the screen notes the screen it drew on, the control events and
// ExitProcess run it.
#pragma once

// Registers the at-exit and fault handlers that restore, once.
void InstallRestoreHooks();
// The terminal now differs from how it was found: the restore is owed.
void NoteTerminalChanged();
// Marks the screen on fd as changed, so that RestoreTerminal sets it back.
void NoteScreenTaken(int fd);

// Puts the terminal back as it was found, if the layer changed it; safe to
// call more than once and from a signal handler.
void RestoreTerminal();
