// The page: the console grid, the keys, the worker. What the grid shows is
// the worker's (screen_model.js decides how it is drawn); what a key is,
// keys.js's. This file only joins them to the DOM.
import {
  fieldAfterKeys, keyRecordOf, newFieldState, pageKeepsKey, recordsOfFieldText, recordsOfInput,
} from './keys.js';
import {
  coloursOf, cursorBoxOf, drawScreenChanges, followCursorOf, gridLayoutOf, newScreenState,
  resultOf, runsOf, takeScreenMessage,
} from './screen_model.js';
import { keepInit, keepRunEnded, keepRunStarted, keepScreen } from './page_keep.js';

const area = document.getElementById('console-area');
const screen = document.getElementById('screen');
const cursorBox = document.getElementById('cursor');
const keyboard = document.getElementById('keyboard');
const tooSmall = document.getElementById('too-small');
const buildLine = document.getElementById('build');
const status = document.getElementById('status');
const again = document.getElementById('again');

// How long the page waits for the program's first screen before it says so.
const START_TIMEOUT_MS = 20000;
// The cursor's blink: this long shown, then this long not (style.css).
const BLINK_MS = 500;

const page = {
  worker: null,
  running: false,       // the program runs and takes keys
  layout: null,         // gridLayoutOf's answer for the area now
  sent: null,           // the size last posted to the worker
  state: newScreenState(),
  frame: 0,             // a drawing requested
  startTimer: 0,
  build: 'plain',
  charWidthPerPx: 0.6,
  waitingForRoom: false, // the start waits until one row fits
  field: newFieldState(), // what the keyboard's field holds of the line (keys.js)
  composing: false,     // a composition is active in the field
};

// ---- What the browser can run ------------------------------------------------

// A module of one function, i32.const 0, i8x16.splat: valid only where the
// browser has WebAssembly's 128-bit SIMD.
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, //       type: () -> v128
  0x03, 0x02, 0x01, 0x00, //                         function 0 of type 0
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b, // its code
]);

function buildOfBrowser() {
  try {
    return WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'plain';
  } catch (error) {
    return 'plain';
  }
}

function say(text) {
  status.textContent = text;
}

// ---- The grid ------------------------------------------------------------------

// One character's width at a font size of 1px, measured once in the grid's font.
function measureFont() {
  const probe = document.createElement('span');
  probe.textContent = '0'.repeat(100);
  probe.style.fontSize = '100px';
  probe.style.position = 'absolute';
  probe.style.visibility = 'hidden';
  screen.appendChild(probe);
  const width = probe.getBoundingClientRect().width / 100 / 100;
  probe.remove();
  if (width > 0) page.charWidthPerPx = width;
}

// The page is as tall as the part of it that is seen: an on-screen keyboard
// that covers the page without resizing it (the layout viewport) still
// shrinks the visual viewport, and with it the console's window, so that
// the cursor's row stays above the keyboard. A pinch zoom, which also
// shrinks the visual viewport, leaves the page alone.
function fitVisualViewport() {
  const view = window.visualViewport;
  const root = document.documentElement.style;
  if (!view || Math.abs(view.scale - 1) > 0.01) {
    root.removeProperty('--page-height');
    root.removeProperty('--page-top');
    return;
  }
  root.setProperty('--page-height', view.height + 'px');
  root.setProperty('--page-top', view.offsetTop + 'px');
}

function layOut() {
  const layout = gridLayoutOf(area.clientWidth, area.clientHeight, page.charWidthPerPx);
  page.layout = layout;
  const fits = layout.columns > 0 && layout.rows > 0;
  tooSmall.hidden = fits;
  screen.parentElement.hidden = !fits;
  document.documentElement.style.setProperty('--font-px', layout.fontPx + 'px');
  document.documentElement.style.setProperty('--line-px', layout.lineHeight + 'px');
  document.documentElement.style.setProperty('--cell-px', layout.cellWidth + 'px');
  return fits;
}

function rowElement(y) {
  while (screen.children.length <= y) {
    const row = document.createElement('div');
    row.className = 'row';
    screen.appendChild(row);
  }
  return screen.children[y];
}

// A row is drawn up to its last cell that shows something; a blank row is
// hidden from screen readers. The first result line of a run is said in
// the status, a live region, as it appears.
function drawRow(line) {
  const row = rowElement(line.y);
  const parts = [];
  for (const run of runsOf(line.text, line.attributes)) {
    const colours = coloursOf(run.attribute);
    if (colours === null) {
      parts.push(document.createTextNode(run.text));
    } else {
      const span = document.createElement('span');
      span.textContent = run.text;
      span.style.color = colours.color;
      span.style.backgroundColor = colours.background;
      parts.push(span);
    }
  }
  row.replaceChildren(...parts);
  row.toggleAttribute('aria-hidden', parts.length === 0);
  const result = resultOf(line.text);
  if (result !== null && !page.state.resultSaid) {
    page.state.resultSaid = true;
    say('The result: ' + result + ' Type a line and press Enter to end the run.');
  }
}

