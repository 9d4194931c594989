// The page around the console in Debian's Chromium: the runs kept across
// reloads, the copied and shared text, the title, the busy console, storage
// refused or damaged, the manifest and icons, the site kept for use
// offline, and a new build of the site taking over whole. Every test has a
// browser context of its own: its storage, service worker and caches start
// empty.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  FIRST_LINE, hasFirstLine, hasResult, RESULT_LINE, resultRow, screenRows, SITE, useChromium,
  waitForRows, waitForStatus,
} from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.resolve(here, '../..');
const DESKTOP = { width: 1024, height: 720 };
const SHOTS = path.resolve(SITE, '../screenshots');
const STORE_KEY = 'sievebench-runs';

const chromium = useChromium();

async function newContext() {
  return chromium.browser.createBrowserContext();
}

async function openPage(context, { url = chromium.site.url, motion = 'reduce', before: setUp } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport(DESKTOP);
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: motion }]);
  if (setUp) await setUp(page);
  await page.goto(url);
  return page;
}

// The list as shown: one { ms, build, time, device } a run, newest first.
function listed(page) {
  return page.$$eval('#runs-list li', (items) => items.map((item) => ({
    ms: item.querySelector('.run-ms').textContent,
    build: item.querySelector('.run-build').textContent,
    time: item.querySelector('time').dateTime,
    device: item.querySelector('.run-device').textContent,
  })));
}

const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);
const busyOf = (page) => page.$eval('#console', (element) => element.getAttribute('aria-busy'));

// One run to its result: { ms, busy, note } as the page was during the
// passes; the result's milliseconds.
async function runToResult(page) {
  await waitForRows(page, hasFirstLine, 'the first line');
  const during = { busy: await busyOf(page), note: await textOf(page, '#run-note') };
  const rows = await waitForRows(page, hasResult, 'the result line');
  const ms = Number(RESULT_LINE.exec(rows[resultRow(rows)].trimEnd())[1]);
  // The list is drawn in the same message's turn as the result line.
  await page.waitForFunction((text) => document.querySelector('#runs-list .run-ms')?.textContent === text, {},
                             ms + ' ms');
  return { ms, ...during };
}

async function endRun(page) {
  await page.focus('#keyboard');
  await page.keyboard.press('Enter');
  return waitForStatus(page, /has ended/);
}

