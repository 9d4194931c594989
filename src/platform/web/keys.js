// The browser's keys as console key records. A pure module without DOM: the
// page hands it keyboard and input events (or plain objects with their
// fields) and posts the records it returns to the worker, whose console
// layer queues them. The records are what a Windows console makes for the
// same key on a US keyboard:
//
//   keyDown          true for keydown (an auto-repeat is one more key-down
//                    record, as the console gives one per repeat), false for keyup
//   repeatCount      always 1
//   virtualKeyCode   Win32 VK_ code; letters follow the layout, as Windows'
//                    do (the key that types "z" is VK_Z wherever it sits),
//                    every other key its US position
//   virtualScanCode  PC scan code, set 1, from KeyboardEvent.code (the key's
//                    position); the E0 prefix of the enhanced keys becomes
//                    ENHANCED_KEY in controlKeyState
//   unicodeChar      the character as a code point, 0 for none: what the
//                    browser says the key types, with the console's control
//                    characters for Ctrl (Ctrl+A..Z 1..26, Ctrl+[ 27, ...);
//                    the worker turns it into the console code page
//   controlKeyState  the Win32 bits below
//
// What a browser event cannot say, and what stands in for it:
// - Which Ctrl or Alt is held with another key: the left one. The events of
//   the Ctrl and Alt keys themselves say their side (the right ones are
//   enhanced keys).
// - AltGr: browsers report it as AltGraph (with or without Ctrl and Alt);
//   Windows reports it as right Alt with left Ctrl, and so do the records.
// - Meta (Windows key, Command): no console flag. Meta with another key is a
//   shortcut of the system or the browser (Command+V pastes), never a key for
//   the console: no record.
// - Dead keys (key "Dead"): a record without a character, as the console
//   gives for the accent key; the next key brings the composed character.
// - Input methods (isComposing, key "Process", or keyCode 229, which every
//   engine gives a key the input method takes): no record. The composed
//   text arrives in the page's text field (see "The on-screen keyboard's
//   field" below), as a console receives IME text: characters without a key.
//   WebKit gives the Enter that commits a composition after compositionend,
//   with isComposing false but keyCode 229: it is no line end.
// - Keys the browser cannot name (key "Unidentified", as phones' on-screen
//   keyboards send with every key): no record; their text arrives in the
//   field.

// ---- Win32 names ------------------------------------------------------------

export const RIGHT_ALT_PRESSED = 0x0001;
export const LEFT_ALT_PRESSED = 0x0002;
export const RIGHT_CTRL_PRESSED = 0x0004;
export const LEFT_CTRL_PRESSED = 0x0008;
export const SHIFT_PRESSED = 0x0010;
export const NUMLOCK_ON = 0x0020;
export const SCROLLLOCK_ON = 0x0040;
export const CAPSLOCK_ON = 0x0080;
export const ENHANCED_KEY = 0x0100;

const VK_CANCEL = 0x03;
const VK_BACK = 0x08;
const VK_TAB = 0x09;
const VK_CLEAR = 0x0c;
const VK_RETURN = 0x0d;
const VK_SHIFT = 0x10;
const VK_CONTROL = 0x11;
const VK_MENU = 0x12;
const VK_PAUSE = 0x13;
const VK_CAPITAL = 0x14;
const VK_ESCAPE = 0x1b;
const VK_SPACE = 0x20;
const VK_PRIOR = 0x21;
const VK_NEXT = 0x22;
const VK_END = 0x23;
const VK_HOME = 0x24;
const VK_LEFT = 0x25;
const VK_UP = 0x26;
const VK_RIGHT = 0x27;
const VK_DOWN = 0x28;
const VK_SNAPSHOT = 0x2c;
const VK_INSERT = 0x2d;
const VK_DELETE = 0x2e;
const VK_LWIN = 0x5b;
const VK_RWIN = 0x5c;
const VK_APPS = 0x5d;
const VK_NUMPAD0 = 0x60;
const VK_MULTIPLY = 0x6a;
const VK_ADD = 0x6b;
const VK_SUBTRACT = 0x6d;
const VK_DECIMAL = 0x6e;
const VK_DIVIDE = 0x6f;
const VK_F1 = 0x70;
const VK_F13 = 0x7c;
const VK_NUMLOCK = 0x90;
const VK_SCROLL = 0x91;
const VK_OEM_1 = 0xba; // ; :
const VK_OEM_PLUS = 0xbb; // = +
const VK_OEM_COMMA = 0xbc;
const VK_OEM_MINUS = 0xbd;
const VK_OEM_PERIOD = 0xbe;
const VK_OEM_2 = 0xbf; // / ?
const VK_OEM_3 = 0xc0; // ` ~
const VK_OEM_4 = 0xdb; // [ {
const VK_OEM_5 = 0xdc; // \ |
const VK_OEM_6 = 0xdd; // ] }
const VK_OEM_7 = 0xde; // ' "
const VK_OEM_102 = 0xe2; // the ISO keyboards' key beside left Shift

