// The key reader: raw console input records turned into character codes.
// Only key presses that carry a character get through; releases, keys
// without a character, lone modifiers, Alt with a letter and every other
// event are taken out of the input buffer and dropped.
#pragma once

enum class KeyKind : unsigned char {
  kNoKey,        // no record pending, or the console input cannot be read
  kCharKey,      // a key press with a character (0 is possible: Esc without one)
  kExtendedKey,  // a key press without a character
};

struct KeyCode {
  KeyKind kind;
  unsigned char character;  // 0 for kNoKey and kExtendedKey
};

// Looks at the first pending record without removing the one it reports on;
// records it skips on the way are removed.
KeyCode PeekKey();
// Removes the first pending record (one ReadConsoleInputA).
void TakeRecord();
// The character (1 to 255) of the next key press that carries one; waits,
// polling with Sleep(1), and consumes that key's record. With no console
// input at all (opening it failed) no key can ever come, so it answers
// Enter (13) at once.
unsigned char NextChar();
