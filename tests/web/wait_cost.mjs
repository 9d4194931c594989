// What waiting for the typed line costs in Chromium: the processor time of
// all of the browser's processes over a stretch of waiting, against the
// same browser showing a blank page. A measurement, not a test: it prints
// the figures and passes or fails nothing.
//
//   node tests/web/wait_cost.mjs [seconds] [rounds]   (default 10 s, 3 rounds)
//
// Each round starts a fresh browser for the blank page and another for the
// page waiting after its result line, and reads utime + stime of every
// process under the browser from /proc before and after the stretch. The
// figure is processor time, not wall time, so other work on the machine
// changes it little.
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

// Processor time, in ms, the browser spends over `seconds` with `open` done.
async function browserMs(url, open) {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 720 });
    await page.goto(url);
    if (open) await open(page);
    // Let start-up work (compiling, first drawing) settle.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const pids = treeOf(browser.process().pid);
    const before = pids.reduce((sum, pid) => sum + processMs(pid), 0);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const after = pids.reduce((sum, pid) => sum + processMs(pid), 0);
    return after - before;
  } finally {
    await browser.close();
  }
}

const site = await serveSite();
const blank = [];
const waiting = [];
try {
  for (let round = 0; round < rounds; ++round) {
    blank.push(await browserMs('about:blank'));
    waiting.push(await browserMs(site.url, (page) => waitForRows(page, hasResult, 'the result line')));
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