const CTRL_PRESSED = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
const ALT_PRESSED = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

// ---- The keys, by KeyboardEvent.code ----------------------------------------

// What a key is to the page: typing and navigation keys are kept from the
// browser; modifiers, locks and the system's own keys are left to it.
const TYPING = 0; // characters, editing, navigation, the program's F-keys
const MODIFIER = 1; // Shift, Ctrl, Alt, Meta and the locks
const SYSTEM = 2; // the browser's and the system's: reload, full screen, ...
const KEYPAD = 3; // digit with Num Lock on, navigation key with it off

function key(scanCode, virtualKey, plain, shifted, flags = 0, kind = TYPING) {
  return { scanCode, virtualKey, plain, shifted, enhanced: flags === ENHANCED_KEY, kind };
}

// The US 104-key layout and the ISO keyboards' extra key. plain and shifted
// are the characters the key types on a US layout (undefined for keys without
// one): the input events' characters find their keys through them.
const KEYS = {
  Escape: key(0x01, VK_ESCAPE),
  Digit1: key(0x02, 0x31, "1", "!"),
  Digit2: key(0x03, 0x32, "2", "@"),
  Digit3: key(0x04, 0x33, "3", "#"),
  Digit4: key(0x05, 0x34, "4", "$"),
  Digit5: key(0x06, 0x35, "5", "%"),
  Digit6: key(0x07, 0x36, "6", "^"),
  Digit7: key(0x08, 0x37, "7", "&"),
  Digit8: key(0x09, 0x38, "8", "*"),
  Digit9: key(0x0a, 0x39, "9", "("),
  Digit0: key(0x0b, 0x30, "0", ")"),
  Minus: key(0x0c, VK_OEM_MINUS, "-", "_"),
  Equal: key(0x0d, VK_OEM_PLUS, "=", "+"),
  Backspace: key(0x0e, VK_BACK),
  Tab: key(0x0f, VK_TAB),
  KeyQ: key(0x10, 0x51, "q", "Q"),
  KeyW: key(0x11, 0x57, "w", "W"),
  KeyE: key(0x12, 0x45, "e", "E"),
  KeyR: key(0x13, 0x52, "r", "R"),
  KeyT: key(0x14, 0x54, "t", "T"),
  KeyY: key(0x15, 0x59, "y", "Y"),
  KeyU: key(0x16, 0x55, "u", "U"),
  KeyI: key(0x17, 0x49, "i", "I"),
  KeyO: key(0x18, 0x4f, "o", "O"),
  KeyP: key(0x19, 0x50, "p", "P"),
  BracketLeft: key(0x1a, VK_OEM_4, "[", "{"),
  BracketRight: key(0x1b, VK_OEM_6, "]", "}"),
  Enter: key(0x1c, VK_RETURN),
  ControlLeft: key(0x1d, VK_CONTROL, undefined, undefined, 0, MODIFIER),
  KeyA: key(0x1e, 0x41, "a", "A"),
  KeyS: key(0x1f, 0x53, "s", "S"),
  KeyD: key(0x20, 0x44, "d", "D"),
  KeyF: key(0x21, 0x46, "f", "F"),
  KeyG: key(0x22, 0x47, "g", "G"),
  KeyH: key(0x23, 0x48, "h", "H"),
  KeyJ: key(0x24, 0x4a, "j", "J"),
  KeyK: key(0x25, 0x4b, "k", "K"),
  KeyL: key(0x26, 0x4c, "l", "L"),
  Semicolon: key(0x27, VK_OEM_1, ";", ":"),
  Quote: key(0x28, VK_OEM_7, "'", '"'),
  Backquote: key(0x29, VK_OEM_3, "`", "~"),
  ShiftLeft: key(0x2a, VK_SHIFT, undefined, undefined, 0, MODIFIER),
  Backslash: key(0x2b, VK_OEM_5, "\\", "|"),
  KeyZ: key(0x2c, 0x5a, "z", "Z"),
  KeyX: key(0x2d, 0x58, "x", "X"),
  KeyC: key(0x2e, 0x43, "c", "C"),
  KeyV: key(0x2f, 0x56, "v", "V"),
  KeyB: key(0x30, 0x42, "b", "B"),
  KeyN: key(0x31, 0x4e, "n", "N"),
  KeyM: key(0x32, 0x4d, "m", "M"),
  Comma: key(0x33, VK_OEM_COMMA, ",", "<"),
  Period: key(0x34, VK_OEM_PERIOD, ".", ">"),
  Slash: key(0x35, VK_OEM_2, "/", "?"),
  ShiftRight: key(0x36, VK_SHIFT, undefined, undefined, 0, MODIFIER),
  NumpadMultiply: key(0x37, VK_MULTIPLY),
  AltLeft: key(0x38, VK_MENU, undefined, undefined, 0, MODIFIER),
  Space: key(0x39, VK_SPACE, " ", " "),
  CapsLock: key(0x3a, VK_CAPITAL, undefined, undefined, 0, MODIFIER),
  F1: key(0x3b, VK_F1),
  F2: key(0x3c, VK_F1 + 1),
  F3: key(0x3d, VK_F1 + 2),
  F4: key(0x3e, VK_F1 + 3),
  F5: key(0x3f, VK_F1 + 4, undefined, undefined, 0, SYSTEM), // reload
  F6: key(0x40, VK_F1 + 5),
  F7: key(0x41, VK_F1 + 6),
  F8: key(0x42, VK_F1 + 7),
  F9: key(0x43, VK_F1 + 8),
  F10: key(0x44, VK_F1 + 9),
  // Windows gives Num Lock the enhanced flag and Pause, whose keyboard
  // sequence is E1 1D 45, the plain 0x45.
  NumLock: key(0x45, VK_NUMLOCK, undefined, undefined, ENHANCED_KEY, MODIFIER),
  ScrollLock: key(0x46, VK_SCROLL, undefined, undefined, 0, MODIFIER),
  Numpad7: key(0x47, VK_NUMPAD0 + 7, undefined, undefined, 0, KEYPAD),
  Numpad8: key(0x48, VK_NUMPAD0 + 8, undefined, undefined, 0, KEYPAD),
  Numpad9: key(0x49, VK_NUMPAD0 + 9, undefined, undefined, 0, KEYPAD),
  NumpadSubtract: key(0x4a, VK_SUBTRACT),
  Numpad4: key(0x4b, VK_NUMPAD0 + 4, undefined, undefined, 0, KEYPAD),
  Numpad5: key(0x4c, VK_NUMPAD0 + 5, undefined, undefined, 0, KEYPAD),
  Numpad6: key(0x4d, VK_NUMPAD0 + 6, undefined, undefined, 0, KEYPAD),
  NumpadAdd: key(0x4e, VK_ADD),
  Numpad1: key(0x4f, VK_NUMPAD0 + 1, undefined, undefined, 0, KEYPAD),
  Numpad2: key(0x50, VK_NUMPAD0 + 2, undefined, undefined, 0, KEYPAD),
  Numpad3: key(0x51, VK_NUMPAD0 + 3, undefined, undefined, 0, KEYPAD),
  Numpad0: key(0x52, VK_NUMPAD0, undefined, undefined, 0, KEYPAD),
  NumpadDecimal: key(0x53, VK_DECIMAL, undefined, undefined, 0, KEYPAD),
  IntlBackslash: key(0x56, VK_OEM_102, "\\", "|"),
  F11: key(0x57, VK_F1 + 10, undefined, undefined, 0, SYSTEM), // full screen
  F12: key(0x58, VK_F1 + 11, undefined, undefined, 0, SYSTEM), // developer tools
  F13: key(0x64, VK_F13),
  F14: key(0x65, VK_F13 + 1),
  F15: key(0x66, VK_F13 + 2),
  F16: key(0x67, VK_F13 + 3),
  F17: key(0x68, VK_F13 + 4),
  F18: key(0x69, VK_F13 + 5),
  F19: key(0x6a, VK_F13 + 6),
  F20: key(0x6b, VK_F13 + 7),
  F21: key(0x6c, VK_F13 + 8),
  F22: key(0x6d, VK_F13 + 9),
  F23: key(0x6e, VK_F13 + 10),
  F24: key(0x76, VK_F13 + 11),
  Pause: key(0x45, VK_PAUSE, undefined, undefined, 0, SYSTEM),
  // The enhanced keys: E0 before the scan code.
  NumpadEnter: key(0x1c, VK_RETURN, undefined, undefined, ENHANCED_KEY),
  ControlRight: key(0x1d, VK_CONTROL, undefined, undefined, ENHANCED_KEY, MODIFIER),
  NumpadDivide: key(0x35, VK_DIVIDE, undefined, undefined, ENHANCED_KEY),
  PrintScreen: key(0x37, VK_SNAPSHOT, undefined, undefined, ENHANCED_KEY, SYSTEM),
  AltRight: key(0x38, VK_MENU, undefined, undefined, ENHANCED_KEY, MODIFIER),
  Home: key(0x47, VK_HOME, undefined, undefined, ENHANCED_KEY),
  ArrowUp: key(0x48, VK_UP, undefined, undefined, ENHANCED_KEY),
  PageUp: key(0x49, VK_PRIOR, undefined, undefined, ENHANCED_KEY),
  ArrowLeft: key(0x4b, VK_LEFT, undefined, undefined, ENHANCED_KEY),
  ArrowRight: key(0x4d, VK_RIGHT, undefined, undefined, ENHANCED_KEY),
  End: key(0x4f, VK_END, undefined, undefined, ENHANCED_KEY),
  ArrowDown: key(0x50, VK_DOWN, undefined, undefined, ENHANCED_KEY),
  PageDown: key(0x51, VK_NEXT, undefined, undefined, ENHANCED_KEY),
  Insert: key(0x52, VK_INSERT, undefined, undefined, ENHANCED_KEY),
  Delete: key(0x53, VK_DELETE, undefined, undefined, ENHANCED_KEY),
  MetaLeft: key(0x5b, VK_LWIN, undefined, undefined, ENHANCED_KEY, MODIFIER),
  MetaRight: key(0x5c, VK_RWIN, undefined, undefined, ENHANCED_KEY, MODIFIER),
  ContextMenu: key(0x5d, VK_APPS, undefined, undefined, ENHANCED_KEY, SYSTEM),
};

