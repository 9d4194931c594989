// The page in each of the three browser engines through one set of
// procedures: Chromium (puppeteer-core over the DevTools protocol), Firefox
// ESR (puppeteer-core over WebDriver BiDi) and WebKit (Debian's
// WebKitWebDriver and its MiniBrowser, driven by selenium-webdriver, under
// an Xvfb of the test's own). A scenario written against these procedures
// runs unchanged in every engine.
//
// A browser record: { engine, theme, ... } with what that engine needs
// (puppeteer's browser; or the WebKitWebDriver process, its port and its
// display). A view record: { engine, browser, page | driver, log }: one
// page, and the errors and warnings its console received (strings).
import { spawn, execFile } from 'node:child_process';
import net from 'node:net';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';
import { Builder, Key } from 'selenium-webdriver';
import { DESKTOP, launchChromium } from './harness.mjs';

const run = promisify(execFile);

export const ENGINES = ['chromium', 'firefox', 'webkit'];
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// ---- Displays ------------------------------------------------------------------

// An X server of this test's own: Xvfb picks a free display number and
// writes it to the pipe -displayfd names, so parallel tests never collide.
export function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve({ process: xvfb, display: ':' + text.trim() });
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it named its display`)));
  });
}

export function stopXvfb(xvfb) {
  xvfb?.process.kill();
}

// xdotool on that display: keys go to the window that has the focus, as a
// person's keyboard would send them, through the X keyboard layout.
export async function xdotool(display, ...args) {
  const { stdout } = await run('xdotool', args, { env: { ...process.env, DISPLAY: display } });
  return stdout.trim();
}

// ---- Browsers ------------------------------------------------------------------

// A port no one listens on now, for WebKitWebDriver, which takes a number.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startWebKitWebDriver(display) {
  const port = await freePort();
  const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`, '--host=local'],
                       { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  // It answers /status once it listens.
  for (let tries = 0; tries < 100; tries++) {
    if (driver.exitCode !== null) break;
    try {
      const answer = await fetch(`http://127.0.0.1:${port}/status`);
      if (answer.ok) return { process: driver, port };
    } catch (error) {
      // Not listening yet.
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  driver.kill();
  throw new Error(`WebKitWebDriver did not answer on port ${port}`);
}

// theme: 'light' or 'dark', the colour scheme the page is told the system
// prefers. Chromium takes it for each page; Firefox and WebKit for the
// browser, so a browser of theirs has one. display: for WebKit, which has
// no headless mode, and for a Chromium with a window (headful: real key
// events through the X keyboard).
export async function launchEngine(engine, { theme = 'light', display = null } = {}) {
  if (engine === 'chromium') {
    if (display === null) return { engine, theme, browser: await launchChromium() };
    const browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium',
      headless: false,
      env: { ...process.env, DISPLAY: display },
      args: ['--no-sandbox', '--disable-gpu', '--ozone-platform=x11', '--no-first-run',
             '--window-position=0,0', '--window-size=1024,720'],
    });
    return { engine, theme, browser };
  }
  if (engine === 'firefox') {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: true,
      // 0 dark, 1 light: what prefers-color-scheme answers in pages.
      extraPrefsFirefox: { 'layout.css.prefers-color-scheme.content-override': theme === 'dark' ? 0 : 1 },
    });
    return { engine, theme, browser };
  }
  if (engine === 'webkit') {
    if (display === null) throw new Error('WebKit needs an X display');
    return { engine, theme, display, webdriver: await startWebKitWebDriver(display) };
  }
  throw new Error(`no engine ${engine}`);
}

export async function closeEngine(browser) {
  if (!browser) return;
  if (browser.engine === 'webkit') browser.webdriver.process.kill();
  else await browser.browser.close();
}

// ---- Views ---------------------------------------------------------------------

// A new page of `url` at the viewport's size (CSS pixels, the page's
// innerWidth x innerHeight), in the browser's theme, with reduced motion in
// the engines that can be told (a cursor that does not blink).
export async function openView(browser, url, viewport = DESKTOP) {
  const view = { engine: browser.engine, browser, page: null, driver: null, log: [] };
  if (browser.engine === 'webkit') {
    const args = ['--automation'];
    if (browser.theme === 'dark') args.push('--dark-mode');
    view.driver = await new Builder()
      .usingServer(`http://127.0.0.1:${browser.webdriver.port}`)
      .withCapabilities({ browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: MINIBROWSER, args } })
      .build();
    // WebKitWebDriver holds one session at a time: a view that could not
    // be made is ended, so the next one can start.
    try {
      await resizeView(view, viewport);
      await view.driver.get(url);
    } catch (error) {
      await view.driver.quit();
      throw error;
    }
    return view;
  }
  const page = await browser.browser.newPage();
  view.page = page;
  page.on('pageerror', (error) => view.log.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      view.log.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  await page.setViewport(viewport);
  if (browser.engine === 'chromium') {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: browser.theme },
                                     { name: 'prefers-reduced-motion', value: 'reduce' }]);
  }
  await page.goto(url);
  return view;
}

// The same page loaded again, as the browser's reload button does: the
// origin's storage stays. Done once the new document has loaded: the old
// one is marked, so that nothing after reads the page that was.
export async function reloadView(view) {
  await evaluate(view, () => {
    window.sievebenchOldDocument = true;
  });
  if (view.driver) await view.driver.navigate().refresh();
  else await view.page.reload();
  await waitInPage(view, 'the page loaded again', () =>
    window.sievebenchOldDocument === undefined && document.readyState === 'complete');
}

