// The page's key translation (src/platform/web/keys.js) under node's own test
// runner: tables of synthetic keyboard events, plain objects with the
// KeyboardEvent fields the module reads, and the records a Windows console
// makes for the same keys.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";

// The module is served to browsers as keys.js, and node takes a .js file
// outside a "type": "module" package for CommonJS; a data: URL is always an
// ES module, so the test loads the file's text through one.
const source = readFileSync(new URL("../../src/platform/web/keys.js", import.meta.url), "utf8");
const keys = await import("data:text/javascript;base64," + Buffer.from(source).toString("base64"));
const { keyRecordOf, pageKeepsKey, recordsOfInput, recordsOfComposition } = keys;
const { newFieldState, recordsOfFieldText, fieldAfterKeys } = keys;

const RIGHT_ALT = 0x0001;
const LEFT_ALT = 0x0002;
const RIGHT_CTRL = 0x0004;
const LEFT_CTRL = 0x0008;
const SHIFT = 0x0010;
const NUMLOCK = 0x0020;
const SCROLLLOCK = 0x0040;
const CAPSLOCK = 0x0080;
const ENHANCED = 0x0100;

// A keydown (or, with type, keyup) event. `locks` lists the modifier states
// getModifierState reports ("CapsLock", "NumLock", "ScrollLock", "AltGraph").
function event({ key = "", code = "", type = "keydown", locks = [], ...fields } = {}) {
  return {
    type,
    key,
    code,
    location: 0,
    repeat: false,
    isComposing: false,
    shiftKey: false,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    getModifierState: (name) => locks.includes(name),
    ...fields,
  };
}

function hex(value) {
  return "0x" + value.toString(16);
}

test("a record has exactly the fields of the console key record, repeat count 1", () => {
  const record = keyRecordOf(event({ key: "a", code: "KeyA" }));
  assert.deepEqual(Object.keys(record).sort(), [
    "controlKeyState",
    "keyDown",
    "repeatCount",
    "unicodeChar",
    "virtualKeyCode",
    "virtualScanCode",
  ]);
  assert.deepEqual(record, {
    keyDown: true,
    repeatCount: 1,
    virtualKeyCode: 0x41,
    virtualScanCode: 0x1e,
    unicodeChar: 0x61,
    controlKeyState: 0,
  });
});

// Set 1, in scan-code order: each run lists the codes of consecutive scan
// codes from its first one.
const PLAIN_SCAN_RUNS = [
  [0x01, "Escape Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal"],
  [0x0e, "Backspace Tab KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight"],
  [0x1c, "Enter ControlLeft KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote Backquote"],
  [0x2a, "ShiftLeft Backslash KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash ShiftRight"],
  [0x37, "NumpadMultiply AltLeft Space CapsLock F1 F2 F3 F4 F5 F6 F7 F8 F9 F10"],
  [0x46, "ScrollLock Numpad7 Numpad8 Numpad9 NumpadSubtract Numpad4 Numpad5 Numpad6 NumpadAdd"],
  [0x4f, "Numpad1 Numpad2 Numpad3 Numpad0 NumpadDecimal"],
  [0x56, "IntlBackslash F11 F12"],
  [0x64, "F13 F14 F15 F16 F17 F18 F19 F20 F21 F22 F23"],
  [0x76, "F24"],
  [0x45, "Pause"], // E1 1D 45, which Windows reports as the plain 0x45
];

// The keys that come with E0: the enhanced-key flag.
const ENHANCED_SCANS = {
  NumpadEnter: 0x1c,
  ControlRight: 0x1d,
  NumpadDivide: 0x35,
  PrintScreen: 0x37,
  AltRight: 0x38,
  NumLock: 0x45, // Windows' exception: Num Lock is the enhanced one of the two 0x45 keys
  Home: 0x47,
  ArrowUp: 0x48,
  PageUp: 0x49,
  ArrowLeft: 0x4b,
  ArrowRight: 0x4d,
  End: 0x4f,
  ArrowDown: 0x50,
  PageDown: 0x51,
  Insert: 0x52,
  Delete: 0x53,
  MetaLeft: 0x5b,
  MetaRight: 0x5c,
  ContextMenu: 0x5d,
};

test("every key of the US 104-key layout has its set-1 scan code and enhanced flag", () => {
  const expected = [];
  for (const [first, codes] of PLAIN_SCAN_RUNS) {
    codes.split(" ").forEach((code, i) => expected.push([code, first + i, false]));
  }
  for (const [code, scan] of Object.entries(ENHANCED_SCANS)) expected.push([code, scan, true]);
  assert.equal(expected.length, 104 + 1 + 12, "104 keys, the ISO key, F13-F24");
  for (const [code, scan, enhanced] of expected) {
    // Key "" keeps the character and the Num Lock choice out of it.
    for (const type of ["keydown", "keyup"]) {
      const record = keyRecordOf(event({ code, type }));
      assert.ok(record !== null, `${code} gives a record`);
      assert.equal(hex(record.virtualScanCode), hex(scan), `scan code of ${code}`);
      assert.equal((record.controlKeyState & ENHANCED) !== 0, enhanced, `enhanced flag of ${code}`);
    }
  }
});

// Win32 virtual-key codes, by the key's code.
const VIRTUAL_KEYS = {
  Backspace: 0x08, Tab: 0x09, Enter: 0x0d, NumpadEnter: 0x0d, ShiftLeft: 0x10, ShiftRight: 0x10,
  ControlLeft: 0x11, ControlRight: 0x11, AltLeft: 0x12, AltRight: 0x12, Pause: 0x13,
  CapsLock: 0x14, Escape: 0x1b, Space: 0x20, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24,
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, PrintScreen: 0x2c,
  Insert: 0x2d, Delete: 0x2e, MetaLeft: 0x5b, MetaRight: 0x5c, ContextMenu: 0x5d,
  NumpadMultiply: 0x6a, NumpadAdd: 0x6b, NumpadSubtract: 0x6d, NumpadDecimal: 0x6e,
  NumpadDivide: 0x6f, NumLock: 0x90, ScrollLock: 0x91, Semicolon: 0xba, Equal: 0xbb,
  Comma: 0xbc, Minus: 0xbd, Period: 0xbe, Slash: 0xbf, Backquote: 0xc0, BracketLeft: 0xdb,
  Backslash: 0xdc, BracketRight: 0xdd, Quote: 0xde, IntlBackslash: 0xe2,
};
for (let i = 0; i < 26; i++) VIRTUAL_KEYS["Key" + String.fromCharCode(0x41 + i)] = 0x41 + i;
for (let i = 0; i < 10; i++) VIRTUAL_KEYS["Digit" + i] = 0x30 + i;
for (let i = 0; i < 10; i++) VIRTUAL_KEYS["Numpad" + i] = 0x60 + i;
for (let i = 1; i <= 24; i++) VIRTUAL_KEYS["F" + i] = 0x6f + i;

