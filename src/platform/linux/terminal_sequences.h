// Every escape sequence the terminal console sends to the terminal or reads
// from it, by name, with what it does. The screen side, the restore and the
// key decoder all take their bytes from here, so that a sequence is spelt in
// one place. Facts from xterm's control-sequence reference; ESC is 0x1B,
// CSI is ESC [, SS3 is ESC O.
#pragma once

// ---- Framing bytes.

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

// ---- Sent: drawing.

// CSI row ; column H: the cursor to (column, row), both from 1. A position
// beyond the screen is taken as its last row or column.
constexpr char kCursorPositionFinal = 'H';
// CSI 0 ; fg ; bg m: a cell's colours (fg 30-37 / 90-97, bg 40-47 / 100-107).
constexpr char kSgrFinal = 'm';
// The terminal's own colours again: after every call and at the restore.
constexpr char kSgrReset[] = "\x1b[0m";
// Autowrap off before the first drawing (a glyph in the last column then
// never leaves a wrap pending), on again at the restore.
constexpr char kAutowrapOff[] = "\x1b[?7l";
constexpr char kAutowrapOn[] = "\x1b[?7h";
// The cursor hidden and shown.
constexpr char kCursorHide[] = "\x1b[?25l";
constexpr char kCursorShow[] = "\x1b[?25h";
// Cursor shapes: a blinking underline (console cursor size below 50), a
// blinking block, and the terminal's own shape again at the restore.
constexpr char kCursorUnderline[] = "\x1b[3 q";
constexpr char kCursorBlock[] = "\x1b[1 q";
constexpr char kCursorDefaultShape[] = "\x1b[0 q";
// A line feed on the bottom row scrolls the screen up a row, the top row
// into the scrollback, as ordinary output would.
constexpr char kLineFeed[] = "\n";

// ---- Sent and read: asking the terminal where its cursor is.

// Device status report 6: the terminal answers with a cursor-position
// report, CSI row ; column R (both from 1), among the keys.
constexpr char kCursorPositionQuery[] = "\x1b[6n";
constexpr unsigned char kCursorReportFinal = 'R';
// The cursor to the far corner, further than any screen: the terminal stops
// it at its last row and column, so that the report that follows gives the
// screen's size. For a terminal whose size the kernel does not know.
constexpr char kCursorToFarCorner[] = "\x1b[9999;9999H";

// ---- Read: keys.

// CSI n ~: a key by number (Insert, Delete, Page Up, F5 ...), with an
// optional second parameter for the modifiers.
constexpr unsigned char kNumberedKeyFinal = '~';
// The modifier parameter of a key: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
constexpr int kModifierShift = 1;
constexpr int kModifierAlt = 2;
constexpr int kModifierCtrl = 4;
constexpr int kLargestModifier = 16;
// The letter keys of CSI and SS3 (arrows, Home, End, F1-F4, the keypad in
// application mode) are in the decoder's table, terminal_keys.cpp.