// A key the US layout lacks, typing a character: no key codes, as a
// console gives characters it has no key for.
const OFF_LAYOUT = key(0, 0);

// Ctrl+Pause is Break: its own virtual key, and the scan code of Scroll Lock
// with E0.
const BREAK = key(0x46, VK_CANCEL, undefined, undefined, ENHANCED_KEY, SYSTEM);

// The keypad's keys with Num Lock off, by the key the browser names: the
// navigation keys' virtual keys at the keypad's own scan codes.
const KEYPAD_NAVIGATION = {
  Home: VK_HOME,
  ArrowUp: VK_UP,
  PageUp: VK_PRIOR,
  ArrowLeft: VK_LEFT,
  Clear: VK_CLEAR,
  ArrowRight: VK_RIGHT,
  End: VK_END,
  ArrowDown: VK_DOWN,
  PageDown: VK_NEXT,
  Insert: VK_INSERT,
  Delete: VK_DELETE,
};

// Keys named by KeyboardEvent.key, for events without a usable code (some
// on-screen keyboards send key "Backspace" with code ""): the code of the
// key with that name, the left one of a pair.
const CODE_OF_NAME = {
  Shift: "ShiftLeft",
  Control: "ControlLeft",
  Alt: "AltLeft",
  AltGraph: "AltRight",
  Meta: "MetaLeft",
};

