// The page's drawing decisions without a browser (screen_model.js).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  FONT_PX, MAX_COLUMNS, MAX_ROWS, coloursOf, cursorBoxOf, drawScreenChanges, drawnCellsOf,
  followCursorOf, gridLayoutOf, lineHeightOf, newScreenState, resultOf, runsOf, takeScreenMessage,
} from '../../src/platform/web/screen_model.js';

// DejaVu Sans Mono's advance: 0.602 of the font size.
const MONO = 0.602;

describe('gridLayoutOf: one font at every size (it follows the zoom), the cells that fit', () => {
  const cases = [
    // area width x height: columns, rows
    { what: 'a desktop: more than 80 x 25', area: [1000, 600], columns: 103, rows: 30 },
    { what: 'exactly 80 x 25', area: [80 * 16 * MONO, 25 * 20], columns: 80, rows: 25 },
    { what: 'a pixel short of 80 x 25: 79 x 24, the font the same', area: [80 * 16 * MONO - 1, 25 * 20 - 1], columns: 79, rows: 24 },
    { what: 'a phone: fewer columns', area: [360, 500], columns: 37, rows: 25 },
    { what: 'less than a row high', area: [800, lineHeightOf(16) - 1], columns: 83, rows: 0 },
    { what: 'less than a cell wide', area: [9, 300], columns: 0, rows: 15 },
    { what: 'a very large screen: cut to the buffer', area: [8000, 6000], columns: MAX_COLUMNS, rows: MAX_ROWS },
  ];
  for (const c of cases) {
    test(c.what, () => {
      const layout = gridLayoutOf(c.area[0], c.area[1], MONO);
      assert.deepEqual([layout.fontPx, layout.columns, layout.rows], [FONT_PX, c.columns, c.rows]);
      assert.equal(layout.lineHeight, lineHeightOf(FONT_PX));
    });
  }
});

test('followCursorOf: the window moves the least that shows the cursor, inside the buffer', () => {
  const cases = [
    // origin, cursor, window, buffer: origin
    [0, 3, 5, 10, 0], // in view: stays
    [0, 4, 5, 10, 0], // the last cell of the window
    [0, 5, 5, 10, 1], // one past: one step
    [6, 2, 3, 10, 2], // above the window: the cursor on its first row
    [9, 9, 3, 10, 7], // the window never passes the buffer's end
    [4, 6, 10, 10, 0], // a window as large as the buffer shows all of it
  ];
  for (const [origin, cursor, window, buffer, expected] of cases) {
    assert.equal(followCursorOf(origin, cursor, window, buffer), expected, `${[origin, cursor, window, buffer]}`);
  }
});

test('resultOf: the result line\'s words, no other row', () => {
  assert.equal(resultOf(' 5133 primes in 120 ms.   '), '5133 primes in 120 ms.');
  assert.equal(resultOf(' 50000 iterations'), null);
  assert.equal(resultOf('5133 primes in 120 ms'), null);
  assert.equal(resultOf('typed: 5133 primes in 1 ms.'), null);
});

test('runsOf: cells of one attribute in a run, the text cut at their cells', () => {
  const cases = [
    { text: 'abc', attributes: [7, 7, 7], runs: [['abc', 7]] },
    { text: 'ab\u263a d', attributes: [7, 0x1f, 0x1f, 7, 0x4e], runs: [['a', 7], ['b\u263a', 0x1f], [' ', 7], ['d', 0x4e]] },
    { text: 'x', attributes: [0x70], runs: [['x', 0x70]] },
    { text: '', attributes: [], runs: [] },
    // Trailing blanks in the page's colours are not drawn; coloured ones are.
    { text: 'ab   ', attributes: [7, 7, 7, 7, 7], runs: [['ab', 7]] },
    { text: 'a  b ', attributes: [7, 7, 7, 7, 7], runs: [['a  b', 7]] },
    { text: 'a  ', attributes: [7, 0x1f, 7], runs: [['a', 7], [' ', 0x1f]] },
    { text: 'ab\u00a0', attributes: [7, 7, 7], runs: [['ab\u00a0', 7]] },
    { text: '    ', attributes: [7, 7, 7, 7], runs: [] },
  ];
  for (const c of cases) {
    assert.deepEqual(runsOf(c.text, c.attributes).map((r) => [r.text, r.attribute]), c.runs, c.text);
    assert.equal(drawnCellsOf(c.text, c.attributes), c.runs.reduce((n, [text]) => n + text.length, 0), c.text);
  }
});

