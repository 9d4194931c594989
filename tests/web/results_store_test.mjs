// The kept runs without a browser (results_store.js): the rows a result is
// read from, the stored list as it is found (empty, sound, damaged, another
// version's, refused), keeping a run and clearing, and the summary.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MAX_RUNS, NOTICES, STORE_KEY, STORE_VERSION, clearRuns, isFirstLine, iterationsOfLine, keepRun, medianOf,
  readRuns, resultOfLine, soundRun, summaryOf,
} from '../../src/platform/web/results_store.js';

const AT = Date.UTC(2027, 0, 1, 12, 0, 0);

function run(ms, { build = 'simd', at = AT, ...rest } = {}) {
  return { lines: [' 50000 iterations', ` 5133 primes in ${ms} ms.`], ms, build, at,
           browser: 'Chrome 120.0.0.0', platform: 'Linux', threads: 8, ...rest };
}

// localStorage's three calls over a Map; `refuse` names the calls that throw.
function memoryStorage(stored, refuse = []) {
  const items = new Map(stored === undefined ? [] : [[STORE_KEY, stored]]);
  const refusing = (call) => {
    if (refuse.includes(call)) throw Object.assign(new Error(call + ' refused'), { name: 'QuotaExceededError' });
  };
  return {
    items,
    getItem: (key) => { refusing('getItem'); return items.has(key) ? items.get(key) : null; },
    setItem: (key, value) => { refusing('setItem'); items.set(key, String(value)); },
    removeItem: (key) => { refusing('removeItem'); items.delete(key); },
  };
}

const stored = (runs, version = STORE_VERSION) => JSON.stringify({ version, runs });

describe('the console rows a run is read from', () => {
  test('the first line and the result line, and the rows that are neither', () => {
    const cases = [
      // row as posted (padded with blanks), iterations, result
      [' 50000 iterations          ', 50000, null],
      [' 5133 primes in 2177 ms.   ', null, { primes: 5133, ms: 2177 }],
      [' 5133 primes in 0 ms.', null, { primes: 5133, ms: 0 }],
      // Typed by a person, or cut short by a narrow console: no result.
      ['5133 primes in 2177 ms.', null, null],
      [' 5133 primes in 2177 ms', null, null],
      [' 5133 primes in 21.5 ms.', null, null],
      [' 5133 primes in 2177 ms. x', null, null],
      ['  50000 iterations', null, null],
      [' 50000 iterations.', null, null],
      ['', null, null],
    ];
    for (const [row, iterations, result] of cases) {
      assert.equal(iterationsOfLine(row), iterations, JSON.stringify(row));
      assert.equal(isFirstLine(row), iterations !== null, JSON.stringify(row));
      assert.deepEqual(resultOfLine(row), result, JSON.stringify(row));
    }
  });
});

describe('a stored run', () => {
  test('is sound only with every field of the page\'s form', () => {
    assert.deepEqual(soundRun(run(2177)), run(2177));
    assert.deepEqual(soundRun(run(2177, { threads: null })), run(2177, { threads: null }));
    // Fields the page does not know are not kept.
    assert.deepEqual(soundRun({ ...run(2177), extra: '<b>' }), run(2177));
    const unsound = [
      ['not a record', 'run'], ['null', null], ['an array', [run(1)]],
      ['ms unlike the line\'s', { ...run(2177), ms: 2178 }],
      ['ms as text', { ...run(2177), ms: '2177' }],
      ['a first line of another program', { ...run(2177), lines: ['hello', ' 5133 primes in 2177 ms.'] }],
      ['one line', { ...run(2177), lines: [' 5133 primes in 2177 ms.'] }],
      ['a line too long', { ...run(2177), lines: [' 50000 iterations', ' 5133 primes in 2177 ms.' + ' '.repeat(300)] }],
      ['an unknown build', { ...run(2177), build: 'avx2' }],
      ['no date', { ...run(2177), at: undefined }],
      ['a date past the calendar', { ...run(2177), at: 9e15 }],
      ['a date before 1970', { ...run(2177), at: -1 }],
      ['a browser not text', run(2177, { browser: { name: 'Chrome' } })],
      ['a browser name too long', run(2177, { browser: 'x'.repeat(500) })],
      ['no platform', run(2177, { platform: undefined })],
      ['no threads', run(2177, { threads: 0 })],
      ['threads not whole', run(2177, { threads: 2.5 })],
    ];
    for (const [what, value] of unsound) assert.equal(soundRun(value), null, what);
  });
});