// The characters of the named keys; Ctrl changes them as the US layout
// does (Ctrl+Enter is a line feed, Ctrl+Backspace DEL; Ctrl with Shift
// leaves none).
const NAMED_CHARACTERS = {
  Backspace: { plain: 8, ctrl: 0x7f },
  Tab: { plain: 9, ctrl: 0 },
  Enter: { plain: 13, ctrl: 10 },
  Escape: { plain: 27, ctrl: 27 },
};

// The console's control characters of the punctuation keys: [ctrl,
// ctrl+shift]. The letters give 1 to 26 with or without Shift; every key
// missing here gives none with Ctrl.
const CONTROL_CHARACTERS = {
  BracketLeft: [0x1b, 0],
  Backslash: [0x1c, 0],
  IntlBackslash: [0x1c, 0],
  BracketRight: [0x1d, 0],
  Digit6: [0, 0x1e],
  Minus: [0, 0x1f],
  Space: [0x20, 0],
};

// ---- Reading an event -------------------------------------------------------

function own(table, name) {
  return typeof name === "string" && Object.prototype.hasOwnProperty.call(table, name);
}

function modifierState(event, name) {
  return typeof event.getModifierState === "function" && event.getModifierState(name) === true;
}

// One code point, or null for a key name ("Enter"), "" and longer text.
function singleCodePoint(text) {
  if (typeof text !== "string" || text.length === 0) return null;
  const codePoint = text.codePointAt(0);
  return text.length === (codePoint > 0xffff ? 2 : 1) ? codePoint : null;
}