test("every key has its Win32 virtual-key code", () => {
  assert.equal(Object.keys(VIRTUAL_KEYS).length, 117);
  for (const [code, virtualKey] of Object.entries(VIRTUAL_KEYS)) {
    const record = keyRecordOf(event({ code }));
    assert.equal(hex(record.virtualKeyCode), hex(virtualKey), `virtual key of ${code}`);
  }
});

test("letters take their virtual key from the layout, their scan code from the position", () => {
  const cases = [
    // [code, key, virtual key, scan code]
    ["KeyY", "z", 0x5a, 0x15], // German: Z where a US keyboard has Y
    ["KeyQ", "a", 0x41, 0x10], // French
    ["Semicolon", "m", 0x4d, 0x27], // French: M beside L
    ["KeyA", "ф", 0x41, 0x1e], // Russian: no Latin letter, the US position
    ["Digit1", "&", 0x31, 0x02], // French digit row: the digit keys stay VK_1...
  ];
  for (const [code, key, virtualKey, scan] of cases) {
    const record = keyRecordOf(event({ code, key }));
    assert.equal(hex(record.virtualKeyCode), hex(virtualKey), `${code} typing ${key}`);
    assert.equal(hex(record.virtualScanCode), hex(scan), `${code} typing ${key}`);
    assert.equal(record.unicodeChar, key.codePointAt(0), `${code} typing ${key}`);
  }
});

test("the character: what the key types, with the console's control characters for Ctrl", () => {
  const cases = [
    // [what, event, character]
    ["a", { code: "KeyA", key: "a" }, 0x61],
    ["Shift+a", { code: "KeyA", key: "A", shiftKey: true }, 0x41],
    ["Shift+1", { code: "Digit1", key: "!", shiftKey: true }, 0x21],
    ["Space", { code: "Space", key: " " }, 0x20],
    ["Backspace", { code: "Backspace", key: "Backspace" }, 8],
    ["Tab", { code: "Tab", key: "Tab" }, 9],
    ["Shift+Tab", { code: "Tab", key: "Tab", shiftKey: true }, 9],
    ["Enter", { code: "Enter", key: "Enter" }, 13],
    ["keypad Enter", { code: "NumpadEnter", key: "Enter" }, 13],
    ["Esc", { code: "Escape", key: "Escape" }, 27],
    ["Ctrl+A", { code: "KeyA", key: "a", ctrlKey: true }, 1],
    ["Ctrl+Shift+A", { code: "KeyA", key: "A", ctrlKey: true, shiftKey: true }, 1],
    ["Ctrl+C", { code: "KeyC", key: "c", ctrlKey: true }, 3],
    ["Ctrl+H", { code: "KeyH", key: "h", ctrlKey: true }, 8],
    ["Ctrl+M", { code: "KeyM", key: "m", ctrlKey: true }, 13],
    ["Ctrl+Z", { code: "KeyZ", key: "z", ctrlKey: true }, 26],
    ["Ctrl+Z, German", { code: "KeyY", key: "z", ctrlKey: true }, 26],
    ["Ctrl+A, Russian", { code: "KeyA", key: "ф", ctrlKey: true }, 1],
    ["Ctrl+[", { code: "BracketLeft", key: "[", ctrlKey: true }, 27],
    ["Ctrl+\\", { code: "Backslash", key: "\\", ctrlKey: true }, 28],
    ["Ctrl+]", { code: "BracketRight", key: "]", ctrlKey: true }, 29],
    ["Ctrl+^", { code: "Digit6", key: "^", ctrlKey: true, shiftKey: true }, 30],
    ["Ctrl+_", { code: "Minus", key: "_", ctrlKey: true, shiftKey: true }, 31],
    ["Ctrl+Space", { code: "Space", key: " ", ctrlKey: true }, 32],
    ["Ctrl+Backspace", { code: "Backspace", key: "Backspace", ctrlKey: true }, 0x7f],
    ["Ctrl+Enter", { code: "Enter", key: "Enter", ctrlKey: true }, 10],
    ["Ctrl+Esc", { code: "Escape", key: "Escape", ctrlKey: true }, 27],
    ["Ctrl+Shift+Enter", { code: "Enter", key: "Enter", ctrlKey: true, shiftKey: true }, 0],
    ["Ctrl+Shift+Backspace", { code: "Backspace", key: "Backspace", ctrlKey: true, shiftKey: true }, 0],
    ["Ctrl+Tab", { code: "Tab", key: "Tab", ctrlKey: true }, 0],
    ["Ctrl+6", { code: "Digit6", key: "6", ctrlKey: true }, 0],
    ["Ctrl+1", { code: "Digit1", key: "1", ctrlKey: true }, 0],
    ["Ctrl+Shift+[", { code: "BracketLeft", key: "{", ctrlKey: true, shiftKey: true }, 0],
    ["Ctrl+keypad 7", { code: "Numpad7", key: "7", ctrlKey: true, locks: ["NumLock"] }, 0],
    ["Ctrl+Alt+A (AltGr, nothing on it)", { code: "KeyA", key: "a", ctrlKey: true, altKey: true }, 0],
    ["Ctrl+Break", { code: "Pause", key: "Cancel", ctrlKey: true }, 3],
    ["Alt+a", { code: "KeyA", key: "a", altKey: true }, 0x61],
    ["AltGr+q, German", { code: "KeyQ", key: "@", ctrlKey: true, altKey: true, locks: ["AltGraph"] }, 0x40],
    ["AltGr+e, Linux", { code: "KeyE", key: "€", locks: ["AltGraph"] }, 0x20ac],
    ["Option+a, Mac", { code: "KeyA", key: "å", altKey: true }, 0xe5],
    ["Caps Lock a", { code: "KeyA", key: "A", locks: ["CapsLock"] }, 0x41],
    ["dead key", { code: "Quote", key: "Dead" }, 0],
    ["the key after it", { code: "KeyE", key: "é" }, 0xe9],
    ["Delete", { code: "Delete", key: "Delete" }, 0],
    ["F1", { code: "F1", key: "F1" }, 0],
    ["Up", { code: "ArrowUp", key: "ArrowUp" }, 0],
    ["keypad *", { code: "NumpadMultiply", key: "*" }, 0x2a],
    ["keypad /", { code: "NumpadDivide", key: "/" }, 0x2f],
    ["a character beyond 16 bits", { code: "KeyQ", key: "😀" }, 0x1f600],
  ];
  for (const [what, fields, character] of cases) {
    assert.equal(keyRecordOf(event(fields)).unicodeChar, character, what);
  }
});

