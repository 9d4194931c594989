// The page in Debian's Chromium, used as a person uses it: the real
// program (both builds), its two lines, typing, resizing, themes, a phone,
// and the odd cases (a long paste, no room, a hidden tab, no WebAssembly,
// no scripts, files missing from the site). Screenshots go to
// build-web/screenshots/ for a person to look at.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  coloursIn, DESKTOP, FIRST_LINE, hasFirstLine, hasResult, luminance, openPage as openPageOf,
  pressKeypadDigit, RESULT_LINE, resultRow, screenRows, SITE, statusOf, useChromium, waitForRows,
  waitForStatus,
} from './harness.mjs';
import { gridSize, visibleRows } from './view.mjs';

const SHOTS = path.resolve(SITE, '../screenshots');

const chromium = useChromium();
before(() => fs.mkdirSync(SHOTS, { recursive: true }));

// A page of this file's site (harness.mjs's openPage: reduced motion, so
// the cursor does not blink and every screenshot shows it).
const openPage = (options = {}) => openPageOf(chromium.browser, { url: chromium.site.url, ...options });

// The row the typed line is on: the one after the result.
async function typedRow(page) {
  const rows = await screenRows(page);
  return rows[resultRow(rows) + 1].trimEnd();
}

async function endWithEnter(page) {
  await page.keyboard.press('Enter');
  const status = await waitForStatus(page, /exit code/);
  assert.match(status, /exit code 0\b/);
  assert.equal(await page.$eval('#again', (button) => button.hidden), false, 'a way to run it again');
}