// The ASCII letter a key types, upper case, or null.
function asciiLetter(text) {
  return typeof text === "string" && /^[A-Za-z]$/.test(text) ? text.toUpperCase() : null;
}

// The US key that types a character, and whether Shift is needed for it.
const KEY_OF_CHARACTER = new Map();
for (const [code, entry] of Object.entries(KEYS)) {
  if (entry.plain === undefined || code === "IntlBackslash") continue;
  KEY_OF_CHARACTER.set(entry.plain, { code, shift: false });
  if (entry.shifted !== entry.plain) KEY_OF_CHARACTER.set(entry.shifted, { code, shift: true });
}

// The code of the key an event stands for: its own, or, where the browser
// gives none this module knows, the one its key names or types.
function codeOf(event) {
  if (own(KEYS, event.code)) return event.code;
  const name = event.key;
  if (own(CODE_OF_NAME, name)) return CODE_OF_NAME[name];
  if (own(KEYS, name)) return name;
  const typed = typeof name === "string" ? KEY_OF_CHARACTER.get(name) : undefined;
  return typed === undefined ? null : typed.code;
}

// The modifiers as the console reports them. Ctrl and Alt held with another
// key count as the left ones; a Ctrl or Alt key's own press says its side,
// and its release, while the modifier is still reported, the other side.
function controlKeyStateOf(event, code, keyDown, enhanced) {
  let state = 0;
  if (modifierState(event, "AltGraph")) {
    state |= RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
  } else {
    if (event.ctrlKey) {
      state |= sideOf(code, "Control", keyDown, LEFT_CTRL_PRESSED, RIGHT_CTRL_PRESSED);
    }
    if (event.altKey) state |= sideOf(code, "Alt", keyDown, LEFT_ALT_PRESSED, RIGHT_ALT_PRESSED);
  }
  if (event.shiftKey) state |= SHIFT_PRESSED;
  if (modifierState(event, "NumLock")) state |= NUMLOCK_ON;
  if (modifierState(event, "ScrollLock")) state |= SCROLLLOCK_ON;
  if (modifierState(event, "CapsLock")) state |= CAPSLOCK_ON;
  if (enhanced) state |= ENHANCED_KEY;
  return state;
}

function sideOf(code, name, keyDown, left, right) {
  if (code === name + "Right") return keyDown ? right : left;
  if (code === name + "Left") return keyDown ? left : right;
  return left;
}

