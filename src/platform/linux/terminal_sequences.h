// Every escape sequence the terminal console sends to the terminal or reads
// from it, by name, with what it does. The screen side, the restore and the
// key decoder all take their bytes from here, so that a sequence is spelt in
// one place. Facts from xterm's control-sequence reference; ESC is 0x1B,
// CSI is ESC [, SS3 is ESC O.
#pragma once

// ---- Framing bytes ----------------------------------------------------------

constexpr unsigned char kEscByte = 0x1B;
// The second byte of CSI and of SS3.
constexpr unsigned char kCsiIntroducer = '[';
constexpr unsigned char kSs3Introducer = 'O';
// Inside a CSI or SS3 sequence: parameter and intermediate bytes, then one
// final byte. Parameters are decimal numbers separated by ';'.
constexpr unsigned char kFirstParameterByte = 0x20;
constexpr unsigned char kLastParameterByte = 0x3F;
constexpr unsigned char kFirstFinalByte = 0x40;
constexpr unsigned char kLastFinalByte = 0x7E;
constexpr unsigned char kParameterSeparator = ';';

// The introducer of every sequence sent: CSI.
constexpr char kCsi[] = "\x1b[";

// ---- Sent: drawing ----------------------------------------------------------

// CSI row ; column H: the cursor to (column, row), both from 1. A position
// beyond the screen is taken as its last row or column.
constexpr char kCursorPositionFinal = 'H';
// CSI 0 ; fg ; bg m: a cell's colours. Parameter 0 resets the attributes;
// a colour is its base plus red 1 | green 2 | blue 4.
constexpr char kSgrFinal = 'm';
constexpr char kSgrResetParameter = '0';
constexpr int kSgrForeground = 30;         // 30-37
constexpr int kSgrBrightForeground = 90;   // 90-97
constexpr int kSgrBackground = 40;         // 40-47
constexpr int kSgrBrightBackground = 100;  // 100-107
// The terminal's own colours again: after every call and at the restore.
constexpr char kSgrReset[] = "\x1b[0m";
// The cursor hidden and shown.
constexpr char kCursorHide[] = "\x1b[?25l";
constexpr char kCursorShow[] = "\x1b[?25h";
// Cursor shapes: a blinking underline (console cursor size below 50), a
// blinking block, and the terminal's own shape again at the restore.
constexpr char kCursorUnderline[] = "\x1b[3 q";
constexpr char kCursorBlock[] = "\x1b[1 q";
constexpr char kCursorDefaultShape[] = "\x1b[0 q";
// A line feed on the bottom row scrolls the screen up a row, the top row
// into the scrollback, as ordinary output would. Line wrapping (DECAWM) is
// never sent: the terminal keeps it as found. A glyph in the last column
// leaves a wrap pending, and a cursor positioning after it cancels it.
constexpr char kLineFeed[] = "\n";

// ---- Sent and read: asking the terminal where its cursor is -----------------

// Device status report 6: the terminal answers with a cursor-position
// report, CSI row ; column R (both from 1), among the keys.
constexpr char kCursorPositionQuery[] = "\x1b[6n";
constexpr unsigned char kCursorReportFinal = 'R';
// The cursor to the far corner, further than any screen: the terminal stops
// it at its last row and column, so that the report that follows gives the
// screen's size. For a terminal whose size the kernel does not know.
constexpr char kCursorToFarCorner[] = "\x1b[9999;9999H";

// ---- Read: keys -------------------------------------------------------------

// A line feed read from the terminal: the Enter key (the keypad's Enter in
// numeric keypad mode under tmux and alacritty; Ctrl+J everywhere).
constexpr unsigned char kLineFeedByte = 0x0A;

// CSI n ~: a key by number (Insert, Delete, Page Up, F5 ...), with an
// optional second parameter for the modifiers.
constexpr unsigned char kNumberedKeyFinal = '~';
// The modifier parameter of a key: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
constexpr int kModifierShift = 1;
constexpr int kModifierAlt = 2;
constexpr int kModifierCtrl = 4;
constexpr int kLargestModifier = 16;

// Final bytes of the letter keys, after CSI or (in the terminal's
// application cursor mode) SS3.
constexpr unsigned char kKeyUpFinal = 'A';
constexpr unsigned char kKeyDownFinal = 'B';
constexpr unsigned char kKeyRightFinal = 'C';
constexpr unsigned char kKeyLeftFinal = 'D';
constexpr unsigned char kKeyCentreFinal = 'E';  // keypad 5 without Num Lock
constexpr unsigned char kKeyEndFinal = 'F';
constexpr unsigned char kKeyHomeFinal = 'H';
constexpr unsigned char kKeyF1Final = 'P';       // F1-F4: P Q R S
constexpr unsigned char kKeyBackTabFinal = 'Z';  // Shift+Tab, CSI only

// SS3 finals of the keypad in keypad application mode (ESC =, which the
// layer never sends: the terminal is left in the mode it was found in).
constexpr unsigned char kKeypadDigitFinal = 'p';  // 0-9: p to y
constexpr unsigned char kKeypadMultiplyFinal = 'j';
constexpr unsigned char kKeypadPlusFinal = 'k';
constexpr unsigned char kKeypadCommaFinal = 'l';
constexpr unsigned char kKeypadMinusFinal = 'm';
constexpr unsigned char kKeypadPeriodFinal = 'n';
constexpr unsigned char kKeypadDivideFinal = 'o';
constexpr unsigned char kKeypadEnterFinal = 'M';

// Key numbers of CSI n ~.
constexpr unsigned char kKeyNumberHome = 1;  // also 7
constexpr unsigned char kKeyNumberInsert = 2;
constexpr unsigned char kKeyNumberDelete = 3;
constexpr unsigned char kKeyNumberEnd = 4;  // also 8
constexpr unsigned char kKeyNumberPageUp = 5;
constexpr unsigned char kKeyNumberPageDown = 6;
constexpr unsigned char kKeyNumberOtherHome = 7;
constexpr unsigned char kKeyNumberOtherEnd = 8;
constexpr unsigned char kKeyNumberF1 = 11;  // F1-F5: 11-15
constexpr unsigned char kKeyNumberF6 = 17;  // F6-F10: 17-21
constexpr unsigned char kKeyNumberF11 = 23;
constexpr unsigned char kKeyNumberF12 = 24;