test("the control-key state: Shift, the sides of Ctrl and Alt, AltGr, the locks", () => {
  const cases = [
    // [what, event, state]
    ["Shift+a", { code: "KeyA", key: "A", shiftKey: true }, SHIFT],
    ["Ctrl+a: the left Ctrl", { code: "KeyA", key: "a", ctrlKey: true }, LEFT_CTRL],
    ["Alt+a: the left Alt", { code: "KeyA", key: "a", altKey: true }, LEFT_ALT],
    ["left Ctrl pressed", { code: "ControlLeft", key: "Control", ctrlKey: true }, LEFT_CTRL],
    ["right Ctrl pressed", { code: "ControlRight", key: "Control", ctrlKey: true }, RIGHT_CTRL | ENHANCED],
    ["right Ctrl released", { type: "keyup", code: "ControlRight", key: "Control" }, ENHANCED],
    [
      "right Ctrl released, left still held",
      { type: "keyup", code: "ControlRight", key: "Control", ctrlKey: true },
      LEFT_CTRL | ENHANCED,
    ],
    [
      "left Ctrl released, right still held",
      { type: "keyup", code: "ControlLeft", key: "Control", ctrlKey: true },
      RIGHT_CTRL,
    ],
    ["left Alt pressed", { code: "AltLeft", key: "Alt", altKey: true }, LEFT_ALT],
    ["right Alt pressed", { code: "AltRight", key: "Alt", altKey: true }, RIGHT_ALT | ENHANCED],
    [
      "left Alt released, right still held",
      { type: "keyup", code: "AltLeft", key: "Alt", altKey: true },
      RIGHT_ALT,
    ],
    [
      "AltGr pressed (Linux)",
      { code: "AltRight", key: "AltGraph", locks: ["AltGraph"] },
      RIGHT_ALT | LEFT_CTRL | ENHANCED,
    ],
    [
      "AltGr+q (Windows: Ctrl and Alt reported as well)",
      { code: "KeyQ", key: "@", ctrlKey: true, altKey: true, locks: ["AltGraph"] },
      RIGHT_ALT | LEFT_CTRL,
    ],
    ["Ctrl+Alt+a", { code: "KeyA", key: "a", ctrlKey: true, altKey: true }, LEFT_CTRL | LEFT_ALT],
    ["Caps Lock on", { code: "KeyA", key: "A", locks: ["CapsLock"] }, CAPSLOCK],
    ["Num Lock on", { code: "KeyA", key: "a", locks: ["NumLock"] }, NUMLOCK],
    ["Scroll Lock on", { code: "KeyA", key: "a", locks: ["ScrollLock"] }, SCROLLLOCK],
    [
      "every lock, Shift",
      { code: "Slash", key: "?", shiftKey: true, locks: ["CapsLock", "NumLock", "ScrollLock"] },
      SHIFT | CAPSLOCK | NUMLOCK | SCROLLLOCK,
    ],
    ["Meta key alone", { code: "MetaLeft", key: "Meta", metaKey: true }, ENHANCED],
    ["Shift+Right", { code: "ArrowRight", key: "ArrowRight", shiftKey: true }, SHIFT | ENHANCED],
  ];
  for (const [what, fields, state] of cases) {
    assert.equal(hex(keyRecordOf(event(fields)).controlKeyState), hex(state), what);
  }
});

test("an event without getModifierState has no locks and no AltGr", () => {
  const fields = event({ code: "KeyA", key: "a", ctrlKey: true });
  delete fields.getModifierState;
  const record = keyRecordOf(fields);
  assert.equal(record.controlKeyState, LEFT_CTRL);
  assert.equal(record.unicodeChar, 1);
});

test("the keypad: VK_NUMPAD and the digit with Num Lock on, navigation keys without it", () => {
  const keypad = [
    // [code, scan code, key with Num Lock off, its virtual key]
    ["Numpad0", 0x52, "Insert", 0x2d],
    ["Numpad1", 0x4f, "End", 0x23],
    ["Numpad2", 0x50, "ArrowDown", 0x28],
    ["Numpad3", 0x51, "PageDown", 0x22],
    ["Numpad4", 0x4b, "ArrowLeft", 0x25],
    ["Numpad5", 0x4c, "Clear", 0x0c],
    ["Numpad6", 0x4d, "ArrowRight", 0x27],
    ["Numpad7", 0x47, "Home", 0x24],
    ["Numpad8", 0x48, "ArrowUp", 0x26],
    ["Numpad9", 0x49, "PageUp", 0x21],
  ];
  keypad.forEach(([code, scan, name, virtualKey], digit) => {
    const on = keyRecordOf(event({ code, key: String(digit), locks: ["NumLock"] }));
    assert.deepEqual(
      [hex(on.virtualKeyCode), hex(on.virtualScanCode), on.unicodeChar, hex(on.controlKeyState)],
      [hex(0x60 + digit), hex(scan), 0x30 + digit, hex(NUMLOCK)],
      `${code} with Num Lock on`,
    );
    const off = keyRecordOf(event({ code, key: name }));
    assert.deepEqual(
      [hex(off.virtualKeyCode), hex(off.virtualScanCode), off.unicodeChar, hex(off.controlKeyState)],
      [hex(virtualKey), hex(scan), 0, hex(0)],
      `${code} with Num Lock off: ${name}, not the enhanced key`,
    );
  });
  const decimal = keyRecordOf(event({ code: "NumpadDecimal", key: ".", locks: ["NumLock"] }));
  assert.deepEqual([decimal.virtualKeyCode, decimal.unicodeChar], [0x6e, 0x2e]);
  const comma = keyRecordOf(event({ code: "NumpadDecimal", key: ",", locks: ["NumLock"] }));
  assert.deepEqual([comma.virtualKeyCode, comma.unicodeChar], [0x6e, 0x2c], "German keypad");
  const del = keyRecordOf(event({ code: "NumpadDecimal", key: "Delete" }));
  assert.deepEqual(
    [del.virtualKeyCode, del.virtualScanCode, del.unicodeChar, del.controlKeyState],
    [0x2e, 0x53, 0, 0],
  );
  // The keypad's / and the main / share the scan code, the flag tells them apart.
  const divide = keyRecordOf(event({ code: "NumpadDivide", key: "/" }));
  const slash = keyRecordOf(event({ code: "Slash", key: "/" }));
  assert.equal(divide.virtualScanCode, slash.virtualScanCode);
  assert.deepEqual([divide.virtualKeyCode, divide.controlKeyState], [0x6f, ENHANCED]);
  assert.deepEqual([slash.virtualKeyCode, slash.controlKeyState], [0xbf, 0]);
  const enter = keyRecordOf(event({ code: "NumpadEnter", key: "Enter" }));
  assert.deepEqual(
    [enter.virtualKeyCode, enter.virtualScanCode, enter.controlKeyState],
    [0x0d, 0x1c, ENHANCED],
  );
});

