// The page's console without the DOM: how big the grid is, how a row the
// worker posts is cut into runs of one colour, which colour an attribute
// is, and the rows still to draw. page.js draws what this decides; node
// tests it (tests/web/screen_model_test.mjs).

// The buffer's bounds, as the worker keeps them (page_console.h).
export const MAX_COLUMNS = 320;
export const MAX_ROWS = 160;

// The grid the page wants where it fits, and the font sizes it may use for
// that, in CSS pixels: the largest that fits 80 x 25, never above the first
// nor below the last. Below the smallest, fewer cells (a phone).
export const WANTED_COLUMNS = 80;
export const WANTED_ROWS = 25;
export const LARGEST_FONT_PX = 16;
export const SMALLEST_FONT_PX = 11;

// A row's height for a font size: whole pixels, so rows never drift.
export function lineHeightOf(fontPx) {
  return Math.ceil(fontPx * 1.25);
}

// The font and the grid for a console area of width x height CSS pixels,
// where one character of the font at 1px is `charWidthPerPx` wide. columns
// or rows 0: not even one cell fits.
export function gridLayoutOf(width, height, charWidthPerPx) {
  let fontPx = SMALLEST_FONT_PX;
  for (let size = LARGEST_FONT_PX; size >= SMALLEST_FONT_PX; --size) {
    if (Math.floor(width / (size * charWidthPerPx)) >= WANTED_COLUMNS &&
        Math.floor(height / lineHeightOf(size)) >= WANTED_ROWS) {
      fontPx = size;
      break;
    }
  }
  const cellWidth = fontPx * charWidthPerPx;
  const columns = Math.max(0, Math.min(MAX_COLUMNS, Math.floor(width / cellWidth)));
  const rows = Math.max(0, Math.min(MAX_ROWS, Math.floor(height / lineHeightOf(fontPx))));
  return { fontPx, cellWidth, lineHeight: lineHeightOf(fontPx), columns, rows };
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

// A row as runs of cells of one attribute: [{ text, attribute }], in order.
// The text has one UTF-16 unit a cell (every glyph of the code page lies
// below U+10000), so a run's text is the row's text cut at its cells.
export function runsOf(text, attributes) {
  const runs = [];
  let start = 0;
  for (let x = 1; x <= attributes.length; ++x) {
    if (x === attributes.length || attributes[x] !== attributes[start]) {
      runs.push({ text: text.slice(start, x), attribute: attributes[start] });
      start = x;
    }
  }
  return runs;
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
export function newScreenState() {
  return { columns: 0, rows: 0, cursor: null, lines: new Map(), resized: false };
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
}

// The changes to draw now, and the state emptied of them.
export function drawScreenChanges(state) {
  const changes = {
    columns: state.columns,
    rows: state.rows,
    resized: state.resized,
    lines: [...state.lines.values()].sort((a, b) => a.y - b.y),
    cursor: state.cursor,
  };
  state.lines.clear();
  state.resized = false;
  return changes;
}
