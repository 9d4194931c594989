// The page's console without the DOM: how big the grid is, how a row the
// worker posts is cut into runs of one colour, which colour an attribute
// is, and the rows still to draw. page.js draws what this decides; node
// tests it (tests/web/screen_model_test.mjs).

// The buffer's bounds, as the worker keeps them (page_console.h).
export const MAX_COLUMNS = 320;
export const MAX_ROWS = 160;

// The console's font, in CSS pixels: one size whatever the page's size, so
// that it follows the browser's zoom as the page's text does, and at least
// as large as the page's body text (15px). A smaller area shows fewer cells,
// and the program takes any width; a buffer larger than the area scrolls.
export const FONT_PX = 16;

// A row's height for a font size: whole pixels, so rows never drift.
export function lineHeightOf(fontPx) {
  return Math.ceil(fontPx * 1.25);
}

// The font and the window's size in cells for a console area of width x
// height CSS pixels, where one character of the font at 1px is
// `charWidthPerPx` wide. columns or rows 0: not even one cell fits.
export function gridLayoutOf(width, height, charWidthPerPx) {
  const fontPx = FONT_PX;
  const cellWidth = fontPx * charWidthPerPx;
  const columns = Math.max(0, Math.min(MAX_COLUMNS, Math.floor(width / cellWidth)));
  const rows = Math.max(0, Math.min(MAX_ROWS, Math.floor(height / lineHeightOf(fontPx))));
  return { fontPx, cellWidth, lineHeight: lineHeightOf(fontPx), columns, rows };
}

// The window's first cell on one axis, moved the least that puts the cursor
// in a window of `window` cells, and kept in a buffer of `buffer` cells: as
// the worker moves it (page_console.cpp), for the page's own size before the
// worker has taken it.
export function followCursorOf(origin, cursor, window, buffer) {
  const shown = Math.min(Math.max(origin, cursor - window + 1), cursor);
  return Math.max(0, Math.min(shown, buffer - window));
}

// The console palette, attribute bits blue 1, green 2, red 4, intensity 8.
export const PALETTE = [
  '#000000', '#000080', '#008000', '#008080', '#800000', '#800080', '#808000', '#c0c0c0',
  '#808080', '#0000ff', '#00ff00', '#00ffff', '#ff0000', '#ff00ff', '#ffff00', '#ffffff',
];

// Grey on black, the console's own look, is drawn in the page's colours
// (light or dark as the browser prefers): null. Any other attribute is
// drawn in the palette.
export const PAGE_ATTRIBUTE = 7;

export function coloursOf(attribute) {
  if (attribute === PAGE_ATTRIBUTE) return null;
  return { color: PALETTE[attribute & 0x0f], background: PALETTE[(attribute >> 4) & 0x0f] };
}

// How many cells of a row are drawn: trailing blanks in the page's colours
// look like nothing, and are left out so that a copied line ends where its
// text does. 0 for a blank row.
export function drawnCellsOf(text, attributes) {
  let cells = attributes.length;
  while (cells > 0 && text[cells - 1] === ' ' && attributes[cells - 1] === PAGE_ATTRIBUTE) --cells;
  return cells;
}

// A row as runs of cells of one attribute: [{ text, attribute }], in order,
// up to its drawn cells. The text has one UTF-16 unit a cell (every glyph of
// the code page lies below U+10000), so a run's text is the row's text cut
// at its cells.
export function runsOf(text, attributes) {
  const runs = [];
  const cells = drawnCellsOf(text, attributes);
  let start = 0;
  for (let x = 1; x <= cells; ++x) {
    if (x === cells || attributes[x] !== attributes[start]) {
      runs.push({ text: text.slice(start, x), attribute: attributes[start] });
      start = x;
    }
  }
  return runs;
}

// The benchmark's result line as the program writes it (" 5133 primes in
// 120 ms."): its words, or null for any other row.
export function resultOf(text) {
  const words = text.trim();
  return /^\d+ primes in \d+ ms\.$/.test(words) ? words : null;
}

// The cursor as a box in the cell it stands on, in pixels from the grid's
// top left: `size` percent of the cell's height at its bottom, at least one
// pixel; null when hidden or outside the grid.
export function cursorBoxOf(cursor, columns, rows, cellWidth, lineHeight) {
  if (!cursor || !cursor.visible || cursor.x >= columns || cursor.y >= rows) return null;
  const height = Math.max(1, Math.round((lineHeight * Math.min(100, Math.max(1, cursor.size))) / 100));
  return {
    left: cursor.x * cellWidth,
    top: (cursor.y + 1) * lineHeight - height,
    width: cellWidth,
    height,
  };
}

// What the worker has said and the page has not drawn yet. Messages come
// faster than frames (an echo a key, a screen a scroll): the rows of all of
// them are kept by row, the newest winning, and drawn at the next frame.
//
// `window` is the part of the buffer the worker says is shown, and
// `follow` asks the page to scroll to it (or, before the worker has its
// size, to the cursor): set by every message, as every message tells of a
// change the program made. `resultSaid`: the page has said the run's
// result line.
export function newScreenState() {
  return {
    columns: 0, rows: 0, cursor: null, window: null, lines: new Map(), resized: false, follow: false,
    resultSaid: false,
  };
}

export function takeScreenMessage(state, message) {
  if (message.columns !== state.columns || message.rows !== state.rows) {
    state.columns = message.columns;
    state.rows = message.rows;
    state.resized = true;
  }
  for (const line of message.lines) {
    if (line.y < state.rows) state.lines.set(line.y, line);
  }
  for (const y of state.lines.keys()) {
    if (y >= state.rows) state.lines.delete(y);
  }
  state.cursor = message.cursor;
  state.window = message.window;
  state.follow = true;
}

// The changes to draw now, and the state emptied of them.
export function drawScreenChanges(state) {
  const changes = {
    columns: state.columns,
    rows: state.rows,
    resized: state.resized,
    lines: [...state.lines.values()].sort((a, b) => a.y - b.y),
    cursor: state.cursor,
    window: state.window,
    follow: state.follow,
  };
  state.lines.clear();
  state.resized = false;
  state.follow = false;
  return changes;
}
