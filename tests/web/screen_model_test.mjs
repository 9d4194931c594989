// The page's drawing decisions without a browser (screen_model.js).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MAX_COLUMNS, MAX_ROWS, coloursOf, cursorBoxOf, drawScreenChanges, gridLayoutOf, lineHeightOf,
  newScreenState, runsOf, takeScreenMessage,
} from '../../src/platform/web/screen_model.js';

// DejaVu Sans Mono's advance: 0.602 of the font size.
const MONO = 0.602;

describe('gridLayoutOf', () => {
  const cases = [
    // area width x height: font, columns, rows
    { what: 'a desktop: the largest font, more than 80 x 25', area: [1000, 600], fontPx: 16, columns: 103, rows: 30 },
    { what: 'exactly 80 x 25 at the largest font', area: [80 * 16 * MONO, 25 * 20], fontPx: 16, columns: 80, rows: 25 },
    { what: 'a column short at 16: a smaller font gives 80', area: [80 * 16 * MONO - 1, 25 * 20], fontPx: 15, columns: 85, rows: 26 },
    { what: 'a phone: the smallest font, fewer columns', area: [360, 500], fontPx: 11, columns: 54, rows: 35 },
    { what: 'less than a row high', area: [800, lineHeightOf(11) - 1], fontPx: 11, columns: 120, rows: 0 },
    { what: 'less than a cell wide', area: [6, 300], fontPx: 11, columns: 0, rows: 21 },
    { what: 'a very large screen: cut to the buffer', area: [8000, 6000], fontPx: 16, columns: MAX_COLUMNS, rows: MAX_ROWS },
  ];
  for (const c of cases) {
    test(c.what, () => {
      const layout = gridLayoutOf(c.area[0], c.area[1], MONO);
      assert.deepEqual([layout.fontPx, layout.columns, layout.rows], [c.fontPx, c.columns, c.rows]);
      assert.equal(layout.lineHeight, lineHeightOf(c.fontPx));
    });
  }
});

test('runsOf: cells of one attribute in a run, the text cut at their cells', () => {
  const cases = [
    { text: 'abc', attributes: [7, 7, 7], runs: [['abc', 7]] },
    { text: 'ab\u263a d', attributes: [7, 0x1f, 0x1f, 7, 0x4e], runs: [['a', 7], ['b\u263a', 0x1f], [' ', 7], ['d', 0x4e]] },
    { text: 'x', attributes: [0x70], runs: [['x', 0x70]] },
    { text: '', attributes: [], runs: [] },
  ];
  for (const c of cases) {
    assert.deepEqual(runsOf(c.text, c.attributes).map((r) => [r.text, r.attribute]), c.runs, c.text);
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
  // A row waiting when the buffer shrinks past it is dropped.
  takeScreenMessage(state, { columns: 3, rows: 4, lines: [line(3, 'xyz')], cursor });
  takeScreenMessage(state, { columns: 3, rows: 2, lines: [line(1, 'def')], cursor });
  changes = drawScreenChanges(state);
  assert.deepEqual(changes.lines.map((l) => l.y), [1]);
  assert.deepEqual([changes.columns, changes.rows, changes.resized], [3, 2, true]);
});