test("modifier and lock keys alone carry no character, at the scan codes the key reader drops", () => {
  // The key reader's lock-and-shift list: Ctrl, left and right Shift, Alt,
  // Caps Lock, Num Lock, Scroll Lock.
  const dropped = new Set([0x1d, 0x2a, 0x36, 0x38, 0x3a, 0x45, 0x46]);
  const cases = [
    { code: "ShiftLeft", key: "Shift", shiftKey: true },
    { code: "ShiftRight", key: "Shift", shiftKey: true },
    { code: "ControlLeft", key: "Control", ctrlKey: true },
    { code: "ControlRight", key: "Control", ctrlKey: true },
    { code: "AltLeft", key: "Alt", altKey: true },
    { code: "AltRight", key: "Alt", altKey: true },
    { code: "AltRight", key: "AltGraph", locks: ["AltGraph"] },
    { code: "CapsLock", key: "CapsLock", locks: ["CapsLock"] },
    { code: "NumLock", key: "NumLock", locks: ["NumLock"] },
    { code: "ScrollLock", key: "ScrollLock" },
  ];
  for (const fields of cases) {
    for (const type of ["keydown", "keyup"]) {
      const record = keyRecordOf(event({ ...fields, type }));
      assert.equal(record.unicodeChar, 0, `${fields.code} ${fields.key} ${type}`);
      assert.ok(dropped.has(record.virtualScanCode), `${fields.code} at ${hex(record.virtualScanCode)}`);
    }
  }
});

test("key-up records carry the key and its character; an auto-repeat is one more key-down", () => {
  for (const fields of [
    { code: "KeyA", key: "a" },
    { code: "KeyA", key: "a", ctrlKey: true },
    { code: "Enter", key: "Enter" },
    { code: "Numpad3", key: "3", locks: ["NumLock"] },
  ]) {
    const down = keyRecordOf(event(fields));
    const repeat = keyRecordOf(event({ ...fields, repeat: true }));
    const up = keyRecordOf(event({ ...fields, type: "keyup" }));
    assert.deepEqual(repeat, down, `${fields.code} repeated`);
    assert.equal(down.keyDown, true);
    assert.equal(up.keyDown, false);
    assert.deepEqual({ ...up, keyDown: true }, down, `${fields.code} released`);
  }
});

test("events the console gets nothing from", () => {
  const cases = [
    ["an input method's key", { code: "KeyN", key: "Process" }],
    ["a key during a composition", { code: "KeyA", key: "a", isComposing: true }],
    ["a key the input method takes (keyCode 229)", { code: "KeyA", key: "a", keyCode: 229 }],
    ["WebKit's Enter that commits a composition", { code: "Enter", key: "Enter", keyCode: 229 }],
    ["an on-screen keyboard's key", { code: "", key: "Unidentified" }],
    ["Command+V", { code: "KeyV", key: "v", metaKey: true }],
    ["Windows+E", { code: "KeyE", key: "e", metaKey: true }],
    ["Command+ü", { code: "", key: "ü", metaKey: true }],
    ["a media key", { code: "AudioVolumeUp", key: "AudioVolumeUp" }],
    ["a keypress event", { type: "keypress", code: "KeyA", key: "a" }],
  ];
  for (const [what, fields] of cases) assert.equal(keyRecordOf(event(fields)), null, what);
  assert.equal(keyRecordOf(null), null);
  assert.equal(keyRecordOf(undefined), null);
});

test("events without a known code: the key named or typed, else the character alone", () => {
  const cases = [
    // [what, event, virtual key, scan code, character, state]
    ["Backspace, code empty", { key: "Backspace" }, 0x08, 0x0e, 8, 0],
    ["Enter, code empty", { key: "Enter" }, 0x0d, 0x1c, 13, 0],
    ["Shift, code empty", { key: "Shift", shiftKey: true }, 0x10, 0x2a, 0, SHIFT],
    ["a, code empty", { key: "a" }, 0x41, 0x1e, 0x61, 0],
    ["?, code empty", { key: "?", shiftKey: true }, 0xbf, 0x35, 0x3f, SHIFT],
    ["é, code empty", { key: "é" }, 0, 0, 0xe9, 0],
    ["ö on a key off the US layout", { code: "IntlRo", key: "ö" }, 0, 0, 0xf6, 0],
    ["Ctrl+ö there", { code: "IntlRo", key: "ö", ctrlKey: true }, 0, 0, 0, LEFT_CTRL],
  ];
  for (const [what, fields, virtualKey, scan, character, state] of cases) {
    const record = keyRecordOf(event(fields));
    assert.deepEqual(
      [hex(record.virtualKeyCode), hex(record.virtualScanCode), record.unicodeChar, hex(record.controlKeyState)],
      [hex(virtualKey), hex(scan), character, hex(state)],
      what,
    );
  }
});