describe('readRuns', () => {
  const [a, b, c] = [run(2100, { at: AT + 2000 }), run(2200, { at: AT + 1000 }), run(3000, { build: 'plain', at: AT })];
  const cases = [
    // what, storage, runs read, notice code, storage kept
    ['nothing stored', memoryStorage(), [], null, true],
    ['a sound list', memoryStorage(stored([a, b, c])), [a, b, c], null, true],
    ['a sound list out of order: newest first', memoryStorage(stored([c, a, b])), [a, b, c], null, true],
    ['an empty list', memoryStorage(stored([])), [], null, true],
    ['a list with unsound runs: the sound ones', memoryStorage(stored([a, { ms: 5 }, 'x', c])), [a, c], 'partly', true],
    ['one unsound run among sound ones', memoryStorage(stored([a, b, { ...c, ms: 1 }])), [a, b], 'partly', true],
    ['not JSON', memoryStorage('{"version":1,"runs":[{"ms"'), [], 'damaged', true],
    ['JSON but no list', memoryStorage('{"version":1}'), [], 'damaged', true],
    ['JSON null', memoryStorage('null'), [], 'damaged', true],
    ['a number', memoryStorage('42'), [], 'damaged', true],
    ['a later version: the runs of this one\'s form', memoryStorage(stored([a, { ms: 1, lines: 2 }], 2)),
     [a], 'other-version', true],
    ['no version at all', memoryStorage(JSON.stringify({ runs: [b] })), [b], 'other-version', true],
    ['a bare list of runs', memoryStorage(JSON.stringify([b, a])), [a, b], 'other-version', true],
    ['storage refused to the page', null, [], 'refused', false],
    ['reading refused', memoryStorage(stored([a]), ['getItem']), [], 'refused', false],
  ];
  for (const [what, storage, runs, code, kept] of cases) {
    test(what, () => {
      const before = storage === null ? null : storage.items.get(STORE_KEY);
      const read = readRuns(storage);
      assert.deepEqual(read.runs, runs);
      assert.equal(read.notice === null ? null : read.notice.code, code);
      assert.equal(read.storage !== null, kept);
      // Reading never changes what is stored: a damaged list is not
      // thrown away on sight.
      if (storage !== null) assert.equal(storage.items.get(STORE_KEY), before);
    });
  }

  test('the notices say how many runs were read', () => {
    const partly = readRuns(memoryStorage(stored([a, 7, 8]))).notice.text;
    assert.match(partly, /^2 of the 3 kept runs could not be read/);
    const other = readRuns(memoryStorage(stored([a, b, 7], 0))).notice.text;
    assert.match(other, /another version.*: 2 of 3 could be read/);
    assert.equal(readRuns(memoryStorage('[')).notice.text, NOTICES.damaged);
  });

  test('at most the newest MAX_RUNS of a longer list', () => {
    const many = Array.from({ length: MAX_RUNS + 5 }, (_, i) => run(1000 + i, { at: AT + i }));
    const read = readRuns(memoryStorage(stored(many)));
    assert.equal(read.runs.length, MAX_RUNS);
    assert.equal(read.runs[0].ms, 1000 + MAX_RUNS + 4);
  });
});

