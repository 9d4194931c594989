// The page tests' fixture: the site served from localhost by the test
// itself, Debian's Chromium started headless, and what a person sees of the
// page read back from it.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SITE = process.env.SIEVEBENCH_SITE || path.resolve(here, '../../build-web/site');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The site under /, and twice more with a file taken away, as a broken
// upload would leave it: /no-worker/ without worker.js, /no-program/
// without the programs' modules. Those two are served without the service
// worker (sw.js), so that no test's variant of the site is ever kept in the
// browser and served to a later test from there.
const MISSING = {
  'no-worker': (name) => name === 'worker.js',
  'no-program': (name) => name.endsWith('.wasm'),
};

export function serveSite() {
  const server = http.createServer((request, response) => {
    const parts = decodeURIComponent(new URL(request.url, 'http://x').pathname).split('/').filter(Boolean);
    const variant = parts.length > 0 && MISSING[parts[0]] ? MISSING[parts.shift()] : null;
    const missing = variant === null ? () => false : (name) => name === 'sw.js' || variant(name);
    const name = parts.join('/') || 'index.html';
    const file = path.join(SITE, name);
    if (name.includes('..') || missing(name) || !fs.existsSync(file)) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

export function launchChromium() {
  // CI runs as root, where Chromium's sandbox cannot start.
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  });
}

// A test file's site and Chromium: served and launched before its tests,
// closed after them. The fields are filled once the tests run.
export function useChromium() {
  const shared = { site: null, browser: null };
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchChromium();
  });
  after(async () => {
    await shared.browser?.close();
    shared.site?.server.close();
  });
  return shared;
}

export const DESKTOP = { width: 1024, height: 720 };

// A new page of Chromium's at `url`, `viewport` in size, in the colour
// scheme `theme`, with reduced motion (the cursor does not blink, so every
// screenshot shows it); `before(page)` runs before it loads. The page's
// uncaught errors are kept in page.errors.
export async function openPage(browser, { url, viewport = DESKTOP, theme = 'light', before: setUp } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: theme },
                                   { name: 'prefers-reduced-motion', value: 'reduce' }]);
  if (setUp) await setUp(page);
  await page.goto(url);
  return page;
}

// The console's rows as the page shows them, one string a row.
export function screenRows(page) {
  return page.$$eval('#screen .row', (rows) => rows.map((row) => row.textContent));
}

export function statusOf(page) {
  return page.$eval('#status', (status) => status.textContent);
}

// Waits until `predicate(rows)` holds for the rows shown, polling; the
// rows then.
export async function waitForRows(page, predicate, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const rows = await screenRows(page);
    if (predicate(rows)) return rows;
    if (Date.now() > deadline) {
      throw new Error(`waited ${timeoutMs} ms for ${what}; the screen shows:\n${rows.join('\n')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export async function waitForStatus(page, pattern, timeoutMs = 15000) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('status').textContent),
                             { timeout: timeoutMs, polling: 50 }, pattern.source);
  return statusOf(page);
}

export const FIRST_LINE = ' 50000 iterations';
export const RESULT_LINE = /^ 5133 primes in (\d+) ms\.$/;

export const hasFirstLine = (rows) => rows.some((row) => row.trimEnd() === FIRST_LINE);
export const resultRow = (rows) => rows.findIndex((row) => RESULT_LINE.test(row.trimEnd()));
export const hasResult = (rows) => resultRow(rows) >= 0;

// The colours a region of the screenshot is drawn in, by how many pixels.
export async function coloursIn(page, box) {
  const shot = await page.screenshot({ encoding: 'base64', clip: box });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const counts = {};
    for (let i = 0; i < pixels.length; i += 4) {
      const key = `${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`;
      counts[key] = (counts[key] || 0) + 1;
    }
    return Object.entries(counts).sort((a, b) => b[1] - a[1])
      .map(([key, count]) => ({ rgb: key.split(',').map(Number), count }));
  }, shot);
}

export const luminance = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

// A key of the numeric keypad with Num Lock on, as the keyboard sends it
// (puppeteer's own keypad keys are those of Num Lock off).
export async function pressKeypadDigit(page, digit) {
  const session = await page.createCDPSession();
  const key = { key: digit, code: `Numpad${digit}`, windowsVirtualKeyCode: 0x60 + Number(digit), location: 3 };
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', text: digit, ...key });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  await session.detach();
}