test("the page keeps from the browser the keys the program reads or the browser would take", () => {
  const kept = [
    ["a", { code: "KeyA", key: "a" }],
    ["Shift+a", { code: "KeyA", key: "A", shiftKey: true }],
    ["Space (scrolls)", { code: "Space", key: " " }],
    ["/ (Firefox's quick find)", { code: "Slash", key: "/" }],
    ["' (Firefox's link find)", { code: "Quote", key: "'" }],
    ["Backspace", { code: "Backspace", key: "Backspace" }],
    ["Tab (moves the focus)", { code: "Tab", key: "Tab" }],
    ["Shift+Tab", { code: "Tab", key: "Tab", shiftKey: true }],
    ["Enter", { code: "Enter", key: "Enter" }],
    ["keypad Enter", { code: "NumpadEnter", key: "Enter" }],
    ["Esc", { code: "Escape", key: "Escape" }],
    ["Up", { code: "ArrowUp", key: "ArrowUp" }],
    ["Shift+Down", { code: "ArrowDown", key: "ArrowDown", shiftKey: true }],
    ["Page Down", { code: "PageDown", key: "PageDown" }],
    ["Home", { code: "Home", key: "Home" }],
    ["Delete", { code: "Delete", key: "Delete" }],
    ["F1", { code: "F1", key: "F1" }],
    ["F3 (find)", { code: "F3", key: "F3" }],
    ["F10", { code: "F10", key: "F10" }],
    ["keypad 7", { code: "Numpad7", key: "7", locks: ["NumLock"] }],
    ["keypad Home", { code: "Numpad7", key: "Home" }],
    ["keypad /", { code: "NumpadDivide", key: "/" }],
    ["Ctrl+H (Backspace)", { code: "KeyH", key: "h", ctrlKey: true }],
    ["Ctrl+M (Enter)", { code: "KeyM", key: "m", ctrlKey: true }],
    ["Ctrl+Backspace", { code: "Backspace", key: "Backspace", ctrlKey: true }],
    ["Ctrl+[", { code: "BracketLeft", key: "[", ctrlKey: true }],
    ["AltGr+q", { code: "KeyQ", key: "@", ctrlKey: true, altKey: true, locks: ["AltGraph"] }],
    ["Option+a, Mac", { code: "KeyA", key: "å", altKey: true }],
    ["Option+l, German Mac", { code: "KeyL", key: "@", altKey: true }],
    ["Option on a key off the US layout", { code: "IntlRo", key: "ø", altKey: true }],
    ["é on a key off the US layout", { code: "", key: "é" }],
    ["a repeat", { code: "KeyA", key: "a", repeat: true }],
    ["a release", { type: "keyup", code: "KeyA", key: "a" }],
  ];
  const left = [
    ["F5 (reload)", { code: "F5", key: "F5" }],
    ["Ctrl+F5", { code: "F5", key: "F5", ctrlKey: true }],
    ["Ctrl+R (reload)", { code: "KeyR", key: "r", ctrlKey: true }],
    ["Ctrl+Shift+R", { code: "KeyR", key: "R", ctrlKey: true, shiftKey: true }],
    ["F11 (full screen)", { code: "F11", key: "F11" }],
    ["F12 (developer tools)", { code: "F12", key: "F12" }],
    ["Ctrl+Shift+I", { code: "KeyI", key: "I", ctrlKey: true, shiftKey: true }],
    ["Ctrl+C (copy)", { code: "KeyC", key: "c", ctrlKey: true }],
    ["Ctrl+V (paste)", { code: "KeyV", key: "v", ctrlKey: true }],
    ["Ctrl+A (select all)", { code: "KeyA", key: "a", ctrlKey: true }],
    ["Ctrl+F (find)", { code: "KeyF", key: "f", ctrlKey: true }],
    ["Ctrl+J (downloads)", { code: "KeyJ", key: "j", ctrlKey: true }],
    ["Ctrl+minus (zoom)", { code: "Minus", key: "-", ctrlKey: true }],
    ["Ctrl+0 (zoom)", { code: "Digit0", key: "0", ctrlKey: true }],
    ["Ctrl+Tab", { code: "Tab", key: "Tab", ctrlKey: true }],
    ["Ctrl+Page Down", { code: "PageDown", key: "PageDown", ctrlKey: true }],
    ["Ctrl+Alt+a", { code: "KeyA", key: "a", ctrlKey: true, altKey: true }],
    ["Alt+d (address bar)", { code: "KeyD", key: "d", altKey: true }],
    ["Alt+Shift+d", { code: "KeyD", key: "D", altKey: true, shiftKey: true }],
    ["Alt+Space (window menu)", { code: "Space", key: " ", altKey: true }],
    ["Alt+Left (back)", { code: "ArrowLeft", key: "ArrowLeft", altKey: true }],
    ["Alt+keypad 1 (Alt codes)", { code: "Numpad1", key: "1", altKey: true, locks: ["NumLock"] }],
    ["Shift+F10 (context menu)", { code: "F10", key: "F10", shiftKey: true }],
    ["the context-menu key", { code: "ContextMenu", key: "ContextMenu" }],
    ["Print Screen", { code: "PrintScreen", key: "PrintScreen" }],
    ["Pause", { code: "Pause", key: "Pause" }],
    ["Ctrl+Break", { code: "Pause", key: "Cancel", ctrlKey: true }],
    ["Shift alone", { code: "ShiftLeft", key: "Shift", shiftKey: true }],
    ["Alt alone", { code: "AltLeft", key: "Alt", altKey: true }],
    ["Caps Lock", { code: "CapsLock", key: "CapsLock" }],
    ["Num Lock", { code: "NumLock", key: "NumLock" }],
    ["Meta alone", { code: "MetaLeft", key: "Meta", metaKey: true }],
    ["Command+R", { code: "KeyR", key: "r", metaKey: true }],
    ["a dead key", { code: "Quote", key: "Dead" }],
    ["an input method's key", { code: "KeyN", key: "Process" }],
    ["a key during a composition", { code: "KeyA", key: "a", isComposing: true }],
    ["a key the input method takes (keyCode 229)", { code: "KeyA", key: "a", keyCode: 229 }],
    ["WebKit's Enter that commits a composition", { code: "Enter", key: "Enter", keyCode: 229 }],
    ["an on-screen keyboard's key", { code: "", key: "Unidentified" }],
    ["a media key", { code: "AudioVolumeUp", key: "AudioVolumeUp" }],
  ];
  for (const [what, fields] of kept) assert.equal(pageKeepsKey(event(fields)), true, `keeps ${what}`);
  for (const [what, fields] of left) assert.equal(pageKeepsKey(event(fields)), false, `leaves ${what}`);
});

// The records of one character typed at a US key: press, then release.
function pair(virtualKey, scan, character, state = 0) {
  const down = {
    keyDown: true,
    repeatCount: 1,
    virtualKeyCode: virtualKey,
    virtualScanCode: scan,
    unicodeChar: character,
    controlKeyState: state,
  };
  return [down, { ...down, keyDown: false }];
}

