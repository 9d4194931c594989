// The page's scenarios as a person meets them, the same in every engine
// (engines.mjs drives each): the two lines, typing with Backspace, Enter,
// "Run it again", the light and the dark theme, smaller and larger again,
// the runs kept across a reload with the busy note and the title, the page
// opened as a file, and a console that stays free of errors.
// One test file a engine calls describeEngine, so the engines run side by
// side, each in its own process.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  DESKTOP, FIRST_LINE, RESULT_LINE, SITE, hasFirstLine, hasResult, luminance, resultRow, serveSite,
} from './harness.mjs';
import {
  closeEngine, closeView, clickOn, coloursOfBox, evaluate, launchEngine, openView, pressKey, reloadView,
  resizeView, rowsOf, startXvfb, stopXvfb, textOf, typeKeys, waitForViewRows, waitInPage, webkitConsoleOf,
} from './engines.mjs';

const columnsOf = async (view) => (await rowsOf(view))[0]?.length ?? 0;

async function endWithEnter(view) {
  await pressKey(view, 'Enter');
  await waitInPage(view, 'the exit code', () => /exit code/.test(document.getElementById('status').textContent));
  assert.match(await textOf(view, '#status'), /exit code 0\b/);
  assert.equal(await evaluate(view, () => document.getElementById('again').hidden), false, 'a way to run it again');
}

// The top left of the console as drawn: a corner of its text on its
// background.
function consoleCorner(view) {
  return evaluate(view, () => {
    const r = document.getElementById('console-area').getBoundingClientRect();
    return { x: Math.round(r.x + 2), y: Math.round(r.y + 2), width: 300, height: 60 };
  });
}

// The page around the console while a run's passes go on, read as soon
// as the first line shows (the passes take seconds): polled until the
// console is marked busy or the result has come without it.
async function duringThePasses(view) {
  await waitForViewRows(view, hasFirstLine, 'the first line');
  return waitInPage(view, 'the console busy, or the result', () => {
    const busy = document.getElementById('console').getAttribute('aria-busy');
    const result = /primes in \d+ ms/.test(document.getElementById('screen').textContent);
    return (busy !== null || result) && { busy, note: document.getElementById('run-note').textContent };
  });
}

// The run's result: its milliseconds, once the list beside the console
// shows it.
async function resultOf(view) {
  const rows = await waitForViewRows(view, hasResult, 'the result line');
  const ms = Number(RESULT_LINE.exec(rows[resultRow(rows)].trimEnd())[1]);
  await waitInPage(view, 'the run listed', (text) =>
    document.querySelector('#runs-list .run-ms')?.textContent === text, [ms + ' ms']);
  return ms;
}

// The page around the console as it is between runs.
function keptOf(view) {
  return evaluate(view, () => ({
    busy: document.getElementById('console').getAttribute('aria-busy'),
    note: document.getElementById('run-note').textContent,
    title: document.title,
    runs: Array.from(document.querySelectorAll('#runs-list li'), (item) =>
      item.querySelector('.run-ms').textContent + ', ' + item.querySelector('.run-build').textContent),
    empty: !document.getElementById('runs-empty').hidden,
  }));
}

// Runs `scenario(view)` on a new view of `url`, and closes the view
// however it ends (WebKitWebDriver holds one session at a time).
async function withView(browser, url, scenario) {
  const view = await openView(browser, url);
  try {
    await scenario(view);
  } finally {
    await closeView(view);
  }
}