// Scrolls the console area to the worker's window, or, while the page's
// size is not yet the worker's, to a window as the worker will place it:
// from the top left, the least that shows the cursor.
function followCursor(changes) {
  const { columns, rows, cellWidth, lineHeight } = page.layout;
  const shown = changes.window;
  let left;
  let top;
  if (shown && shown.columns === columns && shown.rows === rows) {
    left = shown.left;
    top = shown.top;
  } else if (changes.cursor) {
    left = followCursorOf(0, changes.cursor.x, columns, changes.columns);
    top = followCursorOf(0, changes.cursor.y, rows, changes.rows);
  } else {
    return;
  }
  area.scrollTo(left * cellWidth, top * lineHeight);
}

// Draws what has changed since the last frame: only the rows that did.
function draw() {
  page.frame = 0;
  const changes = drawScreenChanges(page.state);
  if (changes.resized) {
    while (screen.children.length > changes.rows) screen.lastChild.remove();
    rowElement(changes.rows - 1);
    screen.style.setProperty('--columns', changes.columns);
    screen.dataset.columns = changes.columns;
    screen.dataset.rows = changes.rows;
  }
  for (const line of changes.lines) drawRow(line);
  const box = cursorBoxOf(changes.cursor, changes.columns, changes.rows, page.layout.cellWidth,
                          page.layout.lineHeight);
  cursorBox.hidden = box === null;
  if (box !== null) {
    cursorBox.style.left = box.left + 'px';
    cursorBox.style.top = box.top + 'px';
    cursorBox.style.width = box.width + 'px';
    cursorBox.style.height = box.height + 'px';
    // The on-screen keyboard's input rides along with the cursor, so a
    // phone keeps the typing place in view.
    keyboard.style.left = box.left + 'px';
    keyboard.style.top = box.top + 'px';
  }
  if (changes.follow) followCursor(changes);
}

function requestDraw() {
  // A hidden tab gets no frames: the changes wait, kept by row, and are
  // drawn when it shows again.
  if (page.frame === 0) page.frame = requestAnimationFrame(draw);
}

// ---- The worker ---------------------------------------------------------------

function send(records) {
  if (page.running && records.length > 0) page.worker.postMessage({ type: 'keys', records });
}

function sendSize() {
  const { columns, rows } = page.layout;
  if (!page.running || columns === 0 || rows === 0) return;
  if (page.sent && page.sent.columns === columns && page.sent.rows === rows) return;
  page.sent = { columns, rows };
  page.worker.postMessage({ type: 'resize', columns, rows });
}

function stop(words) {
  page.running = false;
  clearTimeout(page.startTimer);
  if (page.worker) page.worker.terminate();
  page.worker = null;
  say(words);
  again.hidden = false;
  keepRunEnded();
}

function onWorkerMessage(event) {
  const message = event.data;
  if (message.type === 'screen') {
    clearTimeout(page.startTimer);
    takeScreenMessage(page.state, message);
    requestDraw();
    keepScreen(message.lines);
  } else if (message.type === 'exit') {
    stop('The benchmark has ended. (exit code ' + message.code + ')');
  } else if (message.type === 'failed') {
    stop(message.words);
  }
}

function start() {
  // One run at a time: a second worker would run beside the first.
  if (page.running) return;
  if (!layOut()) {
    page.waitingForRoom = true;
    say('Waiting for room: the benchmark starts when one row of the console fits.');
    return;
  }
  page.waitingForRoom = false;
  again.hidden = true;
  page.state = newScreenState();
  startField();
  screen.replaceChildren();
  cursorBox.hidden = true;
  const { columns, rows } = page.layout;
  page.sent = { columns, rows };
  let worker;
  try {
    worker = new Worker('worker.js');
  } catch (error) {
    say('The benchmark could not start: this browser would not start its worker (' + error.message +
        '). Open the page from a web server, not as a file.');
    return;
  }
  page.worker = worker;
  page.running = true;
  keepRunStarted(page.build);
  worker.onmessage = onWorkerMessage;
  let heard = false; // a message has come from the worker
  worker.addEventListener('message', () => { heard = true; });
  worker.onerror = (event) => {
    event.preventDefault();
    stop(heard ? 'The benchmark\'s worker stopped with an error (' + event.message +
                 '), so no result is shown.' :
                 'The benchmark could not start: its worker (worker.js) failed to load, so no ' +
                 'result is shown.');
  };
  worker.postMessage({ type: 'start', build: page.build, columns, rows });
  page.startTimer = setTimeout(() => {
    stop('The benchmark has not started after ' + START_TIMEOUT_MS / 1000 +
         ' seconds; it was stopped.');
  }, START_TIMEOUT_MS);
  say('When the result line shows, type a line and press Enter to end the run.');
  keyboard.focus({ preventScroll: true });
}