test("the on-screen keyboard's input events: a press and a release per character", () => {
  const cases = [
    // [what, inputType, data, records]
    ["a letter", "insertText", "a", pair(0x41, 0x1e, 0x61)],
    ["a capital, with Shift", "insertText", "A", pair(0x41, 0x1e, 0x41, SHIFT)],
    ["a shifted digit key", "insertText", "@", pair(0x32, 0x03, 0x40, SHIFT)],
    ["a space", "insertText", " ", pair(0x20, 0x39, 0x20)],
    ["a backslash, at the US key", "insertText", "\\", pair(0xdc, 0x2b, 0x5c)],
    ["a character off the US layout", "insertText", "é", pair(0, 0, 0xe9)],
    ["one beyond 16 bits", "insertText", "😀", pair(0, 0, 0x1f600)],
    [
      "a word",
      "insertText",
      "Hi5",
      [...pair(0x48, 0x23, 0x48, SHIFT), ...pair(0x49, 0x17, 0x69), ...pair(0x35, 0x06, 0x35)],
    ],
    [
      "a composition committed",
      "insertFromComposition",
      "日本",
      [...pair(0, 0, 0x65e5), ...pair(0, 0, 0x672c)],
    ],
    ["Backspace", "deleteContentBackward", null, pair(0x08, 0x0e, 8)],
    ["a line break", "insertLineBreak", null, pair(0x0d, 0x1c, 13)],
    ["a paragraph", "insertParagraph", null, pair(0x0d, 0x1c, 13)],
    ["a line end in pasted text", "insertFromPaste", "a\r\nb\nc\r", [
      ...pair(0x41, 0x1e, 0x61), ...pair(0x0d, 0x1c, 13),
      ...pair(0x42, 0x30, 0x62), ...pair(0x0d, 0x1c, 13),
      ...pair(0x43, 0x2e, 0x63), ...pair(0x0d, 0x1c, 13),
    ]],
    ["a tab in text", "insertText", "\t", pair(0x09, 0x0f, 9)],
    ["empty text", "insertText", "", []],
    ["no text", "insertText", null, []],
    ["a composition's interim text", "insertCompositionText", "にh", []],
    ["a word deleted", "deleteWordBackward", null, []],
    ["forward deletion", "deleteContentForward", null, []],
  ];
  for (const [what, inputType, data, records] of cases) {
    assert.deepEqual(recordsOfInput(inputType, data), records, what);
  }
});

test("a long paste gives every character, in order", () => {
  const text = "0123456789".repeat(500);
  const records = recordsOfInput("insertFromPaste", text);
  assert.equal(records.length, 2 * text.length);
  const typed = records.filter((r) => r.keyDown).map((r) => String.fromCodePoint(r.unicodeChar));
  assert.equal(typed.join(""), text);
});

test("a typed character's keydown and its input event give the same records", () => {
  // A phone that sends real keydowns (key "a", no code) must give what its
  // input event would have: the page uses one or the other.
  for (const [key, shiftKey] of [["a", false], ["Q", true], ["?", true], ["7", false], ["é", false]]) {
    const down = keyRecordOf(event({ key, shiftKey }));
    const up = keyRecordOf(event({ key, shiftKey, type: "keyup" }));
    assert.deepEqual([down, up], recordsOfInput("insertText", key), key);
  }
});

// What line input makes of key-down records: Backspace takes the last
// character back, any other character is added.
function typedLine(start, records) {
  const line = Array.from(start);
  for (const record of records.filter((r) => r.keyDown)) {
    if (record.unicodeChar === 8) line.pop();
    else line.push(String.fromCodePoint(record.unicodeChar));
  }
  return line.join("");
}

test("a composition's interim text: Backspaces back to the common start, then the new text", () => {
  const cases = [
    // [before, after, Backspaces, characters typed]
    ["", "h", 0, "h"],
    ["h", "he", 0, "e"],
    ["teh", "the", 2, "he"], // an autocorrection
    ["hello", "", 5, ""],
    ["日", "日本", 0, "本"],
    ["😀", "😃", 1, "😃"], // one character each, though they share a UTF-16 unit
    [null, "ab", 0, "ab"],
    ["same", "same", 0, ""],
  ];
  for (const [before, after, backspaces, typed] of cases) {
    const records = recordsOfComposition(before, after);
    const downs = records.filter((r) => r.keyDown);
    const erased = downs.filter((r) => r.unicodeChar === 8);
    assert.equal(erased.length, backspaces, `${before} -> ${after}: Backspaces`);
    assert.ok(downs.slice(0, backspaces).every((r) => r.unicodeChar === 8), "Backspaces first");
    assert.equal(typedLine("", downs.slice(backspaces)), typed, `${before} -> ${after}: typed`);
    assert.equal(records.length, 2 * downs.length, "a release for every press");
    assert.equal(typedLine(before ?? "", records), after, `${before} -> ${after}: the line`);
  }
});

// ---- Through the program's line input ---------------------------------------

// tests/web/records_line.cpp, which ctest builds and names here: the line
// that ReadLine returns for records, as the browser layer queues them.
const driver = process.env.SIEVEBENCH_RECORDS_LINE;
const withoutDriver = driver ? false : "SIEVEBENCH_RECORDS_LINE names no driver: ctest sets it";

function lineOf(records) {
  const input = records.map((r) =>
    [r.keyDown ? 1 : 0, r.virtualKeyCode, r.virtualScanCode, r.unicodeChar, r.controlKeyState].join(" "),
  );
  const run = spawnSync(driver, { input: input.join("\n"), encoding: "utf8", timeout: 30000 });
  assert.equal(run.status, 0, `driver: ${run.error ?? run.stderr}`);
  const hexBytes = run.stdout.trim();
  return hexBytes === "-" ? [] : hexBytes.match(/../g).map((h) => parseInt(h, 16));
}

function recordsOfEvents(events) {
  return events.map(keyRecordOf).filter((r) => r !== null);
}

// A key pressed and released.
function tap(code, key, fields = {}) {
  return [event({ code, key, ...fields }), event({ code, key, ...fields, type: "keyup" })];
}

// Events with a modifier held, and the modifier key's own events around them.
function held(modifier, events) {
  const flag = { Shift: "shiftKey", Control: "ctrlKey", Alt: "altKey" }[modifier];
  const code = modifier + "Left";
  return [
    event({ code, key: modifier, [flag]: true }),
    ...events.map((e) => ({ ...e, [flag]: true })),
    event({ code, key: modifier, type: "keyup" }),
  ];
}

// ASCII text typed on a US keyboard, Shift where a character needs it.
const US_ROWS = [
  ["`1234567890-=", "~!@#$%^&*()_+", "Backquote Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal"],
  ["qwertyuiop[]\\", "QWERTYUIOP{}|", "KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight Backslash"],
  ["asdfghjkl;'", 'ASDFGHJKL:"', "KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote"],
  ["zxcvbnm,./ ", "ZXCVBNM<>? ", "KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash Space"],
];

function typed(text) {
  return Array.from(text).flatMap((c) => {
    for (const [plain, shifted, codes] of US_ROWS) {
      const names = codes.split(" ");
      if (plain.includes(c)) return tap(names[plain.indexOf(c)], c);
      if (shifted.includes(c)) return held("Shift", tap(names[shifted.indexOf(c)], c));
    }
    throw new Error(`no US key types ${c}`);
  });
}

const ENTER = tap("Enter", "Enter");
const BACKSPACE = tap("Backspace", "Backspace");
const NUM_LOCK = { locks: ["NumLock"] };
const CAPS_LOCK = { locks: ["CapsLock"] };
const ALT_GR = { ctrlKey: true, altKey: true, locks: ["AltGraph"] };

function bytes(text) {
  return Array.from(text, (c) => c.charCodeAt(0));
}