export function describeEngine(engine) {
  describe(`the page in ${engine}`, () => {
    let site;
    let xvfb = null;
    const browsers = {};

    before(async () => {
      site = await serveSite();
      if (engine === 'webkit') xvfb = await startXvfb();
      const display = xvfb?.display ?? null;
      [browsers.light, browsers.dark] = await Promise.all([launchEngine(engine, { theme: 'light', display }),
                                                           launchEngine(engine, { theme: 'dark', display })]);
    });

    after(async () => {
      await Promise.all([closeEngine(browsers.light), closeEngine(browsers.dark)]);
      stopXvfb(xvfb);
      site?.server.close();
    });

    test('light: the first line, then the result; a line typed with Backspace, Enter, exit code 0, run again; nothing logged', async () => {
      await withView(browsers.light, site.url, async (view) => {
        const first = await waitForViewRows(view, hasFirstLine, 'the first line');
        assert.equal(first[0].trimEnd(), FIRST_LINE);
        const rows = await waitForViewRows(view, hasResult, 'the result line');
        assert.equal(resultRow(rows), 1);
        await typeKeys(view, 'abcx');
        await pressKey(view, 'Backspace');
        await typeKeys(view, 'de');
        await waitForViewRows(view, (r) => r[2]?.trimEnd() === 'abcde', 'the typed line');

        const colours = await coloursOfBox(view, await consoleCorner(view));
        assert.ok(luminance(colours[0].rgb) > 230, `background ${colours[0].rgb}`);
        const darkest = Math.min(...colours.map((c) => luminance(c.rgb)));
        assert.ok(darkest < 60, `the text is dark: ${darkest}`);

        await endWithEnter(view);
        await clickOn(view, '#again');
        const again = await waitForViewRows(view, hasFirstLine, 'the first line of the second run');
        assert.equal(again[0].trimEnd(), FIRST_LINE);
        assert.ok(!again.some((row) => row.startsWith('abcde')), 'the second run starts from an empty console');
        assert.deepEqual(view.log, []);
      });
    });

    test('dark: light text on dark; smaller and larger again, the typing goes on after what was typed; nothing logged', async () => {
      await withView(browsers.dark, site.url, async (view) => {
        await waitForViewRows(view, hasResult, 'the result line');
        await typeKeys(view, 'xy');
        await waitForViewRows(view, (r) => r[2]?.startsWith('xy'), 'the echo');
        const colours = await coloursOfBox(view, await consoleCorner(view));
        assert.ok(luminance(colours[0].rgb) < 30, `background ${colours[0].rgb}`);
        const lightest = Math.max(...colours.map((c) => luminance(c.rgb)));
        assert.ok(lightest > 180, `the text is light: ${lightest}`);

        const wide = await columnsOf(view);
        await resizeView(view, { width: 560, height: 400 });
        // The console's area follows the page (how many columns the buffer
        // then has is the console's own design, tested in page_test).
        await waitInPage(view, 'the console narrower', () =>
          document.getElementById('console-area').clientWidth < 560);
        await typeKeys(view, 'z');
        await waitForViewRows(view, (r) => r.some((row) => row.trimEnd() === 'xyz'), 'the text after the resize');
        await resizeView(view, DESKTOP);
        await waitInPage(view, 'the columns back', (columns) =>
          document.querySelector('#screen .row').textContent.length === columns, [wide]);
        await typeKeys(view, 'w');
        const rows = await waitForViewRows(view, (r) => r.some((row) => row.trimEnd() === 'xyzw'), 'typing after growing');
        assert.ok(hasResult(rows), 'the result line is there after the page was smaller');
        await endWithEnter(view);
        assert.deepEqual(view.log, []);
      });
    });

    test('room for two rows and a half, as under a phone\'s on-screen keyboard, then large again: the typing goes on, and nothing the program wrote is lost', async () => {
      await withView(browsers.light, site.url, async (view) => {
        await waitForViewRows(view, hasResult, 'the result line');
        await typeKeys(view, 'xy');
        await waitForViewRows(view, (r) => r[2]?.startsWith('xy'), 'the echo');
        const wide = await columnsOf(view);
        // Narrower, as a window made small is, then lower: the header, the
        // font and so the rows' height are measured at the narrow width.
        await resizeView(view, { width: 560, height: DESKTOP.height });
        await waitInPage(view, 'the console narrower', () =>
          document.getElementById('console-area').clientWidth < 560);
        await new Promise((resolve) => setTimeout(resolve, 200));
        const { areaHeight, linePx } = await evaluate(view, () => ({
          areaHeight: document.getElementById('console-area').clientHeight,
          linePx: document.querySelector('#screen .row').getBoundingClientRect().height,
        }));
        // What the page gives the console at a height is not all of what it
        // loses (a low page drops the list of runs), so the height is found
        // by steps: each takes off what is still over two rows and a half.
        let height = DESKTOP.height;
        let area = areaHeight;
        for (let step = 0; step < 4 && area >= 3 * linePx; ++step) {
          height = Math.floor(height - area + 2.5 * linePx);
          await resizeView(view, { width: 560, height });
          await new Promise((resolve) => setTimeout(resolve, 300));
          area = await evaluate(view, () => document.getElementById('console-area').clientHeight);
        }
        await waitInPage(view, 'room for two rows and a half', (most) =>
          document.getElementById('console-area').clientHeight < most, [3 * linePx]);
        await typeKeys(view, 'z');
        await waitForViewRows(view, (r) => r.some((row) => row.trimEnd() === 'xyz'), 'the text typed on the small page');
        // The row being typed on is in view.
        await waitInPage(view, 'the cursor in view', () => {
          const cursor = document.getElementById('cursor').getBoundingClientRect();
          const area = document.getElementById('console-area').getBoundingClientRect();
          return !document.getElementById('cursor').hidden && cursor.top >= area.top && cursor.bottom <= area.bottom;
        });
        await resizeView(view, DESKTOP);
        await waitInPage(view, 'the columns back', (columns) =>
          document.querySelector('#screen .row').textContent.length === columns, [wide]);
        await typeKeys(view, 'w');
        const rows = await waitForViewRows(view, (r) => r.some((row) => row.trimEnd() === 'xyzw'), 'typing after growing');
        assert.deepEqual(rows.slice(0, 3).map((row) => row.trimEnd().replace(/\d+ ms/, 'N ms')),
                         [FIRST_LINE, ' 5133 primes in N ms.', 'xyzw'], 'the program\'s text after the page was small');
        await endWithEnter(view);
        assert.deepEqual(view.log, []);
      });
    });

    // The copy control and the site kept offline are tested in Chromium
    // (page_keep_test): Firefox's and WebKit's drivers can neither grant a
    // page the clipboard nor take the network away from it and its
    // service worker.
    test('the runs kept: busy with its note during the passes, not after; the title\'s milliseconds; both runs listed after a reload; clearing empties the list', async () => {
      await withView(browsers.light, site.url, async (view) => {
        // The origin's storage has the earlier scenarios' runs: cleared, then
        // the page loaded again. The passes of the load under way take
        // seconds, so its result is not kept in between.
        await evaluate(view, () => localStorage.clear());
        await reloadView(view);
        const build = /runs the (SIMD|plain) build/.exec(await textOf(view, '#build'))[1] + ' build';
        // (The run may be in its passes already: only the list and the title.)
        const start = await keptOf(view);
        assert.deepEqual([start.title, start.runs, start.empty], ['sievebench', [], true]);

        assert.deepEqual(await duringThePasses(view), { busy: 'true', note: 'Running 50,000 passes...' });
        const first = await resultOf(view);
        assert.deepEqual(await keptOf(view), {
          busy: null, note: '', title: `${first} ms - sievebench`, runs: [`${first} ms, ${build}`], empty: false,
        });

        await reloadView(view);
        // The new run expects about the kept one's time.
        assert.deepEqual(await duringThePasses(view), {
          busy: 'true', note: `Running 50,000 passes... Expected: about ${first} ms (the one kept run of the ${build}).`,
        });
        const second = await resultOf(view);
        assert.deepEqual(await keptOf(view), {
          busy: null, note: '', title: `${second} ms - sievebench`,
          runs: [`${second} ms, ${build}`, `${first} ms, ${build}`], empty: false,
        });

        await clickOn(view, '#clear-runs');
        assert.deepEqual(await keptOf(view), {
          busy: null, note: 'The list is cleared.', title: 'sievebench', runs: [], empty: true,
        });
        assert.equal(await evaluate(view, () => localStorage.length), 0, 'nothing kept in the browser');
        assert.deepEqual(view.log, []);
      });
    });

    test('opened as a file: the page says to serve it and runs nothing', async () => {
      await withView(browsers.light, 'file://' + path.join(SITE, 'index.html'), async (view) => {
        await waitInPage(view, 'the notice', () => /opened as a file/.test(document.getElementById('build').textContent));
        // Long enough for a started run to show its first line.
        await new Promise((resolve) => setTimeout(resolve, 2000));
        assert.match(await textOf(view, '#build'), /opened as a file.*web server/);
        assert.deepEqual(await rowsOf(view), []);
        assert.equal(await textOf(view, '#status'), '');
      });
    });

    // Chromium's and Firefox's console is each view's log; WebKit's is read
    // from a MiniBrowser of its own, through the load, the passes and the
    // wait for a line.
    if (engine === 'webkit') {
      test('WebKit\'s console: a load, the passes and the wait for a line log nothing', async () => {
        assert.deepEqual(await webkitConsoleOf(xvfb.display, site.url, 6000), []);
      });
    }
  });
}