// The character a console gives for the key. ctrl and alt are the plain
// modifiers (AltGr is neither): Ctrl gives the console's control
// characters, Ctrl with Alt (which Windows takes for AltGr, with nothing
// on it on a US layout) none.
function characterOf(event, code, ctrl, alt) {
  const name = event.key;
  const shift = event.shiftKey === true;
  if (own(NAMED_CHARACTERS, name)) {
    const named = NAMED_CHARACTERS[name];
    if (!ctrl) return named.plain;
    if (alt) return 0;
    return shift ? 0 : named.ctrl;
  }
  const codePoint = singleCodePoint(name);
  if (codePoint === null) return 0;
  if (!ctrl) return codePoint;
  if (alt) return 0;
  // Ctrl+letter by the letter the layout types there, else by position.
  const letter = asciiLetter(name) ?? (/^Key[A-Z]$/.test(code) ? code.slice(3) : null);
  if (letter !== null) return letter.charCodeAt(0) - 0x40;
  const control = CONTROL_CHARACTERS[code];
  return control === undefined ? 0 : control[shift ? 1 : 0];
}

function record(keyDown, virtualKeyCode, virtualScanCode, unicodeChar, controlKeyState) {
  return { keyDown, repeatCount: 1, virtualKeyCode, virtualScanCode, unicodeChar, controlKeyState };
}

// ---- The interface ----------------------------------------------------------

// The console key record of a keydown or keyup event, or null when the
// console gets nothing from it (see the top of the file).
export function keyRecordOf(event) {
  if (event === null || typeof event !== "object") return null;
  if (event.type !== "keydown" && event.type !== "keyup") return null;
  if (event.isComposing === true || event.key === "Process" || event.key === "Unidentified" ||
      event.keyCode === 229) {
    return null;
  }
  const code = codeOf(event);
  // A key off the US layout counts only for the character it types.
  if (code === null && singleCodePoint(event.key) === null) return null;
  let entry = code === null ? OFF_LAYOUT : KEYS[code];
  if (event.metaKey && entry.virtualKey !== VK_LWIN && entry.virtualKey !== VK_RWIN) return null;
  const keyDown = event.type === "keydown";
  const altGraph = modifierState(event, "AltGraph");
  const ctrl = event.ctrlKey === true && !altGraph;
  const alt = event.altKey === true && !altGraph;
  if (code === "Pause" && ctrl) entry = BREAK;
  let virtualKey = entry.virtualKey;
  let character;
  if (entry.kind === KEYPAD && own(KEYPAD_NAVIGATION, event.key)) {
    // Num Lock off (or Shift with it on): a navigation key, no character,
    // and not enhanced: that is how a console tells it from the
    // navigation block's.
    virtualKey = KEYPAD_NAVIGATION[event.key];
    character = 0;
  } else if (entry === BREAK) {
    character = 3;
  } else {
    const letter = entry.plain === undefined ? null : asciiLetter(event.key);
    if (letter !== null) virtualKey = letter.charCodeAt(0);
    // A dead key ("Dead", a name) gets none: its accent goes to the key
    // after it.
    character = characterOf(event, code, ctrl, alt);
  }
  const state = controlKeyStateOf(event, code, keyDown, entry.enhanced);
  return record(keyDown, virtualKey, entry.scanCode, character, state);
}

// The Ctrl chords the page keeps from the browser, by the character the
// console gives them: Ctrl+H (Backspace to the program), Ctrl+M (Enter),
// Ctrl+Backspace (DEL, stored like a character), Ctrl+[ and Ctrl+Esc (ESC),
// Ctrl+\, Ctrl+] and Ctrl+Space. Every other Ctrl chord is the browser's
// (copy, paste, select all, find, reload, zoom, tabs, downloads, developer
// tools): its record still goes to the program, which ignores those
// control characters.
const KEPT_CTRL_CHARACTERS = new Set([0x08, 0x0d, 0x1b, 0x1c, 0x1d, 0x20, 0x7f]);