test("typed keys reach the program's line input as a console's would", { skip: withoutDriver }, () => {
  const cases = [
    // [what, events, the line's bytes]
    ["a line with Shift", [...typed("Hi there!"), ...ENTER], bytes("Hi there!")],
    ["Backspace edits", [...typed("abc"), ...BACKSPACE, ...BACKSPACE, ...typed("x"), ...ENTER], bytes("ax")],
    ["Ctrl+H is Backspace", [...typed("ab"), ...held("Control", tap("KeyH", "h")), ...ENTER], bytes("a")],
    ["Ctrl+M is Enter", [...typed("x"), ...held("Control", tap("KeyM", "m")), ...typed("y")], bytes("x")],
    ["the keypad's Enter", [...typed("k"), ...tap("NumpadEnter", "Enter"), ...typed("z")], bytes("k")],
    [
      "an auto-repeat types again",
      [
        event({ code: "KeyA", key: "a" }),
        event({ code: "KeyA", key: "a", repeat: true }),
        event({ code: "KeyA", key: "a", repeat: true }),
        event({ code: "KeyA", key: "a", type: "keyup" }),
        ...ENTER,
      ],
      bytes("aaa"),
    ],
    [
      "the keypad with Num Lock on",
      [
        ...tap("Numpad1", "1", NUM_LOCK),
        ...tap("Numpad0", "0", NUM_LOCK),
        ...tap("NumpadDecimal", ".", NUM_LOCK),
        ...tap("NumpadMultiply", "*", NUM_LOCK),
        ...tap("NumpadDivide", "/", NUM_LOCK),
        ...ENTER,
      ],
      bytes("10.*/"),
    ],
    [
      "the keypad with Num Lock off",
      [...tap("Numpad1", "End"), ...tap("Numpad5", "Clear"), ...tap("NumpadDecimal", "Delete"), ...ENTER],
      [],
    ],
    [
      "keys without a character, modifiers and locks alone",
      [
        ...tap("ArrowLeft", "ArrowLeft"),
        ...tap("Home", "Home"),
        ...tap("Delete", "Delete"),
        ...tap("F1", "F1"),
        ...tap("F12", "F12"),
        ...held("Shift", []),
        ...held("Control", []),
        ...held("Alt", []),
        ...tap("AltRight", "AltGraph", { locks: ["AltGraph"] }),
        ...tap("CapsLock", "CapsLock", CAPS_LOCK),
        ...tap("NumLock", "NumLock", NUM_LOCK),
        ...tap("ScrollLock", "ScrollLock"),
        ...tap("MetaLeft", "Meta", { metaKey: true }),
        ...typed("ok"),
        ...ENTER,
      ],
      bytes("ok"),
    ],
    [
      "control characters ignored: Tab, Esc, Ctrl+C",
      [...tap("Tab", "Tab"), ...tap("Escape", "Escape"), ...held("Control", tap("KeyC", "c")), ...ENTER],
      [],
    ],
    ["Ctrl+Backspace: DEL, stored", [...held("Control", BACKSPACE), ...ENTER], [0x7f]],
    [
      "Alt with a letter dropped, with a digit kept",
      [...held("Alt", tap("KeyA", "a")), ...held("Alt", tap("Digit1", "1")), ...ENTER],
      bytes("1"),
    ],
    [
      "AltGr on a letter-row key dropped, elsewhere kept",
      [...tap("KeyQ", "@", ALT_GR), ...tap("Digit2", "²", ALT_GR), ...ENTER],
      [0xfd],
    ],
    [
      "Caps Lock: letters as the browser says, Shift on a symbol key wins",
      [
        ...tap("KeyA", "A", CAPS_LOCK),
        ...held("Shift", tap("Digit1", "!", CAPS_LOCK)),
        ...tap("Digit1", "1", CAPS_LOCK),
        ...ENTER,
      ],
      bytes("A!1"),
    ],
    [
      "characters of code page 437 as its bytes, others dropped",
      [
        ...tap("Quote", "Dead"),
        ...tap("KeyE", "é"),
        ...tap("BracketLeft", "ü"),
        ...tap("KeyE", "€", { locks: ["AltGraph"] }),
        ...tap("IntlBackslash", "<"),
        ...ENTER,
      ],
      [0x82, 0x81, 0x3c],
    ],
    [
      "an input method's keys",
      [event({ code: "KeyN", key: "Process" }), event({ code: "KeyN", key: "n", isComposing: true })],
      [],
    ],
  ];
  for (const [what, events, line] of cases) {
    assert.deepEqual(lineOf(recordsOfEvents(events)), line, what);
  }
});

test("the on-screen keyboard's text reaches line input", { skip: withoutDriver }, () => {
  const cases = [
    // [what, records, the line's bytes]
    [
      "text, a deletion, a line break",
      [
        ...recordsOfInput("insertText", "ok"),
        ...recordsOfInput("deleteContentBackward", null),
        ...recordsOfInput("insertText", "!"),
        ...recordsOfInput("insertLineBreak", null),
        ...recordsOfInput("insertText", "z"),
      ],
      bytes("o!"),
    ],
    [
      "a word composed, corrected, then more text",
      [
        ...recordsOfComposition("", "t"),
        ...recordsOfComposition("t", "te"),
        ...recordsOfComposition("te", "teh"),
        ...recordsOfComposition("teh", "the"),
        ...recordsOfInput("insertText", " ë"),
        ...recordsOfInput("insertParagraph", null),
      ],
      [...bytes("the "), 0x89],
    ],
    ["a pasted line ends at its line break", recordsOfInput("insertFromPaste", "first\r\nsecond"), bytes("first")],
  ];
  for (const [what, records, line] of cases) assert.deepEqual(lineOf(records), line, what);
});

// ---- The on-screen keyboard's field -----------------------------------------

// Code page 437's upper half, bytes 0x80 to 0xFF, as the console has them.
const CP437_HIGH =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" +
  "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// A character's byte in the console's code page, 0 for none.
function consoleByte(character) {
  const codePoint = character.codePointAt(0);
  if (codePoint < 0x80) return codePoint;
  const index = CP437_HIGH.indexOf(character);
  return index < 0 ? 0 : 0x80 + index;
}

// What the program's line input makes of records, line by line (the last
// one not yet ended), as byte arrays: a character is taken from 0x20 up,
// Backspace takes the last one back, Enter ends the line.
function linesOfRecords(records) {
  const lines = [[]];
  for (const record of records.filter((r) => r.keyDown)) {
    const byte = consoleByte(String.fromCodePoint(record.unicodeChar));
    const line = lines[lines.length - 1];
    if (byte === 13) lines.push([]);
    else if (byte === 8) line.pop();
    else if (byte >= 0x20) line.push(byte);
  }
  return lines;
}

