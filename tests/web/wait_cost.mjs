// What waiting for the typed line costs in Chromium: the processor time of
// all of the browser's processes over a stretch of waiting, against the
// same browser showing a blank page; and how soon a key typed then shows.
// A measurement, not a test: it prints the figures and passes or fails
// nothing.
//
//   node tests/web/wait_cost.mjs [seconds] [rounds]   (default 10 s, 3 rounds)
//
// Each round starts a fresh browser for the blank page and another for the
// page waiting after its result line, and reads utime + stime of every
// process under the browser from /proc before and after the stretch. The
// figure is processor time, not wall time, so other work on the machine
// changes it little. Then keys are typed at odd moments, and for each the
// page notes when its keydown came, when the worker's screen with its echo
// came, and when the row showed it (the next frame's drawing).
import fs from 'node:fs';
import { hasResult, launchChromium, serveSite, waitForRows } from './harness.mjs';

const seconds = Number(process.argv[2] || 10);
const rounds = Number(process.argv[3] || 3);
const TICKS_PER_S = 100; // the kernel's USER_HZ, the unit of /proc/<pid>/stat's times

// utime + stime of `pid` in ms, or 0 when it has gone.
function processMs(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    // After the command's name: state is field 3, utime 14, stime 15.
    return (Number(fields[11]) + Number(fields[12])) * 1000 / TICKS_PER_S;
  } catch {
    return 0;
  }
}

// The browser's process and every process under it.
function treeOf(root) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (tree.has(parent) && !tree.has(pid)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return [...tree];
}

// In the page before its scripts: the times of each keydown, of the first
// screen message after it, and of the first change of the grid after it.
function noteKeyTimes() {
  window.keyTimes = [];
  const pending = () => window.keyTimes.at(-1);
  window.addEventListener('keydown', () => window.keyTimes.push({ key: performance.now() }), true);
  const RealWorker = window.Worker;
  window.Worker = class extends RealWorker {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (event) => {
        const times = pending();
        if (event.data.type === 'screen' && times && times.screen === undefined) times.screen = performance.now();
      });
    }
  };
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => {
      const times = pending();
      if (times && times.shown === undefined) times.shown = performance.now();
    }).observe(document.getElementById('screen'), { childList: true, subtree: true, characterData: true });
  });
}

// Types `count` keys, each at a random moment, and gives the keys' times.
async function keyTimes(page, count) {
  for (let i = 0; i < count; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100 + Math.random() * 200));
    await page.keyboard.press('x');
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
  return page.evaluate(() => window.keyTimes);
}

// Processor time, in ms, the browser spends over `seconds` with `open`
// done; then `after(page)`'s answer.
async function browserMs(url, open, after) {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 720 });
    await page.evaluateOnNewDocument(noteKeyTimes);
    await page.goto(url);
    if (open) await open(page);
    // Let start-up work (compiling, first drawing) settle.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const pids = treeOf(browser.process().pid);
    const before = pids.reduce((sum, pid) => sum + processMs(pid), 0);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const spent = pids.reduce((sum, pid) => sum + processMs(pid), 0) - before;
    return { spent, then: after ? await after(page) : null };
  } finally {
    await browser.close();
  }
}

const site = await serveSite();
const blank = [];
const waiting = [];
const keys = [];
try {
  for (let round = 0; round < rounds; ++round) {
    blank.push((await browserMs('about:blank')).spent);
    const waited = await browserMs(site.url, (page) => waitForRows(page, hasResult, 'the result line'),
                                   (page) => keyTimes(page, 20));
    waiting.push(waited.spent);
    keys.push(...waited.then);
    console.log(`round ${round + 1}: blank page ${blank.at(-1)} ms, waiting page ${waiting.at(-1)} ms ` +
                `of processor time in ${seconds} s`);
  }
} finally {
  site.server.close();
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const above = median(waiting) - median(blank);
console.log(`median: blank ${median(blank)} ms, waiting ${median(waiting)} ms; waiting costs ` +
            `${(above / (seconds * 10)).toFixed(1)} % of one core above a blank page`);
const answered = keys.filter((times) => times.screen !== undefined && times.shown !== undefined);
const toScreen = answered.map((times) => times.screen - times.key);
const toShown = answered.map((times) => times.shown - times.key);
const figures = (values) => `median ${median(values).toFixed(1)} ms, largest ${Math.max(...values).toFixed(1)} ms`;
console.log(`${answered.length} of ${keys.length} keys echoed; keydown to the worker's screen: ` +
            `${figures(toScreen)}; keydown to the row drawn: ${figures(toShown)} (a frame is 16.7 ms)`);
