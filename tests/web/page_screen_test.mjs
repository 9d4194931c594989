// The console's buffer and window in Debian's Chromium: a smaller page
// never costs the program's text, the cursor's row stays in view (also
// under an on-screen keyboard that only shrinks the visual viewport), and
// the console as a screen reader, a zoomed page, a copy and a very small
// page meet it. Screenshots go to build-web/screenshots/.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  FIRST_LINE, hasFirstLine, hasResult, RESULT_LINE, screenRows, SITE, useChromium, waitForRows,
  waitForStatus,
} from './harness.mjs';
import { gridSize, visibleRows } from './view.mjs';

const SHOTS = path.resolve(SITE, '../screenshots');
const chromium = useChromium();
before(() => fs.mkdirSync(SHOTS, { recursive: true }));

async function openPage(viewport, setUp) {
  const page = await chromium.browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  if (setUp) await setUp(page);
  await page.goto(chromium.site.url);
  return page;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
const seenTexts = async (page) => (await visibleRows(page)).map((row) => row.text);

// The typed row (the one after the result) is in view and shows `text`.
async function assertTypedRowSeen(page, text, what) {
  const rows = await waitForRows(page, (r) => r[2]?.trimEnd() === text, `${what}: the typed row`);
  assert.match(rows[1].trimEnd(), RESULT_LINE, `${what}: the buffer kept the result`);
  const seen = await visibleRows(page);
  assert.ok(seen.some((row) => row.y === 2 && row.text === text), `${what}: the typed row in view, seen ${JSON.stringify(seen)}`);
}

// The cursor wholly inside the part of the console area that is seen.
function cursorInView(page) {
  return page.evaluate(() => {
    const area = document.getElementById('console-area');
    const box = area.getBoundingClientRect();
    const view = window.visualViewport;
    const cursor = document.getElementById('cursor').getBoundingClientRect();
    const top = Math.max(box.top + area.clientTop, view.offsetTop);
    const bottom = Math.min(box.top + area.clientTop + area.clientHeight, view.offsetTop + view.height);
    const left = box.left + area.clientLeft;
    return cursor.height > 0 && cursor.top >= top - 0.5 && cursor.bottom <= bottom + 0.5 &&
      cursor.left >= left - 0.5 && cursor.right <= left + area.clientWidth + 0.5;
  });
}

async function endRun(page) {
  await page.keyboard.press('Enter');
  assert.match(await waitForStatus(page, /exit code/), /exit code 0\b/);
  assert.deepEqual(page.errors, []);
}

describe('the console\'s buffer and window in Chromium', () => {
  test('a phone in landscape whose keyboard comes up (844x390, 844x170) and goes, during the passes and while a line is typed', async () => {
    const landscape = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
    const keyboardUp = { ...landscape, height: 170 };
    const page = await openPage(landscape);
    await waitForRows(page, hasFirstLine, 'the first line');
    const full = await gridSize(page);
    await page.setViewport(keyboardUp);
    await settle();
    await page.setViewport(landscape);
    await waitForRows(page, hasResult, 'the result line');
    assert.deepEqual((await seenTexts(page)).slice(0, 2).map((t) => t.replace(/\d+ ms/, 'N ms')),
                     [FIRST_LINE, ' 5133 primes in N ms.']);
    await page.tap('#console-area');
    await page.setViewport(keyboardUp);
    for (const character of 'abc') await page.keyboard.sendCharacter(character);
    await assertTypedRowSeen(page, 'abc', 'keyboard up');
    await page.screenshot({ path: path.join(SHOTS, 'phone-keyboard-up.png') });
    assert.equal((await gridSize(page)).rows, full.rows, 'the buffer keeps its rows');
    await page.setViewport(landscape);
    await page.keyboard.sendCharacter('d');
    await assertTypedRowSeen(page, 'abcd', 'keyboard gone');
    const seen = await seenTexts(page);
    assert.equal(seen[0], FIRST_LINE);
    assert.match(seen[1], RESULT_LINE);
    await endRun(page);
    await page.close();
  });

  test('an on-screen keyboard that covers the page without resizing it (the visual viewport only) keeps the typed row above it', async () => {
    // A visual viewport of its own, as a browser whose keyboard overlays the
    // page reports it: the layout viewport stays 844 x 390.
    const page = await openPage({ width: 844, height: 390, isMobile: true, hasTouch: true }, (p) =>
      p.evaluateOnNewDocument(() => {
        const view = new EventTarget();
        let height = null;
        Object.defineProperties(view, {
          width: { get: () => innerWidth }, height: { get: () => height ?? innerHeight },
          offsetTop: { get: () => 0 }, offsetLeft: { get: () => 0 }, scale: { get: () => 1 },
        });
        Object.defineProperty(window, 'visualViewport', { get: () => view });
        window.setKeyboardHeight = (px) => {
          height = px === 0 ? null : innerHeight - px;
          view.dispatchEvent(new Event('resize'));
        };
      }));
    await waitForRows(page, hasResult, 'the result line');
    // A line long enough to wrap onto rows the keyboard would cover.
    const line = 'abcdefghij'.repeat(60);
    await page.keyboard.type(line.slice(0, 500));
    await page.evaluate(() => window.setKeyboardHeight(220));
    await page.keyboard.type(line.slice(500));
    await waitForRows(page, (r) => r.join('').includes(line.slice(-30)), 'the end of the line');
    await page.waitForFunction(() => document.getElementById('console-area').getBoundingClientRect().bottom <= 171);
    assert.ok(await cursorInView(page), 'the cursor above the keyboard');
    await page.screenshot({ path: path.join(SHOTS, 'phone-overlay-keyboard.png') });
    await page.evaluate(() => window.setKeyboardHeight(0));
    await page.keyboard.type('!');
    await waitForRows(page, (r) => r.join('').includes(line.slice(-30) + '!'), 'typing after the keyboard went');
    assert.ok(await cursorInView(page), 'the cursor in view, the keyboard gone');
    assert.match((await screenRows(page))[1].trimEnd(), RESULT_LINE);
    await endRun(page);
    await page.close();
  });
  test('a desktop window made small and large again (1280x800, 500x200, 1280x800) during the passes and after them; a narrow window', async () => {
    const large = { width: 1280, height: 800 };
    const small = { width: 500, height: 200 };
    const page = await openPage(large);
    await waitForRows(page, hasFirstLine, 'the first line');
    await page.setViewport(small);
    await settle();
    await page.setViewport(large);
    await waitForRows(page, hasResult, 'the result line');
    await page.setViewport(small);
    await page.keyboard.type('small');
    await assertTypedRowSeen(page, 'small', '500x200');
    await page.screenshot({ path: path.join(SHOTS, 'desktop-500x200.png') });
    await page.setViewport(large);
    await page.keyboard.type('!');
    await assertTypedRowSeen(page, 'small!', 'large again');
    const seen = await seenTexts(page);
    assert.equal(seen[0], FIRST_LINE);
    assert.match(seen[1], RESULT_LINE, 'the result line is there again');
    // A narrow window: fewer columns, the same font; a long line wraps at
    // the window's width and its end stays in view.
    await page.setViewport({ width: 240, height: 600 });
    await page.keyboard.type('x'.repeat(60));
    await waitForRows(page, (r) => r.join('').includes('small!' + 'x'.repeat(60)), 'the long line');
    const narrow = await gridSize(page);
    assert.ok(narrow.columns >= 15 && narrow.columns < 30, `${narrow.columns} columns`);
    assert.ok(await cursorInView(page), 'the cursor in view in a narrow window');
    await page.screenshot({ path: path.join(SHOTS, 'narrow.png') });
    await endRun(page);
    await page.close();
  });

  test('zoom: the console grows as the page\'s text does; on a phone it is no smaller than the body text', async () => {
    // The browser's 200 % zoom: half the CSS pixels across, two device pixels each.
    const sizes = [];
    for (const viewport of [{ width: 1280, height: 800, deviceScaleFactor: 1 },
                            { width: 640, height: 400, deviceScaleFactor: 2 },
                            { width: 390, height: 760, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }]) {
      const page = await openPage(viewport);
      await waitForRows(page, hasFirstLine, 'the first line');
      sizes.push(await page.evaluate(() => ({
        console: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize) * devicePixelRatio,
        body: parseFloat(getComputedStyle(document.body).fontSize) * devicePixelRatio,
        row: document.querySelector('#screen .row').getBoundingClientRect().height * devicePixelRatio,
      })));
      await page.close();
    }
    const [plain, zoomed, phone] = sizes;
    assert.equal(zoomed.console / plain.console, zoomed.body / plain.body, 'as the page text');
    assert.equal(zoomed.console, 2 * plain.console);
    assert.equal(zoomed.row, 2 * plain.row);
    assert.ok(phone.console >= phone.body, `phone: ${phone.console} against ${phone.body}`);
  });

  test('a screen reader is told the result and the end of the run; blank rows are not in its tree; a copy has no trailing blanks', async () => {
    const page = await openPage({ width: 1024, height: 720 });
    assert.match(await page.$eval('#status', (s) => s.getAttribute('aria-live')), /polite|assertive/);
    await waitForRows(page, hasResult, 'the result line');
    const said = await waitForStatus(page, /^The result: 5133 primes in \d+ ms\./);
    assert.doesNotMatch(said, /When the result line shows/);
    await page.keyboard.type('ok');
    await waitForRows(page, (r) => r[2].trimEnd() === 'ok', 'the typed line');
    const texts = [];
    const walk = (node) => {
      if (node.name) texts.push(node.name);
      for (const child of node.children || []) walk(child);
    };
    walk(await page.accessibility.snapshot({ interestingOnly: false, root: await page.$('#screen') }));
    const rows = texts.filter((t) => t !== '' && /\S/.test(t) === false);
    assert.deepEqual(rows, [], 'no blank row is read out');
    assert.ok(texts.some((t) => RESULT_LINE.test(t.trimEnd())), `the result in the tree: ${JSON.stringify(texts)}`);
    const hiddenRows = await page.$$eval('#screen .row', (all) => all.filter((r) => r.getAttribute('aria-hidden') === 'true' || r.hasAttribute('aria-hidden')).length);
    assert.equal(hiddenRows, (await gridSize(page)).rows - 3);
    const copied = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('screen'));
      document.getSelection().removeAllRanges();
      document.getSelection().addRange(range);
      const text = document.getSelection().toString();
      document.getSelection().removeAllRanges();
      return text;
    });
    const lines = copied.split('\n');
    assert.equal(lines[0], FIRST_LINE);
    assert.match(lines[1], RESULT_LINE);
    assert.equal(lines[2], 'ok');
    assert.ok(lines.every((l) => !l.endsWith(' ')), 'no line ends in a blank');
    await page.keyboard.press('Enter');
    assert.match(await waitForStatus(page, /exit code/), /The benchmark has ended\. \(exit code 0\)/);
    await page.close();
  });

  test('a 200x150 page shows the console, its status apart from the build line', async () => {
    const page = await openPage({ width: 200, height: 150 });
    await waitForRows(page, hasFirstLine, 'the first line');
    const boxes = await page.evaluate(() => {
      const rect = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, height: r.height };
      };
      const box = (selector) => {
        const r = document.querySelector(selector).getBoundingClientRect();
        return { top: r.top, bottom: r.bottom };
      };
      return { area: rect('console-area'), status: rect('status'), header: box('header'),
               footer: box('footer') };
    });
    assert.ok(boxes.area.height >= 20, `the console area is ${boxes.area.height} px`);
    assert.ok(boxes.header.bottom <= boxes.area.top + 0.5 && boxes.area.bottom <= boxes.footer.top + 0.5,
              `header, console and footer apart: ${JSON.stringify(boxes)}`);
    assert.ok(boxes.footer.bottom <= 150.5, 'the footer on the page');
    // The status starts in its footer (which scrolls), not above it over the rest.
    assert.ok(boxes.status.top >= boxes.footer.top, `the status from ${boxes.status.top} px`);
    assert.ok((await visibleRows(page)).length >= 1, 'a row of the console in view');
    await page.screenshot({ path: path.join(SHOTS, 'tiny-200x150.png') });
    await page.close();
  });
});
