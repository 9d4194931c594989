// Dead keys as a person types them: real key events from xdotool into the
// browser's window on an X display whose keyboard layout has dead keys
// (US international: ' ` and " wait for the next key), so the engine's own
// input method composes the character, in WebKit (MiniBrowser) and in a
// Chromium with a window. Each composed character reaches the program
// once.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { hasResult, resultRow, serveSite } from './harness.mjs';
import {
  closeEngine, closeView, evaluate, launchEngine, openView, pressKey, startXvfb, stopXvfb,
  waitForViewRows, waitInPage, xdotool,
} from './engines.mjs';

const run = promisify(execFile);

// The keys, by X key name, and the line they type.
const KEYS = ['a', 'dead_acute', 'e', 'b', 'dead_diaeresis', 'u', 'dead_grave', 'a', 'dead_acute', 'space'];
const LINE = "aébüà'";

// The window class each engine's top-level window has.
const WINDOW_CLASS = { webkit: 'MiniBrowser', chromium: 'chromium' };

describe('dead keys through the engine\'s input method', () => {
  let site;
  let xvfb;

  before(async () => {
    site = await serveSite();
    xvfb = await startXvfb();
    await run('setxkbmap', ['-display', xvfb.display, 'us', '-variant', 'intl']);
  });

  after(() => {
    stopXvfb(xvfb);
    site?.server.close();
  });

  // One engine at a time: the display has one keyboard focus.
  for (const engine of ['webkit', 'chromium']) {
    test(`${engine}: ´ e, ¨ u, \` a and ´ space type "${LINE}", each character once`, async () => {
      const browser = await launchEngine(engine, { display: xvfb.display });
      let view = null;
      try {
        view = await openView(browser, site.url);
        await waitForViewRows(view, hasResult, 'the result line');
        await waitInPage(view, 'the focus in the keyboard input',
                         () => document.activeElement === document.getElementById('keyboard'));
        const windows = (await xdotool(xvfb.display, 'search', '--onlyvisible', '--class', WINDOW_CLASS[engine]))
          .split('\n');
        await xdotool(xvfb.display, 'windowfocus', '--sync', windows[windows.length - 1]);
        // Keys sent before the window has taken the focus would be lost.
        await waitInPage(view, 'the window\'s focus', () => document.hasFocus());
        // A key every 120 ms, a brisk typist's pace. On a heavily loaded
        // machine Chromium under Xvfb was seen to report a dead key now and
        // then as the key "\0", with no composition, at any pace: its own
        // input, before the page sees the key.
        await xdotool(xvfb.display, 'key', '--delay', '120', ...KEYS);
        const rows = await waitForViewRows(view, (r) => r[resultRow(r) + 1]?.trimEnd().length >= LINE.length,
                                           'the typed line', 10000);
        // Nothing more comes after a while: a doubled character would have.
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal((await evaluate(view, () => document.querySelectorAll('#screen .row')[2].textContent)).trimEnd(),
                     LINE, `typed ${rows[resultRow(rows) + 1].trimEnd()}`);
        await pressKey(view, 'Enter');
        await waitInPage(view, 'the exit code', () => /exit code 0\b/.test(document.getElementById('status').textContent));
      } finally {
        if (view) await closeView(view);
        await closeEngine(browser);
      }
    });
  }
});