describe('the page in Chromium', () => {
  test('desktop, light: first line during the passes, keys typed then, a line with Backspace and keypad digits, Enter, exit code 0, run again', async () => {
    const page = await openPage();
    const rows = await waitForRows(page, hasFirstLine, 'the first line');
    assert.equal(rows[0].trimEnd(), FIRST_LINE);
    assert.ok(!hasResult(rows), 'the first line shows before the passes end');
    // Typed while the program computes: taken after the passes, in order.
    // Ctrl+C and Ctrl+Break change nothing.
    const firstSeen = Date.now();
    await page.keyboard.type('ab');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.press('Pause');
    await page.keyboard.up('Control');
    const shown = await waitForRows(page, hasResult, 'the result line');
    const sawResult = Date.now();
    assert.equal(resultRow(shown), 1);
    // The time shown is the passes' own, no more than the page waited for it.
    const ms = Number(RESULT_LINE.exec(shown[1].trimEnd())[1]);
    assert.ok(ms > 0 && ms <= sawResult - firstSeen + 1000, `${ms} ms after ${sawResult - firstSeen} ms`);
    await waitForRows(page, (r) => r[2].startsWith('ab'), 'the keys typed during the passes');

    await page.keyboard.type('cdx');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('e ');
    await pressKeypadDigit(page, '4');
    await pressKeypadDigit(page, '2');
    await waitForRows(page, (r) => r[2].trimEnd() === 'abcde 42', 'the typed line');
    assert.equal(await typedRow(page), 'abcde 42');
    // Tab is the program's, not the browser's: the focus stays.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    // The cursor as its record says: visible, a quarter of the cell (a new
    // console's 25), after the typed line, on its row.
    const cursor = await page.evaluate(() => {
      const box = document.getElementById('cursor');
      const row = document.querySelectorAll('#screen .row')[2].getBoundingClientRect();
      const style = getComputedStyle(document.documentElement);
      return {
        hidden: box.hidden, left: box.offsetLeft, top: box.offsetTop, height: box.offsetHeight,
        cell: parseFloat(style.getPropertyValue('--cell-px')), line: row.height,
        rowTop: row.top - document.getElementById('screen').getBoundingClientRect().top,
      };
    });
    assert.equal(cursor.hidden, false);
    assert.equal(cursor.height, Math.round(cursor.line / 4));
    assert.ok(Math.abs(cursor.left - 8 * cursor.cell) < 1, `cursor at ${cursor.left} px`);
    assert.equal(cursor.top, cursor.rowTop + cursor.line - cursor.height);
    const build = await page.$eval('#build', (line) => line.textContent);
    assert.match(build, /SIMD build/, 'Chromium has WebAssembly SIMD');
    await page.screenshot({ path: path.join(SHOTS, 'desktop-light.png') });

    // Light: the console's grey-on-black text is dark on light.
    const box = await page.$eval('#console-area', (area) => {
      const r = area.getBoundingClientRect();
      return { x: r.x + 2, y: r.y + 2, width: 300, height: 60 };
    });
    const colours = await coloursIn(page, box);
    assert.ok(luminance(colours[0].rgb) > 230, `background ${colours[0].rgb}`);
    const darkest = Math.min(...colours.map((c) => luminance(c.rgb)));
    assert.ok(darkest < 60, `the text is dark: ${darkest}`);

    await endWithEnter(page);
    assert.deepEqual(page.errors, []);
    // Run again: a new run from an empty console.
    await page.click('#again');
    const again = await waitForRows(page, hasFirstLine, 'the first line of the second run');
    assert.equal(again[0].trimEnd(), FIRST_LINE);
    await page.close();
  });

  test('desktop, dark: the page colours, then a resize: the buffer follows and the text goes on after what was typed', async () => {
    const page = await openPage({ theme: 'dark' });
    await waitForRows(page, hasResult, 'the result line');
    const before = await gridSize(page);
    assert.ok(before.columns >= 80 && before.rows >= 25, `${before.columns} x ${before.rows}`);
    await page.keyboard.type('xy');
    await waitForRows(page, (r) => r[2].startsWith('xy'), 'the echo');
    // The grid is text: a selection of it copies the lines, and a screen
    // reader finds them in the accessibility tree.
    const selected = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('screen'));
      document.getSelection().removeAllRanges();
      document.getSelection().addRange(range);
      const text = document.getSelection().toString();
      document.getSelection().removeAllRanges();
      return text;
    });
    assert.match(selected, /^ 50000 iterations *\n 5133 primes in \d+ ms\. *\nxy/);
    const tree = JSON.stringify(await page.accessibility.snapshot({ interestingOnly: false }));
    assert.ok(tree.includes(' 5133 primes in'), 'the result line is in the accessibility tree');
    await page.screenshot({ path: path.join(SHOTS, 'desktop-dark.png') });
    const box = await page.$eval('#console-area', (area) => {
      const r = area.getBoundingClientRect();
      return { x: r.x + 2, y: r.y + 2, width: 300, height: 60 };
    });
    const colours = await coloursIn(page, box);
    assert.ok(luminance(colours[0].rgb) < 30, `background ${colours[0].rgb}`);
    const lightest = Math.max(...colours.map((c) => luminance(c.rgb)));
    assert.ok(lightest > 180, `the text is light: ${lightest}`);

    // Smaller than 80 x 25: fewer columns, and a window of two rows over a
    // buffer that keeps its rows: the window shows the cursor's row, and
    // what is typed goes on after what was typed.
    const columnsBelow = (columns) => page.waitForFunction((c) =>
      Number(document.getElementById('screen').dataset.columns) < c, {}, columns);
    await page.setViewport({ width: 560, height: 400 });
    await columnsBelow(before.columns);
    // The page's height at which the console area holds two rows.
    const areaRows = () => page.evaluate(() => Math.floor(document.getElementById('console-area').clientHeight /
      parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--line-px'))));
    for (let height = 300; (await areaRows()) > 2; height -= 4) {
      await page.setViewport({ width: 560, height });
    }
    assert.equal(await areaRows(), 2);
    await page.keyboard.type('z');
    const rows = await waitForRows(page, (r) => r[2].startsWith('xyz'), 'the text after the resize');
    assert.match(rows[1].trimEnd(), RESULT_LINE, 'the buffer keeps its rows');
    const size = await gridSize(page);
    assert.ok(size.columns < before.columns, `${size.columns} columns`);
    assert.equal(size.rows, before.rows);
    await page.screenshot({ path: path.join(SHOTS, 'two-rows.png') });
    const seen = await visibleRows(page);
    assert.deepEqual(seen.map((row) => row.y), [1, 2], 'the window: the cursor\'s row and the one above');
    // Larger again: the buffer as it was, every row of it in view.
    await page.setViewport(DESKTOP);
    await page.waitForFunction((columns) =>
      Number(document.getElementById('screen').dataset.columns) === columns, {}, before.columns);
    await page.keyboard.type('w');
    const larger = await waitForRows(page, (r) => r[2].trimEnd() === 'xyzw', 'typing after growing');
    assert.equal(larger[0].trimEnd(), FIRST_LINE);
    assert.equal((await visibleRows(page)).length, before.rows);
    await endWithEnter(page);
    await page.close();
  });

  test('a phone-sized page: fewer columns, turned during the passes, typing through the input element the on-screen keyboard types into', async () => {
    const portrait = { width: 390, height: 760, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
    const page = await openPage({ viewport: portrait });
    await waitForRows(page, hasFirstLine, 'the first line');
    const upright = await gridSize(page);
    assert.ok(upright.columns < 80 && upright.columns >= 30, `${upright.columns} columns`);
    // Turned to landscape and back while the passes run: the new sizes wait
    // for the program, which shows its result in the size the page has then.
    await page.setViewport({ ...portrait, width: 760, height: 390 });
    await page.setViewport(portrait);
    const rows = await waitForRows(page, hasResult, 'the result line');
    assert.equal(rows[0].trimEnd(), FIRST_LINE);
    assert.deepEqual(await gridSize(page), upright);
    await page.tap('#console-area');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    // Text from the on-screen keyboard comes without key events, and so may
    // its Backspace and Enter: the field's edit and its input events.
    for (const character of 'hix') await page.keyboard.sendCharacter(character);
    const input = (type) => page.$eval('#keyboard', (element, inputType) => {
      const init = { inputType, bubbles: true };
      if (!element.dispatchEvent(new InputEvent('beforeinput', { ...init, cancelable: true }))) return;
      element.value = inputType === 'insertLineBreak' ? element.value + '\n' : element.value.slice(0, -1);
      element.dispatchEvent(new InputEvent('input', init));
    }, type);
    await input('deleteContentBackward');
    await page.keyboard.sendCharacter('!');
    await waitForRows(page, (r) => r[resultRow(r) + 1]?.trimEnd() === 'hi!', 'the line typed on the phone');
    await page.screenshot({ path: path.join(SHOTS, 'phone.png') });
    await input('insertLineBreak');
    assert.match(await waitForStatus(page, /exit code/), /exit code 0\b/);
    await page.close();
  });

  test('a paste of thousands of characters is typed, the page keeps answering, Enter then ends the run', async () => {
    const page = await openPage();
    await waitForRows(page, hasResult, 'the result line');
    const text = Array.from({ length: 2000 }, (_, i) => String.fromCharCode(0x41 + (i % 26))).join('');
    await page.evaluate((pasted) => {
      const data = new DataTransfer();
      data.setData('text/plain', pasted);
      window.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
    // The page answers while the program takes the keys.
    const started = Date.now();
    await page.evaluate(() => 1);
    assert.ok(Date.now() - started < 1000, 'the page answers during the paste');
    await page.keyboard.press('Enter');
    await waitForStatus(page, /exit code/, 60000);
    const rows = await screenRows(page);
    assert.ok(rows.join('').includes(text.slice(-400)), 'the end of the paste is on the screen, in order');
    assert.match(await statusOf(page), /exit code 0\b/);
    await page.close();
  });

  test('a page too small for one row says so in words, waits, and goes on when it is larger', async () => {
    const tiny = { width: 300, height: 90 };
    const page = await openPage({ viewport: tiny });
    await page.waitForFunction(() => !document.getElementById('too-small').hidden);
    assert.match(await page.$eval('#too-small', (p) => p.textContent), /too small/);
    assert.match(await statusOf(page), /Waiting for room/);
    await page.setViewport(DESKTOP);
    await waitForRows(page, hasResult, 'the result line once there is room');
    await page.keyboard.type('ok');
    // Too small in the middle of the line: the buffer stays as it was.
    await page.setViewport(tiny);
    await page.waitForFunction(() => !document.getElementById('too-small').hidden);
    await page.setViewport(DESKTOP);
    await page.waitForFunction(() => document.getElementById('too-small').hidden);
    await waitForRows(page, (r) => r[resultRow(r) + 1]?.trimEnd() === 'ok', 'the line kept');
    await endWithEnter(page);
    await page.close();
  });

  test('the plain build, where WebAssembly has no SIMD, in a tab hidden during the passes', async () => {
    const page = await openPage({
      before: (p) => p.evaluateOnNewDocument(() => {
        WebAssembly.validate = () => false;
      }),
    });
    await waitForRows(page, hasFirstLine, 'the first line');
    assert.match(await page.$eval('#build', (line) => line.textContent), /plain build/);
    const other = await chromium.browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden');
    await new Promise((resolve) => setTimeout(resolve, 7000));
    await page.bringToFront();
    const rows = await waitForRows(page, hasResult, 'the result line after the tab shows again');
    assert.equal(rows[0].trimEnd(), FIRST_LINE);
    await page.keyboard.type('back');
    await waitForRows(page, (r) => r[2].trimEnd() === 'back', 'the typed line');
    await endWithEnter(page);
    await other.close();
    await page.close();
  });

  test('a browser without WebAssembly, with scripts off, or the page opened as a file: it says so and starts nothing', async () => {
    const page = await openPage({
      before: (p) => p.evaluateOnNewDocument(() => {
        delete globalThis.WebAssembly;
      }),
    });
    await page.waitForFunction(() => document.getElementById('build').textContent !== '');
    assert.match(await page.$eval('#build', (line) => line.textContent), /cannot run WebAssembly/);
    assert.deepEqual(await screenRows(page), []);
    await page.close();

    const off = await chromium.browser.newPage();
    await off.setJavaScriptEnabled(false);
    await off.goto(chromium.site.url);
    const text = await off.evaluate(() => document.body.innerText);
    assert.match(text, /Scripts are off in this browser/);
    await off.close();

    const file = await chromium.browser.newPage();
    await file.goto('file://' + path.join(SITE, 'index.html'));
    assert.match(await file.$eval('#build', (line) => line.textContent), /opened as a file.*web server/);
    await file.close();
  });

  for (const [where, words, then] of [
    ['no-worker', /worker \(worker\.js\) failed to load/, /no result/i],
    ['no-program', /could not start: the program's file sievebench_simd\.wasm is missing from the web host/,
     /\(it answered 404 Not Found\)\. .*run it again\.$/],
  ]) {
    test(`a site without ${where === 'no-worker' ? 'its worker' : 'its programs\' modules'}: words, a way to try again, no result`, async () => {
      const page = await openPage({ url: chromium.site.url + where + '/' });
      assert.match(await waitForStatus(page, words, 20000), then);
      assert.equal(await page.$eval('#again', (button) => button.hidden), false);
      assert.ok(!hasResult(await screenRows(page)));
      await page.close();
    });
  }
});
