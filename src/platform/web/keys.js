// Keyboard events into console key records, as a Windows console makes
// them. No DOM: `event` is a KeyboardEvent or a plain object with its
// fields, so that node can test it.
//
// A small first version: printable characters, Enter, Backspace and the
// keypad's digits. Every other key gives no record.

const SHIFT_PRESSED = 0x10;
const NUMLOCK_ON = 0x20;
const CAPSLOCK_ON = 0x80;
const LEFT_CTRL_PRESSED = 0x8;
const LEFT_ALT_PRESSED = 0x2;

// PC scan codes of the main block by KeyboardEvent.code.
const SCAN_CODES = {
  Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
  Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b,
  Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f,
  KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15,
  KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a,
  BracketRight: 0x1b, Enter: 0x1c, KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20,
  KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26,
  Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, Backslash: 0x2b,
  KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e, KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31,
  KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, Space: 0x39,
  Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, Numpad4: 0x4b,
  Numpad5: 0x4c, Numpad6: 0x4d, Numpad1: 0x4f, Numpad2: 0x50,
  Numpad3: 0x51, Numpad0: 0x52,
};

function stateOf(event) {
  let state = 0;
  if (event.shiftKey) state |= SHIFT_PRESSED;
  if (event.ctrlKey) state |= LEFT_CTRL_PRESSED;
  if (event.altKey) state |= LEFT_ALT_PRESSED;
  const has = (name) => typeof event.getModifierState === 'function' && event.getModifierState(name);
  if (has('NumLock')) state |= NUMLOCK_ON;
  if (has('CapsLock')) state |= CAPSLOCK_ON;
  return state;
}

function record(keyDown, virtualKeyCode, virtualScanCode, unicodeChar, controlKeyState) {
  return { keyDown, repeatCount: 1, virtualKeyCode, virtualScanCode, unicodeChar, controlKeyState };
}

// The virtual-key code of a printable character on a US layout.
function virtualKeyOf(character, code) {
  const upper = character.toUpperCase();
  if (/^[A-Z0-9]$/.test(upper)) return upper.charCodeAt(0);
  if (code === 'Space') return 0x20;
  return 0;
}

export function keyRecordOf(event) {
  if (event.type !== 'keydown' && event.type !== 'keyup') return null;
  const keyDown = event.type === 'keydown';
  const state = stateOf(event);
  const scan = SCAN_CODES[event.code] || 0;
  if (event.key === 'Enter') return record(keyDown, 0x0d, 0x1c, 13, state);
  if (event.key === 'Backspace') return record(keyDown, 0x08, 0x0e, 8, state);
  if (/^Numpad[0-9]$/.test(event.code) && /^[0-9]$/.test(event.key)) {
    return record(keyDown, 0x60 + Number(event.key), scan, event.key.charCodeAt(0), state);
  }
  if (typeof event.key === 'string' && [...event.key].length === 1 && !event.ctrlKey && !event.metaKey) {
    const codePoint = event.key.codePointAt(0);
    return record(keyDown, virtualKeyOf(event.key, event.code), scan, codePoint, state);
  }
  return null;
}

export function pageKeepsKey(event) {
  return event.key === 'Backspace' || event.key === 'Tab' || event.key === 'Enter' ||
    /^F[0-9]+$/.test(event.key);
}

// Press and release records of each character of the on-screen keyboard's
// input.
export function recordsOfInput(inputType, data) {
  const pair = (vk, scan, ch) => [record(true, vk, scan, ch, 0), record(false, vk, scan, ch, 0)];
  if (inputType === 'insertLineBreak' || inputType === 'insertParagraph') return pair(0x0d, 0x1c, 13);
  if (inputType === 'deleteContentBackward') return pair(0x08, 0x0e, 8);
  if (inputType !== 'insertText' || typeof data !== 'string') return [];
  const records = [];
  for (const character of data) {
    if (character === '\n' || character === '\r') {
      records.push(...pair(0x0d, 0x1c, 13));
    } else {
      records.push(...pair(virtualKeyOf(character, ''), 0, character.codePointAt(0)));
    }
  }
  return records;
}