const lineBytes = (text) => Array.from(text, consoleByte);

// A keyboard's session with the page's field. Each step is the field's text
// after an input or a compositionend event, composed("...") while a
// composition is active, or beside(records) for records the page sent
// without the field (a key it keeps, a paste), composing or not. The field
// takes the text the page puts into it, as the page does. Gives every
// record sent, the lines the program has after each step, and the field's
// text at the end.
const composed = (text) => ({ text, composing: true });
const beside = (records, composing = false) => ({ records, composing });

function fieldSession(steps) {
  const state = newFieldState();
  let field = "";
  const records = [];
  const linesAfter = [];
  for (const step of steps) {
    const { text, composing = false } = typeof step === "string" ? { text: step } : step;
    let reset;
    if (step.records) {
      records.push(...step.records);
      reset = fieldAfterKeys(state, step.records, composing);
    } else {
      field = text;
      const change = recordsOfFieldText(state, field, composing);
      records.push(...change.records);
      reset = change.text;
    }
    if (composing) assert.equal(reset, null, "no reset while a composition is active");
    if (reset !== null) field = reset;
    assert.equal(state.text, field, "the state holds the field's text");
    linesAfter.push(linesOfRecords(records));
  }
  return { records, linesAfter, field };
}

const ENTER_RECORDS = recordsOfInput("insertLineBreak", null);
const BACKSPACE_RECORDS = recordsOfInput("deleteContentBackward", null);

// [what, steps, the program's lines at the end (the last one unended), the field then]
const FIELD_SESSIONS = [
  ["WebKit's dead key (´ then e): insertFromComposition, then compositionend with the same text",
   ["a", composed("a´"), composed("a"), composed("aé"), "aé"], ["aé"], "aé"],
  ["a dead key whose accent the line takes (` then e): the accent shows, then the letter",
   ["a", composed("a`"), composed("a"), composed("aè"), "aè"], ["aè"], "aè"],
  ["a phone keyboard's word, composed letter by letter, committed",
   [composed("h"), composed("he"), composed("hel"), composed("help"), "help"], ["help"], "help"],
  ["an input method's romaji replaced by its commit, off the code page, then erased",
   ["x", composed("xn"), composed("xni"), composed("xnih"), composed("xniho"), composed("xnihon"), "x日本",
    "x日", "x"], ["x"], "x"],
  ["a double space becomes a full stop", ["hello", "hello ", "hello", "hello. "], ["hello. "], "hello. "],
  ["an autocorrection replaces the word before the cursor (insertReplacementText)",
   ["teh", "teh ", "the "], ["the "], "the "],
  ["a suggestion picked as a new composition over the old word",
   ["I lvoe", composed("I lvoe"), composed("I love"), "I love"], ["I love"], "I love"],
  ["a suggestion picked with a compositionend that no compositionstart began",
   ["go", "going "], ["going "], "going "],
  ["a swipe types a whole word, the next with its space", ["hello", "hello world"], ["hello world"], "hello world"],
  ["Backspace only as deleteContentBackward", ["abc", "ab", "a"], ["a"], "a"],
  ["an edit before the end, the cursor moved along the space bar", ["helo", "hello"], ["hello"], "hello"],
  ["characters the line never took are erased without a Backspace", ["a😀€", "a"], ["a"], "a"],
  ["a line break in the field ends the line, and the field starts empty",
   ["word", "word\n", "next"], ["word", "next"], "next"],
  ["a line break with text after it: the field keeps that text, the next line's",
   ["a\nb", "bc"], ["a", "bc"], "bc"],
  ["Enter as a key: the field starts empty", ["ab", beside(ENTER_RECORDS), "x"], ["ab", "x"], "x"],
  ["a key and a paste beside the field: the field holds none of the line, its Backspace erases them",
   ["ab", beside(recordsOfInput("insertText", "c")), "d", "", beside(recordsOfInput("insertFromPaste", "ef")),
    beside(BACKSPACE_RECORDS)], ["abce"], ""],
  ["Enter during a composition: what it composes then goes to no line, the next starts empty",
   [composed("hel"), beside(ENTER_RECORDS, true), composed("hello"), "hello", "z"], ["hel", "z"], "z"],
  ["a composition that typed a line end goes on after it: the field keeps that part",
   [composed("ab\n"), composed("ab\ncd"), "ab\ncde"], ["ab", "cde"], "cde"],
  ["a composition edits the text before its line end: the ended line is the program's",
   [composed("helo\n"), composed("hello\n"), composed("hello\nx"), "hello\nx"], ["helo", "x"], "x"],
  ["the whole field erased", ["abc", ""], [""], ""],
];

test("the field's text is the truth: the program's line follows every edit of it, once", () => {
  for (const [what, steps, lines, field] of FIELD_SESSIONS) {
    const session = fieldSession(steps);
    assert.deepEqual(session.linesAfter.at(-1), lines.map(lineBytes), what);
    assert.equal(session.field, field, `${what}: the field`);
  }
});

test("a composition shows on the line as it is composed, its commit once", () => {
  const steps = ["a", composed("at"), composed("ath"), composed("athe"), composed("at"), composed("atè"), "atè"];
  const { linesAfter } = fieldSession(steps);
  assert.deepEqual(linesAfter.map((lines) => lines[0]), ["a", "at", "ath", "athe", "at", "atè", "atè"].map(lineBytes));
});

test("a composition's commit, seen only at compositionend, is typed once", () => {
  // The text changes with no input event between: compositionend finds it.
  const state = newFieldState();
  const commit = recordsOfFieldText(state, "mot", false);
  assert.deepEqual(linesOfRecords(commit.records), [lineBytes("mot")]);
  assert.deepEqual(recordsOfFieldText(state, "mot", false).records, [], "the same text again types nothing");
});

test("the field's edits and the line's records, through the program's line input", { skip: withoutDriver }, () => {
  for (const [what, steps, lines] of FIELD_SESSIONS) {
    // The driver reads one line: each line's records go to it alone.
    const segments = [[]];
    for (const record of fieldSession(steps).records) {
      if (record.keyDown && record.unicodeChar === 13) segments.push([]);
      else segments.at(-1).push(record);
    }
    assert.deepEqual(segments.map(lineOf), lines.map(lineBytes), what);
  }
  // Every character of the code page's upper half is one the line takes:
  // typed and erased, it leaves the line as it was.
  const all = fieldSession([CP437_HIGH]).records;
  assert.deepEqual(lineOf(all), Array.from({ length: 128 }, (_, i) => 0x80 + i));
  assert.deepEqual(lineOf(fieldSession(["a" + CP437_HIGH + "😀´¨€ŒĀ", "a"]).records), [0x61]);
});