// The network off for the page, as puppeteer's setOfflineMode turns it off;
// that also sends it to every worker of the page, and this Chromium's
// service worker targets refuse it ("Not supported"). The service worker's
// answers from its cache need no network.
async function goOffline(page) {
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions',
                     { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  return session;
}

// Waits until the site's service worker is active: its files are kept.
function siteKept(page, timeoutMs = 20000) {
  return page.evaluate((ms) => Promise.race([
    navigator.serviceWorker.ready.then(() => true),
    new Promise((resolve, reject) => setTimeout(() => reject(new Error(`no active service worker after ${ms} ms`)), ms)),
  ]), timeoutMs);
}

// A stored list as the page writes it, of runs of the given milliseconds.
function storedList(times, version = 1) {
  const runs = times.map((ms, i) => ({
    lines: [FIRST_LINE, ` 5133 primes in ${ms} ms.`], ms, build: 'simd', at: Date.UTC(2027, 0, 1) - i * 60000,
    browser: 'Firefox 115.0', platform: 'Linux', threads: 4,
  }));
  return JSON.stringify({ version, runs });
}

const seed = (value) => (page) => page.evaluateOnNewDocument((key, stored) => {
  if (sessionStorage.getItem('seeded') === null) {
    localStorage.setItem(key, stored);
    sessionStorage.setItem('seeded', '1');
  }
}, STORE_KEY, value);

describe('the page around the console, in Chromium', () => {
  test('two runs and a reload list both, newest first, with build, browser and time; busy only during the passes; the title; clearing empties the list', async () => {
    const context = await newContext();
    const page = await openPage(context, { motion: 'no-preference' });
    assert.match(await textOf(page, '#runs-empty'), /No runs kept/);
    assert.equal(await page.title(), 'sievebench');
    // During the passes: the console busy, the note, its dot pulsing (and
    // still where the browser asks for reduced motion).
    await waitForRows(page, hasFirstLine, 'the first line');
    assert.equal(await busyOf(page), 'true');
    assert.equal(await textOf(page, '#run-note'), 'Running 50,000 passes...');
    const animation = () => page.$eval('#run-note', (note) => getComputedStyle(note, '::after').animationName);
    assert.equal(await animation(), 'sieve-busy');
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    assert.equal(await animation(), 'none');
    const first = await runToResult(page);
    assert.equal(await busyOf(page), null, 'not busy after the result');
    assert.equal(await textOf(page, '#run-note'), '');
    assert.equal(await page.title(), `${first.ms} ms - sievebench`);

    await endRun(page);
    assert.match(await waitForStatus(page, /has ended/), /^The benchmark has ended\. \(exit code 0\)$/);
    await page.click('#again');
    const second = await runToResult(page);
    // The second run's note expects the first's time.
    assert.equal(second.busy, 'true');
    assert.equal(second.note, `Running 50,000 passes... Expected: about ${first.ms} ms (the one kept run of the SIMD build).`);
    assert.equal(await busyOf(page), null);
    assert.equal(await page.title(), `${second.ms} ms - sievebench`);

    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll('#runs-list li').length === 2);
    const runs = await listed(page);
    assert.deepEqual(runs.map((run) => run.ms), [`${second.ms} ms`, `${first.ms} ms`]);
    const version = await page.browser().version();
    for (const run of runs) {
      assert.equal(run.build, 'SIMD build');
      assert.match(run.device, /^Chrome \(headless\) \d+[.\d]* on Linux, \d+ threads?$/);
      assert.ok(version.includes(run.device.split(' ')[2].split('.')[0]), `${run.device} in ${version}`);
      assert.ok(Math.abs(Date.parse(run.time) - Date.now()) < 120000, run.time);
    }
    assert.ok(runs[0].time > runs[1].time, 'newest first');
    const median = (first.ms + second.ms) / 2;
    const medianText = Number.isInteger(median) ? `${median}` : median.toFixed(1);
    assert.equal(await textOf(page, '#runs-summary'),
                 `SIMD build: 2 runs, best ${Math.min(first.ms, second.ms)} ms, median ${medianText} ms.`);
    // After the reload, the title is still the last result's.
    assert.equal(await page.title(), `${second.ms} ms - sievebench`);
    fs.mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, 'runs-kept.png') });

    await page.click('#clear-runs');
    assert.deepEqual(await listed(page), []);
    assert.equal(await textOf(page, '#runs-summary'), '');
    assert.equal(await page.$eval('#runs-empty', (p) => p.hidden), false);
    assert.equal(await page.title(), 'sievebench');
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), STORE_KEY), null);
    await page.reload();
    await page.waitForFunction(() => document.getElementById('version').textContent !== '');
    assert.deepEqual(await listed(page), []);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('the copy control puts the result on the clipboard: the two lines, the build, the browser, the address', async () => {
    const context = await newContext();
    await context.overridePermissions(chromium.site.url.replace(/\/$/, ''), ['clipboard-read', 'clipboard-write',
                                                                    'clipboard-sanitized-write']);
    const page = await openPage(context);
    assert.equal(await page.$eval('#copy-result', (button) => button.disabled), true, 'nothing to copy yet');
    const { ms } = await runToResult(page);
    // A second tab of the page keeps a run after it: this one lists it,
    // and its title and copy are still its own result.
    const other = await openPage(context);
    const later = await runToResult(other);
    await page.waitForFunction(() => document.querySelectorAll('#runs-list li').length === 2);
    assert.equal((await listed(page))[0].ms, `${later.ms} ms`);
    assert.equal(await page.title(), `${ms} ms - sievebench`);
    await other.close();
    await page.bringToFront();
    await page.click('#copy-result');
    await page.waitForFunction(() => /^Copied/.test(document.getElementById('run-note').textContent));
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const lines = copied.split('\n');
    assert.equal(lines[1], FIRST_LINE);
    assert.equal(lines[2], ` 5133 primes in ${ms} ms.`);
    assert.match(lines[3], /^SIMD build \(WebAssembly with 128-bit SIMD\), Chrome \(headless\) [\d.]+ on Linux, \d+ threads?$/);
    assert.equal(lines[4], chromium.site.url);
    // A key on the control is the control's: Enter there copies and does
    // not end the run.
    await page.focus('#copy-result');
    await page.keyboard.press('Enter');
    assert.doesNotMatch(await textOf(page, '#status'), /has ended/);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), copied);
    // Nor is a paste there typed into the console: a key typed after it
    // comes first on the line.
    await page.$eval('#copy-result', (button) => {
      const data = new DataTransfer();
      data.setData('text/plain', 'zz');
      button.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.focus('#keyboard');
    await page.keyboard.type('q');
    const rows = await waitForRows(page, (r) => /[qz]/.test(r[resultRow(r) + 1] ?? ''), 'the typed key');
    assert.equal(rows[resultRow(rows) + 1].trimEnd(), 'q');
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('where the browser will not copy, the text is shown selected; where it shares, the share control hands it over', async () => {
    const context = await newContext();
    const page = await openPage(context, {
      before: async (p) => {
        await seed(storedList([2400, 2500]))(p);
        await p.evaluateOnNewDocument(() => {
          Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new Error('no')) } });
          window.shared = [];
          navigator.share = (data) => {
            window.shared.push(data);
            return window.shared.length === 1 ? Promise.resolve() : Promise.reject(new Error('no sheet'));
          };
        });
      },
    });
    await page.waitForFunction(() => document.querySelectorAll('#runs-list li').length === 2);
    // The newest kept run, before any run of this page.
    await page.click('#copy-result');
    await page.waitForFunction(() => !document.getElementById('share-text').hidden);
    const shown = await page.$eval('#share-text', (area) => ({
      value: area.value, selected: area.value.slice(area.selectionStart, area.selectionEnd),
      focused: document.activeElement === area,
    }));
    assert.match(shown.value, /^sievebench in a browser:\n 50000 iterations\n 5133 primes in 2400 ms\.\nSIMD build.*Firefox 115\.0 on Linux, 4 threads\n/);
    assert.equal(shown.selected, shown.value);
    assert.equal(shown.focused, true);
    assert.match(await textOf(page, '#run-note'), /would not copy.*selected/);

    assert.equal(await page.$eval('#share-result', (button) => button.hidden), false);
    await page.$eval('#share-text', (area) => { area.value = ''; });
    await page.click('#share-result');
    const shared = await page.evaluate(() => window.shared);
    assert.deepEqual(shared, [{ title: '2400 ms - sievebench', text: shown.value }]);
    // A share that fails falls back to the selected text too.
    await page.click('#share-result');
    await page.waitForFunction(() => /would not share/.test(document.getElementById('run-note').textContent));
    assert.equal(await page.$eval('#share-text', (area) => area.value), shown.value);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('storage refused, or a damaged stored list: the page runs, lists the run, and says so once', async () => {
    const refused = await newContext();
    const page = await openPage(refused, {
      before: (p) => p.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'localStorage', {
          get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
        });
      }),
    });
    await page.waitForFunction(() => !document.getElementById('keep-notice').hidden);
    const notice = await textOf(page, '#keep-notice');
    assert.match(notice, /does not let the page keep anything/);
    const { ms } = await runToResult(page);
    assert.deepEqual((await listed(page)).map((run) => run.ms), [`${ms} ms`]);
    assert.equal(await textOf(page, '#keep-notice'), notice, 'said once, unchanged');
    assert.deepEqual(page.errors, []);
    await refused.close();

    // Storage that takes nothing more (full): the run is listed all the same.
    const full = await newContext();
    const fullPage = await openPage(full, {
      before: async (p) => {
        await seed(storedList([2400]))(p);
        await p.evaluateOnNewDocument(() => {
          Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
        });
      },
    });
    const fullRun = await runToResult(fullPage);
    assert.deepEqual((await listed(fullPage)).map((run) => run.ms), [`${fullRun.ms} ms`, '2400 ms']);
    assert.match(await textOf(fullPage, '#keep-notice'), /full or refused/);
    assert.deepEqual(fullPage.errors, []);
    await full.close();

    const damaged = await newContext();
    const damagedPage = await openPage(damaged, { before: seed('{"version":1,"runs":[{"ms":') });
    await damagedPage.waitForFunction(() => !document.getElementById('keep-notice').hidden);
    assert.match(await textOf(damagedPage, '#keep-notice'), /damaged.*left as it is until the next run is kept/);
    // Left as it was until then.
    assert.equal(await damagedPage.evaluate((key) => localStorage.getItem(key), STORE_KEY), '{"version":1,"runs":[{"ms":');
    const kept = await runToResult(damagedPage);
    const stored = JSON.parse(await damagedPage.evaluate((key) => localStorage.getItem(key), STORE_KEY));
    assert.deepEqual(stored.runs.map((run) => run.ms), [kept.ms]);
    assert.deepEqual(damagedPage.errors, []);
    await damaged.close();

    // Another version's list: its sound runs are listed.
    const other = await newContext();
    const otherPage = await openPage(other, { before: seed(storedList([2600, 2700], 7)) });
    await otherPage.waitForFunction(() => document.querySelectorAll('#runs-list li').length === 2);
    assert.match(await textOf(otherPage, '#keep-notice'), /another version of this page: 2 of 2 could be read/);
    await other.close();
  });

  test('the manifest: name, icons of 192 and 512 px and a maskable one, standalone, theme colours; the version and licence in the footer', async () => {
    const context = await newContext();
    const page = await openPage(context);
    const href = await page.$eval('link[rel=manifest]', (link) => link.href);
    const manifest = await page.evaluate(async (url) => {
      const response = await fetch(url);
      return { type: response.headers.get('content-type'), body: await response.json() };
    }, href);
    assert.equal(manifest.type, 'application/manifest+json');
    const { body } = manifest;
    assert.equal(body.name, 'sievebench');
    assert.equal(body.short_name, 'sievebench');
    assert.equal(body.display, 'standalone');
    assert.equal(new URL(body.start_url, href).href, chromium.site.url);
    assert.match(body.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(body.background_color, /^#[0-9a-f]{6}$/);
    const sizes = await page.evaluate(async (icons, base) => Promise.all(icons.map(async (icon) => {
      const image = new Image();
      image.src = new URL(icon.src, base).href;
      await image.decode();
      return { sizes: icon.sizes, purpose: icon.purpose, type: icon.type, real: image.naturalWidth + 'x' + image.naturalHeight };
    })), body.icons, href);
    for (const icon of sizes) assert.equal(icon.real, icon.sizes, JSON.stringify(icon));
    assert.deepEqual(sizes.map((icon) => [icon.sizes, icon.purpose, icon.type]),
                     [['192x192', 'any', 'image/png'], ['512x512', 'any', 'image/png'],
                      ['512x512', 'maskable', 'image/png']]);
    // Chromium's own reading of it finds nothing amiss.
    const session = await page.createCDPSession();
    const read = await session.send('Page.getAppManifest');
    assert.deepEqual(read.errors, []);
    assert.equal(read.parsed?.display ?? 'standalone', 'standalone');
    // A colour for the browser's frame in light and in dark.
    const themes = await page.$$eval('meta[name=theme-color]', (metas) => metas.map((meta) => meta.media));
    assert.deepEqual(themes, ['(prefers-color-scheme: light)', '(prefers-color-scheme: dark)']);
    assert.match(await textOf(page, '#version'), /^sievebench 1\.0(, commit [0-9a-f]{12}( with local changes)?)?$/);
    assert.equal(await page.$eval('#licence', (link) => link.getAttribute('href')), 'LICENSE.txt');
    await context.close();
  });

  test('with the network off, a reload of a page once loaded runs the benchmark, and runs it again', async () => {
    const context = await newContext();
    const page = await openPage(context);
    await runToResult(page);
    await siteKept(page);
    await goOffline(page);
    await page.reload();
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    const offline = await runToResult(page);
    assert.ok(offline.ms > 0);
    assert.equal(await page.$eval('#build', (line) => line.textContent).then((text) => /SIMD build/.test(text)), true);
    await endRun(page);
    await page.click('#again');
    await runToResult(page);
    assert.equal((await listed(page)).length, 3);
    // Other addresses of the origin are not the site's, nor a file of it
    // with a query: they still go to the network (and fail, offline).
    for (const address of ['no-such-file.txt', 'style.css?fresh']) {
      const elsewhere = await page.evaluate((url) => fetch(url).then((r) => r.status, () => 'failed'), address);
      assert.equal(elsewhere, 'failed', address);
    }
    assert.equal(await page.evaluate(() => fetch('style.css').then((r) => r.status)), 200);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a new build of the site: a half-uploaded one is not taken; a whole one waits, the page says so, and a reload takes all its files', async () => {
    // A copy of the site that the test changes, on a server of its own.
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'sievebench-site-'));
    fs.cpSync(SITE, root, { recursive: true });
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1) || 'index.html';
      const file = path.join(root, name);
      if (name.includes('..') || !fs.existsSync(file)) {
        response.writeHead(404).end();
        return;
      }
      const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
      response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `http://127.0.0.1:${server.address().port}/`;
    const writeServiceWorker = () => {
      const made = spawnSync('cmake', [`-DSITE=${root}`, `-DTEMPLATE=${SOURCE}/src/platform/web/site_worker.js`,
                                       '-P', `${SOURCE}/cmake/web-site-worker.cmake`], { encoding: 'utf8' });
      assert.equal(made.status, 0, made.stderr);
    };
    const styleOf = (page) => page.evaluate(() => fetch('style.css').then((r) => r.text()));
    const oldStyle = fs.readFileSync(path.join(root, 'style.css'), 'utf8');
    const context = await newContext();
    try {
      const page = await openPage(context, { url });
      await runToResult(page);
      await siteKept(page);
      await page.reload();
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

      // Half uploaded: sw.js of the new build, style.css still the old
      // one's. The new worker fails its install; the old build stays whole.
      const newStyle = oldStyle + '\n/* the next build */\n';
      fs.writeFileSync(path.join(root, 'style.css'), newStyle);
      writeServiceWorker();
      fs.writeFileSync(path.join(root, 'style.css'), oldStyle);
      const state = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const worker = registration.installing || registration.waiting;
        if (worker === null) return 'none';
        await new Promise((resolve) => {
          const check = () => { if (worker.state === 'redundant' || worker.state === 'installed') resolve(); };
          worker.addEventListener('statechange', check);
          check();
        });
        return worker.state;
      });
      assert.equal(state, 'redundant');
      assert.equal(await page.$eval('#update', (note) => note.hidden), true);

      // Whole: the new worker installs and waits; the open page still has
      // the old build's files.
      fs.writeFileSync(path.join(root, 'style.css'), newStyle);
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 15000 });
      assert.match(await textOf(page, '#update'), /A new version of this page is ready/);
      assert.equal(await styleOf(page), oldStyle);
      const navigation = page.waitForNavigation();
      await page.click('#update-reload');
      await navigation;
      assert.equal(await styleOf(page), newStyle);
      await runToResult(page);
      // One cache for the site: the new build's.
      const caches = await page.evaluate(async () => (await caches.keys()));
      assert.equal(caches.length, 1, caches.join(', '));
      assert.deepEqual(page.errors, []);
    } finally {
      await context.close();
      server.close();
      fs.rmSync(root, { recursive: true, force: true });
    }
  });
});