describe('keepRun and clearRuns', () => {
  const older = run(2200, { at: AT });
  const newer = run(2100, { at: AT + 5000 });

  test('a run joins the stored list, newest first, in this version\'s form', () => {
    const storage = memoryStorage(stored([older]));
    const kept = keepRun(storage, [older], newer);
    assert.deepEqual(kept.runs, [newer, older]);
    assert.equal(kept.storage, storage);
    assert.equal(kept.notice, null);
    assert.deepEqual(JSON.parse(storage.items.get(STORE_KEY)), { version: STORE_VERSION, runs: [newer, older] });
    assert.deepEqual(readRuns(storage).runs, [newer, older]);
  });

  test('runs another tab kept since the list was read are kept too', () => {
    const storage = memoryStorage(stored([older]));
    const shown = readRuns(storage).runs;
    const otherTab = run(2300, { at: AT + 1000 });
    keepRun(storage, [], otherTab);
    assert.deepEqual(keepRun(storage, shown, newer).runs, [newer, otherTab, older]);
  });

  test('a damaged or another version\'s list is replaced by the sound runs and the new one', () => {
    const damaged = memoryStorage('{oops');
    assert.deepEqual(keepRun(damaged, [], newer).runs, [newer]);
    assert.deepEqual(readRuns(damaged), { runs: [newer], storage: damaged, notice: null });
    const other = memoryStorage(stored([older, 'x'], 0));
    keepRun(other, [older], newer);
    assert.deepEqual(readRuns(other), { runs: [newer, older], storage: other, notice: null });
  });

  test('the list stays at MAX_RUNS: the oldest goes', () => {
    const full = Array.from({ length: MAX_RUNS }, (_, i) => run(1000 + i, { at: AT - i }));
    const storage = memoryStorage(stored(full));
    const kept = keepRun(storage, full, newer);
    assert.equal(kept.runs.length, MAX_RUNS);
    assert.deepEqual(kept.runs[0], newer);
    assert.equal(kept.runs.at(-1).ms, 1000 + MAX_RUNS - 2);
  });

  test('storage full: the run is listed with those shown, storage left, and the page told once', () => {
    const storage = memoryStorage(stored([older]), ['setItem']);
    const kept = keepRun(storage, [older], newer);
    assert.deepEqual(kept.runs, [newer, older]);
    assert.equal(kept.storage, null);
    assert.equal(kept.notice.code, 'full');
    // From then on the runs are the page's alone, and nothing more is said.
    const next = run(2000, { at: AT + 9000 });
    assert.deepEqual(keepRun(kept.storage, kept.runs, next), { runs: [next, newer, older], storage: null, notice: null });
    assert.equal(storage.items.get(STORE_KEY), stored([older]));
  });

  test('no storage: the runs are the page\'s alone', () => {
    assert.deepEqual(keepRun(null, [older], newer), { runs: [newer, older], storage: null, notice: null });
    const refusedNow = memoryStorage(undefined, ['getItem']);
    const kept = keepRun(refusedNow, [older], newer);
    assert.deepEqual(kept.runs, [newer, older]);
    assert.equal(kept.storage, null);
    assert.equal(kept.notice.code, 'refused');
  });

  test('clearing empties the list and storage; a refusal leaves the page without storage', () => {
    const storage = memoryStorage(stored([older, newer]));
    assert.deepEqual(clearRuns(storage), { runs: [], storage, notice: null });
    assert.equal(storage.items.has(STORE_KEY), false);
    assert.deepEqual(readRuns(storage).runs, []);
    assert.deepEqual(clearRuns(null), { runs: [], storage: null, notice: null });
    const refusing = memoryStorage(stored([older]), ['removeItem']);
    const cleared = clearRuns(refusing);
    assert.deepEqual([cleared.runs, cleared.storage, cleared.notice.code], [[], null, 'refused']);
  });
});

describe('the summary', () => {
  test('medianOf: the middle, or the mean of the middle two', () => {
    const cases = [[[], null], [[5], 5], [[9, 1], 5], [[3, 1, 2], 2], [[4, 1, 3, 2], 2.5], [[7, 7, 1, 100, 7], 7]];
    for (const [values, median] of cases) assert.equal(medianOf(values), median, JSON.stringify(values));
  });

  test('summaryOf: best and median of one build\'s runs only', () => {
    const runs = [run(2300), run(2100), run(5000, { build: 'plain' }), run(2200), run(6000, { build: 'plain' })];
    assert.deepEqual(summaryOf(runs, 'simd'), { count: 3, best: 2100, median: 2200 });
    assert.deepEqual(summaryOf(runs, 'plain'), { count: 2, best: 5000, median: 5500 });
    assert.deepEqual(summaryOf([run(2300)], 'plain'), { count: 0, best: null, median: null });
  });
});