// True when the page must call preventDefault: for every key the program
// reads as a character or that the browser would act on while the user types
// into the console (Space and the arrows scroll, Backspace may go back, Tab
// moves the focus, "/" and "'" start a search in Firefox, and a typed
// character would land in the page's input element as well and come twice).
// Left to the browser: F5 and Ctrl+R reload, F11 is full screen, F12 and
// Ctrl+Shift+I the developer tools, Shift+F10 and the context-menu key the
// menu; Print Screen, Pause, the modifiers and locks alone; Meta chords; Alt
// chords that type nothing or the key's own character (Alt+D, Alt+Left, the
// Alt codes on the keypad); dead keys and input-method keys, whose
// composition is the browser's; and the Ctrl chords other than those above.
export function pageKeepsKey(event) {
  const keyRecord = keyRecordOf(event);
  if (keyRecord === null || event.key === "Dead") return false;
  const code = codeOf(event);
  const entry = code === null ? null : KEYS[code];
  if (entry !== null && (entry.kind === SYSTEM || entry.kind === MODIFIER)) return false;
  if (code === "F10" && event.shiftKey) return false;
  const altGraph = modifierState(event, "AltGraph");
  const c = keyRecord.unicodeChar;
  if (event.ctrlKey && !altGraph) return KEPT_CTRL_CHARACTERS.has(c);
  if (event.altKey && !altGraph) {
    // A character other than the key's own is typed with Option on a Mac.
    if (entry === null) return true;
    if (entry.plain === undefined) return false;
    return c !== codePointOf(entry.plain) && c !== codePointOf(entry.shifted);
  }
  return true;
}

function codePointOf(text) {
  return text.codePointAt(0);
}

// The records of one input event taken alone: a press and a release per
// character, with the US key that types the character (Shift as it needs)
// or, for characters off that layout, no key at all, as a console gives
// characters from an input method. Handled inputTypes: "insertText" and the
// committed text of a composition ("insertFromComposition"),
// "insertFromPaste" and "insertFromDrop" (data: the text; a line break in it
// is Enter, "\r\n" one Enter), "insertLineBreak" and "insertParagraph"
// (Enter), "deleteContentBackward" (Backspace). Any other input event, and
// one without text, gives none ("insertCompositionText" among them). The
// page takes only a paste and a Backspace in its empty field this way: what
// is typed into the field it reads from the field's text (below), as the
// events' data may say the same text twice.
export function recordsOfInput(inputType, data) {
  switch (inputType) {
    case "insertText":
    case "insertFromComposition":
    case "insertFromPaste":
    case "insertFromDrop":
      return typeof data === "string" ? recordsOfText(data) : [];
    case "insertLineBreak":
    case "insertParagraph":
      return pressAndRelease(KEYS.Enter, 13, 0);
    case "deleteContentBackward":
      return pressAndRelease(KEYS.Backspace, 8, 0);
    default:
      return [];
  }
}

// The records that turn a composition's interim text `before` into `after`:
// a Backspace for each character of before past their common start, then
// the characters of after past it. The page goes further and follows the
// whole text of its field (recordsOfFieldText below), which also leaves out
// the Backspaces for characters the program's line never took.
export function recordsOfComposition(before, after) {
  const old = Array.from(typeof before === "string" ? before : "");
  const now = Array.from(typeof after === "string" ? after : "");
  return recordsOfEdit(old, now, () => true);
}

// old's characters past the common start of old and now each erased with a
// Backspace (those that `erasable` says the line holds), then now's typed.
function recordsOfEdit(old, now, erasable) {
  let common = 0;
  while (common < old.length && common < now.length && old[common] === now[common]) common++;
  const records = [];
  for (let i = common; i < old.length; i++) {
    if (erasable(old[i])) records.push(...pressAndRelease(KEYS.Backspace, 8, 0));
  }
  records.push(...recordsOfText(now.slice(common).join("")));
  return records;
}

// ---- The on-screen keyboard's field -----------------------------------------

// A phone's keyboard, an input method and a dead key's composition all type
// into the page's hidden text field, and each edits what it has typed there:
// a composition shows its word as it grows and then replaces it with the
// word it commits; a double space becomes ". "; an autocorrection or a
// picked suggestion replaces the word before the cursor; a swipe types a
// whole word; a Backspace may come as nothing but an input event. The events
// that say so differ between keyboards and engines (WebKit gives a
// composition's text in beforeinput "insertFromComposition" and again in
// compositionend; Android's keyboards end compositions that never started),
// so the page takes none of their data: the field's text is the truth. After
// each change the page hands recordsOfFieldText the field's text, and the
// program's line is brought to it, as the line input edits: a Backspace for
// each character gone past the part both texts share, a key for each one
// come. The program then holds what the field shows.
//
// The state: the field's text as last seen, and how many of its characters
// (code points) belong to lines already ended by Enter, which the program has
// taken and no edit can change. The program's line ends with the field's
// text past those; what comes before it in the line came from keys the page
// sent without the field (fieldAfterKeys). The page resets the field (empties
// it, or leaves it the text after the last line end) only when no
// composition is active: an input method whose text is changed under it
// types it again or loses it.
export function newFieldState() {
  return { text: "", taken: 0 };
}