// ---- Keys -------------------------------------------------------------------------

function selectionIsEmpty() {
  const selection = document.getSelection();
  return selection === null || selection.isCollapsed;
}

// Every key goes to the program as its record; keys.js says which the page
// keeps from the browser (the rest, copy and paste among them, still work).
function onKey(event) {
  if (!page.running || event.target === again) return;
  const record = keyRecordOf(event);
  if (pageKeepsKey(event)) event.preventDefault();
  if (record !== null) sendBesideField([record]);
}

// Records the field did not type: the field follows what they did to the
// line (keys.js).
function sendBesideField(records) {
  send(records);
  putInField(fieldAfterKeys(page.field, records, page.composing));
}

function putInField(text) {
  if (text !== null && keyboard.value !== text) keyboard.value = text;
}

function startField() {
  page.field = newFieldState();
  page.composing = false;
  keyboard.value = '';
}

// What an on-screen keyboard, an input method or a dead key types, and every
// edit of it, is read from the field's text, never from the events' data:
// the program's line follows the field (keys.js).
function onFieldChange() {
  if (!page.running) return;
  const change = recordsOfFieldText(page.field, keyboard.value, page.composing);
  send(change.records);
  putInField(change.text);
}

function onInput(event) {
  if (event.isComposing === true) page.composing = true;
  onFieldChange();
}

function onCompositionEnd() {
  page.composing = false;
  onFieldChange();
}

// A Backspace in the empty field changes nothing there: it erases what keys
// and pastes put into the line beside the field.
function onBeforeInput(event) {
  if (!page.running || event.inputType !== 'deleteContentBackward' || keyboard.value !== '') return;
  event.preventDefault();
  sendBesideField(recordsOfInput('deleteContentBackward', null));
}

// A paste is typed, its line breaks as Enter.
function onPaste(event) {
  if (!page.running || !event.clipboardData) return;
  event.preventDefault();
  sendBesideField(recordsOfInput('insertFromPaste', event.clipboardData.getData('text/plain')));
}

// ---- Start -----------------------------------------------------------------------

function main() {
  // Opened from the disk, the page's own script (index.html) has said to
  // serve it. Some browsers run modules and workers from file:// and some
  // do not: none starts the benchmark, so every browser behaves alike.
  if (location.protocol === 'file:') return;
  keepInit();
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    buildLine.textContent = 'This browser cannot run WebAssembly, which the benchmark is built as: ' +
                            'it cannot run here. A current browser runs it.';
    return;
  }
  if (typeof Worker !== 'function') {
    buildLine.textContent = 'This browser cannot start a Web Worker, in which the benchmark runs: ' +
                            'it cannot run here.';
    return;
  }
  page.build = buildOfBrowser();
  buildLine.textContent = page.build === 'simd' ?
    'This browser runs the SIMD build (WebAssembly with 128-bit SIMD instructions).' :
    'This browser runs the plain build (WebAssembly without SIMD instructions).';
  measureFont();
  setInterval(() => cursorBox.classList.toggle('blink-off'), BLINK_MS);
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('paste', onPaste);
  keyboard.addEventListener('beforeinput', onBeforeInput);
  keyboard.addEventListener('input', onInput);
  keyboard.addEventListener('compositionstart', () => { page.composing = true; });
  keyboard.addEventListener('compositionupdate', () => { page.composing = true; });
  keyboard.addEventListener('compositionend', onCompositionEnd);
  // A tap or click on the console brings up the keyboard, unless it made a
  // selection, which it leaves alone.
  area.addEventListener('click', () => {
    if (selectionIsEmpty()) keyboard.focus({ preventScroll: true });
  });
  again.addEventListener('click', start);
  new ResizeObserver(() => {
    if (layOut()) {
      if (page.waitingForRoom) {
        start();
        return;
      }
      sendSize();
      page.state.resized = true;
      page.state.follow = true;
      requestDraw();
    }
  }).observe(area);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', fitVisualViewport);
    window.visualViewport.addEventListener('scroll', fitVisualViewport);
    fitVisualViewport();
  }
  start();
}

main();