test('coloursOf: attribute 7 in the page\'s colours, the rest in the console palette', () => {
  assert.equal(coloursOf(7), null);
  assert.deepEqual(coloursOf(0x1f), { color: '#ffffff', background: '#000080' });
  assert.deepEqual(coloursOf(0x07 | 0x80), { color: '#c0c0c0', background: '#808080' });
  assert.deepEqual(coloursOf(0x0c), { color: '#ff0000', background: '#000000' });
  assert.deepEqual(coloursOf(0x00), { color: '#000000', background: '#000000' });
});

test('cursorBoxOf: the bottom part of its cell as tall as its size says, none when hidden', () => {
  const at = (x, y, size, visible = true) => cursorBoxOf({ x, y, size, visible }, 80, 25, 10, 20);
  assert.deepEqual(at(3, 2, 25), { left: 30, top: 55, width: 10, height: 5 });
  assert.deepEqual(at(0, 0, 100), { left: 0, top: 0, width: 10, height: 20 });
  assert.deepEqual(at(79, 24, 1), { left: 790, top: 499, width: 10, height: 1 });
  assert.equal(at(3, 2, 25, false), null);
  assert.equal(at(80, 2, 25), null);
  assert.equal(at(3, 25, 25), null);
});

test('screen messages: rows kept by row until drawn, the newest winning, none beyond the buffer', () => {
  const state = newScreenState();
  const line = (y, text) => ({ y, text, attributes: Array(text.length).fill(7) });
  const cursor = { x: 1, y: 0, size: 25, visible: true };
  takeScreenMessage(state, { columns: 3, rows: 4, lines: [line(0, 'abc'), line(3, 'old')], cursor });
  takeScreenMessage(state, { columns: 3, rows: 4, lines: [line(3, 'new')], cursor: { ...cursor, x: 2 } });
  let changes = drawScreenChanges(state);
  assert.equal(changes.resized, true);
  assert.deepEqual(changes.lines.map((l) => [l.y, l.text]), [[0, 'abc'], [3, 'new']]);
  assert.equal(changes.cursor.x, 2);
  // Drawn: nothing is left, and the same size is no resize.
  changes = drawScreenChanges(state);
  assert.deepEqual([changes.resized, changes.lines.length], [false, 0]);
  // A row waiting when the buffer shrinks past it is dropped: also the row
  // just past the new last one, when the buffer has exactly that many rows.
  for (const rows of [2, 3]) {
    takeScreenMessage(state, { columns: 3, rows: 4, lines: [line(3, 'xyz')], cursor });
    takeScreenMessage(state, { columns: 3, rows, lines: [line(1, 'def')], cursor });
    changes = drawScreenChanges(state);
    assert.deepEqual(changes.lines.map((l) => l.y), [1], `${rows} rows`);
    assert.deepEqual([changes.columns, changes.rows, changes.resized], [3, rows, true]);
    // And a row posted for the new buffer past its end is not kept either.
    takeScreenMessage(state, { columns: 3, rows, lines: [line(rows, 'out')], cursor });
    assert.deepEqual(drawScreenChanges(state).lines, [], `${rows} rows, a row past them`);
  }
});

test('screen messages: each asks for the window to be followed once, with its window', () => {
  const state = newScreenState();
  const window = { left: 0, top: 2, columns: 3, rows: 2 };
  takeScreenMessage(state, { columns: 3, rows: 4, lines: [], cursor: null, window });
  let changes = drawScreenChanges(state);
  assert.deepEqual([changes.follow, changes.window], [true, window]);
  changes = drawScreenChanges(state);
  assert.equal(changes.follow, false);
});