// The characters of code page 437's upper half (platform/common/cp437.cpp),
// the console's code page: the program's line takes these and ASCII's
// printable characters and DEL (a record's character of 0x20 to 0x7F), and
// no other. A Backspace for a character it never took would erase one
// before it.
const CP437_UPPER = new Set(
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0",
);

function lineTakes(character) {
  const codePoint = character.codePointAt(0);
  return (codePoint >= 0x20 && codePoint <= 0x7f) || CP437_UPPER.has(character);
}

function isLineEnd(character) {
  return character === "\n" || character === "\r";
}

// The field's text is now `text`; `composing` is true while a composition is
// active. Returns the records that bring the program's line to it, and the
// text the page is to put into the field, or null to leave the field alone:
// after a line end, once no composition is active, the field keeps only what
// follows the last one (nearly always nothing), so that the next line starts
// empty.
export function recordsOfFieldText(state, text, composing) {
  const old = Array.from(state.text);
  const now = Array.from(typeof text === "string" ? text : "");
  let taken = state.taken;
  if (taken > 0) {
    let common = 0;
    while (common < taken && common < now.length && old[common] === now[common]) common++;
    // An edit of an ended line's text (an input method still composing
    // over the Enter) cannot reach the program: the line keeps the length
    // it had, and only the part past the edit counts.
    if (common < taken) taken = Math.max(common, now.length - (old.length - taken));
  }
  const records = recordsOfEdit(old.slice(state.taken), now.slice(taken), lineTakes);
  // A line end the edit typed (the line's text before holds none) ends the
  // line: the program takes it, and what follows starts the next one.
  for (let i = now.length - 1; i >= taken; i--) {
    if (isLineEnd(now[i])) {
      taken = i + 1;
      break;
    }
  }
  state.text = now.join("");
  state.taken = taken;
  return { records, text: composing ? null : resetAfterLineEnd(state) };
}

function resetAfterLineEnd(state) {
  if (state.taken === 0) return null;
  state.text = Array.from(state.text).slice(state.taken).join("");
  state.taken = 0;
  return state.text;
}

// The page sent `records` without the field: keys it keeps from the
// browser, a paste. Returns the text to put into the field, or null to leave
// it: a record the line input acts on (a character it takes, Backspace,
// Enter) empties the field, which then holds none of the line, unless a
// composition is active; then the field's text counts as taken until the
// next change with none.
export function fieldAfterKeys(state, records, composing) {
  const acted = records.some((r) => r.keyDown && (r.unicodeChar === 8 || r.unicodeChar === 13 ||
    (r.unicodeChar > 0 && lineTakes(String.fromCodePoint(r.unicodeChar)))));
  if (!acted) return null;
  if (composing) {
    state.taken = Array.from(state.text).length;
    return null;
  }
  state.taken = 0;
  if (state.text === "") return null;
  state.text = "";
  return "";
}

// A press and a release per character; a line end ("\n", "\r" or "\r\n")
// is one Enter, a tab the Tab key.
function recordsOfText(text) {
  const records = [];
  let previous = "";
  for (const character of text) {
    if (character === "\n" && previous === "\r") {
      previous = character;
      continue;
    }
    previous = character;
    if (character === "\n" || character === "\r") {
      records.push(...pressAndRelease(KEYS.Enter, 13, 0));
    } else if (character === "\t") {
      records.push(...pressAndRelease(KEYS.Tab, 9, 0));
    } else {
      const typed = KEY_OF_CHARACTER.get(character);
      const codePoint = character.codePointAt(0);
      if (typed === undefined) {
        records.push(record(true, 0, 0, codePoint, 0), record(false, 0, 0, codePoint, 0));
      } else {
        const state = typed.shift ? SHIFT_PRESSED : 0;
        records.push(...pressAndRelease(KEYS[typed.code], codePoint, state));
      }
    }
  }
  return records;
}

function pressAndRelease(entry, character, state) {
  return [
    record(true, entry.virtualKey, entry.scanCode, character, state),
    record(false, entry.virtualKey, entry.scanCode, character, state),
  ];
}