export async function closeView(view) {
  if (view.driver) await view.driver.quit();
  else await view.page.close();
}

// Runs `fn` (self-contained: it is sent as text) in the page with `args`
// (JSON values); its answer.
export function evaluate(view, fn, ...args) {
  if (view.driver) return view.driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
  return view.page.evaluate(fn, ...args);
}

// Waits until `fn(...args)` answers true (or any truthy value) in the
// page, polling; `what` names it. Its answer is that value, read in the
// same turn of the page as the test that passed.
export async function waitInPage(view, what, fn, args = [], timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const answer = await evaluate(view, fn, ...args);
    if (answer) return answer;
    if (Date.now() > deadline) throw new Error(`waited ${timeoutMs} ms in ${view.engine} for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// The console's rows as the page shows them, one string a row.
export function rowsOf(view) {
  return evaluate(view, () => Array.from(document.querySelectorAll('#screen .row'), (row) => row.textContent));
}

export function textOf(view, selector) {
  return evaluate(view, (s) => document.querySelector(s).textContent, selector);
}

export async function waitForViewRows(view, predicate, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const rows = await rowsOf(view);
    if (predicate(rows)) return rows;
    if (Date.now() > deadline) {
      throw new Error(`waited ${timeoutMs} ms in ${view.engine} for ${what}; the screen shows:\n${rows.join('\n')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Characters typed as key presses, each a key down and up.
export async function typeKeys(view, text) {
  if (view.driver) await view.driver.actions().sendKeys(text).perform();
  else await view.page.keyboard.type(text);
}

// One named key: 'Enter' or 'Backspace'.
export async function pressKey(view, name) {
  if (view.driver) await view.driver.actions().sendKeys({ Enter: Key.ENTER, Backspace: Key.BACK_SPACE }[name]).perform();
  else await view.page.keyboard.press(name);
}

export async function clickOn(view, selector) {
  if (view.driver) await view.driver.findElement({ css: selector }).click();
  else await view.page.click(selector);
}

// The page's viewport made width x height CSS pixels. WebDriver sizes the
// window, whose frame and toolbar take their part: measured, and made up.
export async function resizeView(view, { width, height }) {
  if (!view.driver) {
    await view.page.setViewport({ width, height });
    return;
  }
  const window = view.driver.manage().window();
  const innerSize = () => evaluate(view, () => ({ width: innerWidth, height: innerHeight }));
  let outer = { width, height };
  for (let tries = 0; tries < 6; tries++) {
    await window.setRect(outer);
    // The window manager sizes the window after setRect has answered: the
    // page's size is read once it holds still (two readings 100 ms apart
    // alike, or a second at most).
    let inner = await innerSize();
    for (let wait = 0; wait < 10; wait++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      const again = await innerSize();
      const still = again.width === inner.width && again.height === inner.height;
      inner = again;
      if (still) break;
    }
    if (inner.width === width && inner.height === height) return;
    outer = { width: outer.width + width - inner.width, height: outer.height + height - inner.height };
  }
  throw new Error(`WebKit's viewport did not become ${width} x ${height}`);
}

// The page as drawn, a PNG in base64, at one device pixel a CSS pixel.
export function screenshotOf(view) {
  if (view.driver) return view.driver.takeScreenshot();
  return view.page.screenshot({ encoding: 'base64' });
}

// The colours of a box (CSS pixels) of the page as drawn, by how many
// pixels, most first; decoded by the page itself.
export async function coloursOfBox(view, box) {
  const shot = await screenshotOf(view);
  return evaluate(view, async (data, clip) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = clip.width;
    canvas.height = clip.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, -clip.x, -clip.y);
    const pixels = context.getImageData(0, 0, clip.width, clip.height).data;
    const counts = {};
    for (let i = 0; i < pixels.length; i += 4) {
      const key = `${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`;
      counts[key] = (counts[key] || 0) + 1;
    }
    return Object.entries(counts).sort((a, b) => b[1] - a[1])
      .map(([key, count]) => ({ rgb: key.split(',').map(Number), count }));
  }, shot, box);
}

// ---- WebKit's console --------------------------------------------------------------

// What WebKit's console receives while `url` loads and runs for `ms`
// milliseconds: its engine's own messages (a viewport key it ignores, a
// script blocked) as well as the page's, one line each ("url:line:column:
// CONSOLE <SOURCE> <LEVEL> text"). WebDriver gives no console, and a
// MiniBrowser under automation does not take the setting that prints it,
// so this is a MiniBrowser of its own, on the test's display.
export function webkitConsoleOf(display, url, ms) {
  const browser = spawn(MINIBROWSER, ['--enable-write-console-messages-to-stdout=true', url],
                        { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'ignore', 'pipe'] });
  let text = '';
  // Printed on standard error, whatever the setting's name says.
  browser.stderr.on('data', (data) => {
    text += data;
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => browser.kill(), ms);
    browser.on('error', reject);
    browser.on('close', () => {
      clearTimeout(timer);
      resolve(text.split('\n').filter((line) => line.includes(' CONSOLE ')));
    });
  });
}
