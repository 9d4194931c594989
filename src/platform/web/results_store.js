// The runs the page keeps, without the DOM: how a result is read from the
// console's rows, and the list of runs in the browser's storage (any object
// with localStorage's getItem, setItem and removeItem, or null where the
// browser refuses storage). Stored strings are data: the page shows them as
// text, never as markup.
//
// The stored value, under STORE_KEY, is JSON:
//   { version: STORE_VERSION, runs: [run, ...] }   newest first
// and a run is
//   { lines: [first line, result line], ms, build: 'simd' | 'plain',
//     at: epoch milliseconds, browser, platform, threads: integer or null }
// where lines are the program's two lines as the console showed them
// (trailing blanks cut) and ms is the result line's milliseconds.

export const STORE_KEY = 'sievebench-runs';
export const STORE_VERSION = 1;
// The newest runs kept; older ones are dropped when a run is added. At
// about 200 bytes a run, 30 kB of storage at most.
export const MAX_RUNS = 150;
// Longer strings than these are not the page's own: such a run is unsound.
const MAX_LINE_CHARS = 200;
const MAX_NAME_CHARS = 120;

// ---- The console's rows ------------------------------------------------------

const FIRST_LINE = /^ \d+ iterations$/;
const RESULT_LINE = /^ (\d+) primes in (\d+) ms\.$/;

// A row as the worker posts it, its trailing blanks cut.
export function rowText(text) {
  return text.replace(/ +$/, '');
}

export function isFirstLine(text) {
  return FIRST_LINE.test(rowText(text));
}

// The passes the first line announces, or null for any other row.
export function iterationsOfLine(text) {
  return isFirstLine(text) ? Number(rowText(text).split(' ')[1]) : null;
}

// { primes, ms } of a result line, or null for any other row.
export function resultOfLine(text) {
  const match = RESULT_LINE.exec(rowText(text));
  if (match === null) return null;
  return { primes: Number(match[1]), ms: Number(match[2]) };
}

// ---- One run -------------------------------------------------------------------

function isShortString(value, limit) {
  return typeof value === 'string' && value.length <= limit;
}

// A stored run as the page can use it, or null where any field is unsound.
export function soundRun(value) {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { lines, ms, build, at, browser, platform, threads } = value;
  if (!Array.isArray(lines) || lines.length !== 2 ||
      !lines.every((line) => isShortString(line, MAX_LINE_CHARS))) return null;
  const result = resultOfLine(lines[1]);
  if (!isFirstLine(lines[0]) || result === null || result.ms !== ms) return null;
  if (build !== 'simd' && build !== 'plain') return null;
  if (!Number.isFinite(at) || at < 0 || new Date(at).getTime() !== at) return null;
  if (!isShortString(browser, MAX_NAME_CHARS) || !isShortString(platform, MAX_NAME_CHARS)) return null;
  if (threads !== null && !(Number.isInteger(threads) && threads > 0 && threads < 1e6)) return null;
  return { lines: [lines[0], lines[1]], ms, build, at, browser, platform, threads };
}

// ---- The stored list -----------------------------------------------------------

// What the page says about the stored list; each once a page.
export const NOTICES = {
  refused: 'This browser does not let the page keep anything (a private window, or storage turned ' +
           'off), so runs are listed only until the page is closed.',
  full: 'The browser\'s storage for this page is full or refused, so this run and the next are listed ' +
        'only until the page is closed.',
  damaged: 'The list of kept runs in this browser is damaged and could not be read. It is left as it ' +
           'is until the next run is kept, which replaces it, or the list is cleared.',
};

function partlyNotice(unread, total) {
  return unread + ' of the ' + total + ' kept runs could not be read and are left out; they are ' +
         'dropped from storage when the next run is kept.';
}

function otherVersionNotice(read, total) {
  return 'The kept runs were stored by another version of this page: ' + read + ' of ' + total +
         ' could be read. The list is stored in this version\'s form when the next run is kept.';
}

// { runs, storage, notice }: the sound runs of the stored list, newest
// first; storage as given, or null when reading it was refused; notice
// null or { code, text } saying what could not be read.
export function readRuns(storage) {
  if (storage === null) return { runs: [], storage: null, notice: { code: 'refused', text: NOTICES.refused } };
  let stored;
  try {
    stored = storage.getItem(STORE_KEY);
  } catch (error) {
    return { runs: [], storage: null, notice: { code: 'refused', text: NOTICES.refused } };
  }
  if (stored === null) return { runs: [], storage, notice: null };
  const damaged = { runs: [], storage, notice: { code: 'damaged', text: NOTICES.damaged } };
  let value;
  try {
    value = JSON.parse(stored);
  } catch (error) {
    return damaged;
  }
  // A bare array or a record of another version: its runs are read as far
  // as they have this version's fields.
  let list;
  let sameVersion = false;
  if (Array.isArray(value)) {
    list = value;
  } else if (typeof value === 'object' && value !== null && Array.isArray(value.runs)) {
    list = value.runs;
    sameVersion = value.version === STORE_VERSION;
  } else {
    return damaged;
  }
  // Newest first, whatever order the stored list had; then the newest
  // MAX_RUNS.
  const runs = list.map(soundRun).filter((run) => run !== null).sort((a, b) => b.at - a.at).slice(0, MAX_RUNS);
  if (!sameVersion) {
    return { runs, storage, notice: { code: 'other-version', text: otherVersionNotice(runs.length, list.length) } };
  }
  if (runs.length < list.length) {
    return { runs, storage, notice: { code: 'partly', text: partlyNotice(list.length - runs.length, list.length) } };
  }
  return { runs, storage, notice: null };
}

// Adds a run (soundRun's form) to the list: { runs, storage, notice } as
// readRuns gives them. With storage, the list is read again first, so that
// runs another tab kept since are not lost, and written back; where that
// write is refused, or with no storage, the run joins `shown` (the list the
// page shows) and storage is null from then on.
export function keepRun(storage, shown, run) {
  if (storage === null) return { runs: [run, ...shown].slice(0, MAX_RUNS), storage: null, notice: null };
  const read = readRuns(storage);
  if (read.storage === null) return { runs: [run, ...shown].slice(0, MAX_RUNS), storage: null, notice: read.notice };
  const runs = [run, ...read.runs].slice(0, MAX_RUNS);
  try {
    storage.setItem(STORE_KEY, JSON.stringify({ version: STORE_VERSION, runs }));
  } catch (error) {
    return { runs: [run, ...shown].slice(0, MAX_RUNS), storage: null, notice: { code: 'full', text: NOTICES.full } };
  }
  return { runs, storage, notice: null };
}

// Empties the list, in storage too where there is one.
export function clearRuns(storage) {
  if (storage === null) return { runs: [], storage: null, notice: null };
  try {
    storage.removeItem(STORE_KEY);
  } catch (error) {
    return { runs: [], storage: null, notice: { code: 'refused', text: NOTICES.refused } };
  }
  return { runs: [], storage, notice: null };
}

// ---- Summary -------------------------------------------------------------------

// The median of a list of milliseconds (the mean of the middle two for an
// even count), or null for none.
export function medianOf(values) {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// { count, best, median } of the runs of one build; best and median in ms,
// null when there are none. SIMD and plain runs time different code, so
// they are summed up apart.
export function summaryOf(runs, build) {
  const times = runs.filter((run) => run.build === build).map((run) => run.ms);
  return { count: times.length, best: times.length > 0 ? Math.min(...times) : null, median: medianOf(times) };
}
