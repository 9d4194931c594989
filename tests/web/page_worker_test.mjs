// The page and its worker in Debian's Chromium: which program the worker
// loads and how often it fetches it, what the page says when a file of the
// program is missing, damaged or something else in its place, the start's
// timeout after a failure and a run again, and what each screen message
// carries. The site is served by this file's own server, which can serve
// any file of it otherwise and counts the requests for each.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {
  SITE, hasFirstLine, hasResult, launchChromium, screenRows, statusOf, waitForRows, waitForStatus,
} from './harness.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};
const PAGE_NOT_FOUND = '<!DOCTYPE html>\n<title>Not found</title><p>There is no such file here.</p>\n';

// The site under /<place>/, one place a test. A place's rules say how a
// file is served there: rules[name](bytes, nth request of it) gives
// { status, type, body } (any left out as the site has it), or nothing for
// the file as it is. place.requests counts the requests by file name.
let nextPlace = 0;
const places = new Map();

function servePlaces() {
  const server = http.createServer((request, response) => {
    const parts = decodeURIComponent(new URL(request.url, 'http://x').pathname).split('/').filter(Boolean);
    const place = places.get(parts.shift());
    const name = parts.join('/') || 'index.html';
    const file = path.join(SITE, name);
    if (!place || name.includes('..') || !fs.existsSync(file)) {
      response.writeHead(404).end(PAGE_NOT_FOUND);
      return;
    }
    const nth = (place.requests[name] || 0) + 1;
    place.requests[name] = nth;
    const bytes = fs.readFileSync(file);
    const served = { status: 200, type: TYPES[path.extname(name)] || 'application/octet-stream', body: bytes,
                     ...place.rules[name]?.(bytes, nth) };
    response.writeHead(served.status, { 'Content-Type': served.type, 'Cache-Control': 'no-store' });
    response.end(served.body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

let browser;
let site;

before(async () => {
  site = await servePlaces();
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

// A page at a place of its own with `rules`; `simd: false` is a browser
// whose WebAssembly has no SIMD; `setUp` runs in the page before its
// scripts, given `setUpArgs`.
async function openPage({ rules = {}, simd = true, setUp, setUpArgs = [] } = {}) {
  const name = `place${nextPlace++}`;
  const place = { rules, requests: {} };
  places.set(name, place);
  const page = await browser.newPage();
  page.place = place;
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport({ width: 1024, height: 720 });
  if (!simd) await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
  if (setUp) await page.evaluateOnNewDocument(setUp, ...setUpArgs);
  await page.goto(site.url + name + '/');
  return page;
}

// The program's files a page asked for, with how many times each.
function programRequests(page) {
  return Object.fromEntries(Object.entries(page.place.requests).filter(([name]) => name.startsWith('sievebench')));
}

const againHidden = (page) => page.$eval('#again', (button) => button.hidden);

const BUILDS = [
  { simd: true, program: 'sievebench_simd', line: /runs the SIMD build/ },
  { simd: false, program: 'sievebench', line: /runs the plain build/ },
];

describe('the page\'s worker in Chromium', () => {
  test('each browser gets the build its line names, each of the two files fetched once', async () => {
    for (const { simd, program, line } of BUILDS) {
      const page = await openPage({ simd });
      await waitForRows(page, hasFirstLine, `the first line of ${program}`);
      assert.match(await page.$eval('#build', (element) => element.textContent), line);
      assert.deepEqual(programRequests(page), { [program + '.js']: 1, [program + '.wasm']: 1 });
      await page.close();
    }
  });

  test('a module of the right bytes runs whatever type the web host sends it as', async () => {
    const page = await openPage({ rules: { 'sievebench_simd.wasm': () => ({ type: 'application/octet-stream' }) } });
    await waitForRows(page, hasFirstLine, 'the first line');
    await page.close();
  });

  // A file missing, cut short, or a web page in its place, for each of the
  // two files of each build: words that name the file, say what is wrong
  // and what to do; each file fetched once; the other build's never.
  const half = (bytes) => ({ body: bytes.subarray(0, bytes.length >> 1) });
  const notFound = () => ({ status: 404, type: 'text/html', body: PAGE_NOT_FOUND });
  const aPage = () => ({ type: 'text/html; charset=utf-8', body: PAGE_NOT_FOUND });
  const notAModule = () => ({ body: 'sievebench' });
  const CASES = [
    ['.wasm', notFound, /is missing from the web host \(it answered 404 Not Found\)\./],
    ['.wasm', half, /is damaged, cut short or changed: the browser cannot compile it\./],
    ['.wasm', notAModule, /is damaged: it does not begin as a WebAssembly module does\./],
    ['.wasm', aPage, /came as text\/html, not as application\/wasm: the web host sent something else in its place, such as a page saying it is missing\./],
    ['.js', notFound, /is missing from the web host \(it answered 404 Not Found\)\./],
    ['.js', half, /is damaged, cut short or changed: the browser cannot run it\./],
    ['.js', aPage, /came as text\/html, not as JavaScript: the web host sent something else in its place/],
  ];
  for (const { simd, program } of BUILDS) {
    test(`${program}'s .js or .wasm missing, cut short or a page in its place: words that say which and why`, async () => {
      for (const [suffix, serve, why] of CASES) {
        const file = program + suffix;
        const page = await openPage({ simd, rules: { [file]: serve } });
        const words = await waitForStatus(page, /could not start/);
        const start = `The benchmark could not start: the program's file ${file} `;
        assert.ok(words.startsWith(start), `${file}, ${serve.name}: ${words}`);
        assert.match(words.slice(start.length), new RegExp('^' + why.source));
        assert.match(words, /\. The site needs its files put back on its web host, all from one build; then run it again\.$/);
        assert.doesNotMatch(words, /Error|magic|@\+|Aborted|did not finish/, 'the words are the page\'s own');
        assert.deepEqual(programRequests(page), { [program + '.js']: 1, [program + '.wasm']: 1 },
                         `${file}, ${serve.name}`);
        assert.equal(await againHidden(page), false, 'a way to run it again');
        assert.deepEqual(await screenRows(page), []);
        assert.deepEqual(page.errors, []);
        await page.close();
      }
    });
  }

  // The first start's timeout, shortened to a second and a half in the
  // page; later starts keep theirs.
  const SHORT_MS = 1500;
  function shortenTheFirstStartTimeout(shortMs) {
    const setTimer = window.setTimeout;
    window.setTimeout = (callback, ms, ...rest) => {
      if (ms === 20000 && window.shortenedAt === undefined) {
        window.shortenedAt = performance.now();
        ms = shortMs;
      }
      return setTimer(callback, ms, ...rest);
    };
  }
  async function waitPastTheShortTimeout(page) {
    await page.waitForFunction((ms) => window.shortenedAt !== undefined && performance.now() - window.shortenedAt > ms,
                               { polling: 100 }, SHORT_MS + 700);
  }

  test('a start that fails keeps its words; run again, the button is hidden and the new run outlives the first start\'s timeout', async () => {
    const failing = await openPage({
      setUp: shortenTheFirstStartTimeout,
      setUpArgs: [SHORT_MS],
      rules: { 'sievebench_simd.wasm': notFound },
    });
    const words = await waitForStatus(failing, /could not start/);
    await waitPastTheShortTimeout(failing);
    assert.equal(await statusOf(failing), words, 'the failure\'s words stay');
    await failing.close();

    // The module missing at the first try only.
    const page = await openPage({
      setUp: shortenTheFirstStartTimeout,
      setUpArgs: [SHORT_MS],
      rules: { 'sievebench_simd.wasm': (bytes, nth) => (nth === 1 ? notFound() : undefined) },
    });
    await waitForStatus(page, /could not start/);
    assert.equal(await againHidden(page), false);
    await page.click('#again');
    assert.equal(await againHidden(page), true, 'no second run can be started beside this one');
    await waitForRows(page, hasFirstLine, 'the first line of the second run');
    assert.equal(await againHidden(page), true);
    await waitPastTheShortTimeout(page);
    assert.match(await statusOf(page), /When the result line shows/);
    await waitForRows(page, hasResult, 'the result line');
    await page.keyboard.press('Enter');
    assert.match(await waitForStatus(page, /exit code/), /exit code 0\b/);
    assert.equal(await againHidden(page), false);
    await page.close();
  });

  test('each screen message carries only the rows changed since the one before', async () => {
    const page = await openPage({
      setUp: () => {
        const RealWorker = window.Worker;
        window.screens = [];
        window.Worker = class extends RealWorker {
          constructor(...args) {
            super(...args);
            this.addEventListener('message', (event) => {
              if (event.data.type === 'screen') window.screens.push(event.data.lines.map((line) => line.y));
            });
          }
        };
      },
    });
    const rows = await waitForRows(page, hasResult, 'the result line');
    const typedRow = rows.findIndex((row) => row.startsWith(' 5133 primes')) + 1;
    const before = await page.evaluate(() => window.screens.length);
    for (const [i, key] of ['a', 'b', 'c'].entries()) {
      await page.keyboard.type(key);
      await waitForRows(page, (r) => r[typedRow].trimEnd() === 'abc'.slice(0, i + 1), `the echo of ${key}`);
    }
    const screens = await page.evaluate(() => window.screens);
    for (const lines of screens) assert.equal(new Set(lines).size, lines.length, `a row twice in [${lines}]`);
    const afterTyping = screens.slice(before).filter((lines) => lines.length > 0);
    assert.ok(afterTyping.length >= 3, `${afterTyping.length} messages with rows after typing`);
    for (const lines of afterTyping) assert.deepEqual(lines, [typedRow]);
    await page.close();
  });
});
