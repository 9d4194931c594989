// The page around the console: the runs kept in this browser, the result
// copied or shared, the tab's title, the note while the passes run, the
// version, and the site kept for use offline (sw.js). A run is learnt only
// from the rows the worker posts, on the page's side, as they arrive:
// nothing here runs in the worker, and the page does nothing of its own
// between the program's first line and its result line beyond marking the
// console busy once and clearing that once.
import {
  STORE_KEY, clearRuns, iterationsOfLine, keepRun, readRuns, resultOfLine, rowText, summaryOf,
} from './results_store.js';
import { addressOf, buildName, deviceLine, deviceOf, msText, shareTextOf, titleOf } from './share_text.js';
import { SITE_COMMIT, SITE_VERSION } from './site_info.js';

const consoleBox = document.getElementById('console');
const panel = document.getElementById('runs');
const runNote = document.getElementById('run-note');
const copyButton = document.getElementById('copy-result');
const shareButton = document.getElementById('share-result');
const shareText = document.getElementById('share-text');
const keepNotice = document.getElementById('keep-notice');
const summary = document.getElementById('runs-summary');
const list = document.getElementById('runs-list');
const empty = document.getElementById('runs-empty');
const clearButton = document.getElementById('clear-runs');
const update = document.getElementById('update');
const updateReload = document.getElementById('update-reload');
const version = document.getElementById('version');

const keep = {
  storage: null,     // localStorage, or null where the browser refuses it
  runs: [],          // the runs shown, newest first (results_store.js's form)
  last: null,        // this page's last run, until the list is cleared
  said: new Set(),   // the notices already shown, by code: each once a page
  build: 'plain',    // the build of the run under way
  phase: 'idle',     // 'starting' until the first line, 'passes' until the result, then 'done'
  firstLine: null,   // the run's first line, once it has shown
  siteAsked: false,  // the service worker has been registered
};

// ---- The list ------------------------------------------------------------------

// The run the title shows and the controls copy or share: this page's
// last, else the newest kept (from an earlier visit or another tab).
function chosenRun() {
  return keep.last !== null ? keep.last : keep.runs[0];
}

function dateText(at) {
  return new Date(at).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'medium' });
}

function runItem(run) {
  const item = document.createElement('li');
  const parts = [['run-ms', msText(run.ms)], ['run-build', buildName(run.build)]];
  for (const [name, text] of parts) {
    const span = document.createElement('span');
    span.className = name;
    span.textContent = text;
    item.append(span, ' ');
  }
  const time = document.createElement('time');
  time.dateTime = new Date(run.at).toISOString();
  time.textContent = dateText(run.at);
  const device = document.createElement('span');
  device.className = 'run-device';
  device.textContent = deviceLine(run);
  item.append(time, ' ', device);
  return item;
}

function summaryLine(build) {
  const { count, best, median } = summaryOf(keep.runs, build);
  if (count === 0) return null;
  const line = document.createElement('p');
  line.textContent = buildName(build).replace(/^./, (c) => c.toUpperCase()) + ': ' + count +
                     (count === 1 ? ' run' : ' runs') + ', best ' + msText(best) + ', median ' +
                     msText(median) + '.';
  return line;
}

function showRuns() {
  list.replaceChildren(...keep.runs.map(runItem));
  summary.replaceChildren(...['simd', 'plain'].map(summaryLine).filter((line) => line !== null));
  empty.hidden = keep.runs.length > 0;
  clearButton.hidden = keep.runs.length === 0;
  copyButton.disabled = keep.runs.length === 0;
  shareButton.disabled = keep.runs.length === 0;
  document.title = titleOf(keep.runs.length > 0 ? chosenRun().ms : null);
}

// A notice about keeping, shown once a page whatever comes after.
function tell(notice) {
  if (notice === null || keep.said.has(notice.code)) return;
  keep.said.add(notice.code);
  keepNotice.textContent = notice.text;
  keepNotice.hidden = false;
}

function take(answer) {
  keep.runs = answer.runs;
  keep.storage = answer.storage;
  tell(answer.notice);
  showRuns();
}

// localStorage itself throws where the browser forbids storage to pages.
function storageOfPage() {
  try {
    return window.localStorage || null;
  } catch (error) {
    return null;
  }
}

// ---- Copy and share --------------------------------------------------------------

function resultText() {
  return shareTextOf(chosenRun(), addressOf(location.href));
}

// Where the browser copies nothing, the text is shown selected, for the
// person to copy.
function offerByHand(text, why) {
  shareText.value = text;
  shareText.hidden = false;
  shareText.focus();
  shareText.select();
  runNote.textContent = why + ' The text is selected below: copy it from there.';
}

async function copyResult() {
  if (keep.runs.length === 0) return;
  const text = resultText();
  try {
    await navigator.clipboard.writeText(text);
    shareText.hidden = true;
    runNote.textContent = 'Copied the result of ' + msText(chosenRun().ms) + '.';
  } catch (error) {
    offerByHand(text, 'This browser would not copy the result.');
  }
}

async function shareResult() {
  if (keep.runs.length === 0) return;
  const text = resultText();
  try {
    await navigator.share({ title: titleOf(chosenRun().ms), text });
  } catch (error) {
    // Dismissing the system's sheet is no failure.
    if (error && error.name === 'AbortError') return;
    offerByHand(text, 'This browser would not share the result.');
  }
}

// ---- The run -----------------------------------------------------------------------

function setBusy(busy, words) {
  if (busy) {
    consoleBox.setAttribute('aria-busy', 'true');
  } else {
    consoleBox.removeAttribute('aria-busy');
  }
  runNote.classList.toggle('busy', busy);
  runNote.textContent = words;
}

function busyWords(iterations) {
  const { count, median } = summaryOf(keep.runs, keep.build);
  const running = 'Running ' + iterations.toLocaleString('en') + ' passes...';
  if (count === 0) return running;
  return running + ' Expected: about ' + msText(median) + ' (' +
         (count === 1 ? 'the one kept run' : 'the median of the ' + count + ' kept runs') + ' of the ' +
         buildName(keep.build) + ').';
}

function noteResult(firstLine, resultLine, ms) {
  const device = deviceOf({
    userAgent: navigator.userAgent,
    dataPlatform: navigator.userAgentData ? navigator.userAgentData.platform : '',
    maxTouchPoints: navigator.maxTouchPoints,
    hardwareConcurrency: navigator.hardwareConcurrency,
  });
  const run = { lines: [firstLine, resultLine], ms, build: keep.build, at: Date.now(), ...device };
  keep.last = run;
  take(keepRun(keep.storage, keep.runs, run));
}

// A new run starts, of the given build ('simd' or 'plain').
export function keepRunStarted(build) {
  keep.build = build;
  keep.phase = 'starting';
  keep.firstLine = null;
}

// The rows of one screen message from the worker ([{ y, text }]): the
// first line marks the passes begun, the result line ends them and is kept.
export function keepScreen(lines) {
  if (keep.phase !== 'starting' && keep.phase !== 'passes') return;
  const rows = [...lines].sort((a, b) => a.y - b.y);
  for (const line of rows) {
    if (keep.phase === 'starting') {
      const iterations = iterationsOfLine(line.text);
      if (iterations !== null) {
        keep.phase = 'passes';
        keep.firstLine = rowText(line.text);
        setBusy(true, busyWords(iterations));
      }
    } else {
      const result = resultOfLine(line.text);
      if (result !== null) {
        keep.phase = 'done';
        setBusy(false, '');
        noteResult(keep.firstLine, rowText(line.text), result.ms);
        registerSite();
        return;
      }
    }
  }
}

// The run has ended, or failed: whatever was under way is no longer. The
// site is kept offline only after a run that gave its result (above): a
// start that failed on a missing or damaged file would only fetch it again.
export function keepRunEnded() {
  if (keep.phase === 'passes') setBusy(false, '');
  keep.phase = 'idle';
}

// ---- Offline ------------------------------------------------------------------------

// A new build's service worker has its files cached and waits: the page
// offers to reload into it. It takes over only when asked, so a page never
// runs on a mixture of two builds' files.
function offerUpdate(waiting) {
  update.hidden = false;
  updateReload.onclick = () => {
    navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
    waiting.postMessage({ type: 'take-over' });
  };
}

// Registered once the passes are over (or the run ended without them), so
// that the first visit's downloads of the site's files never run beside the
// timed passes. Only over HTTP(S) or from localhost, where browsers allow
// service workers at all.
function registerSite() {
  if (keep.siteAsked) return;
  keep.siteAsked = true;
  if (!('serviceWorker' in navigator) || !window.isSecureContext || !/^https?:$/.test(location.protocol)) return;
  navigator.serviceWorker.register('sw.js').then((registration) => {
    const watch = (worker) => {
      worker.addEventListener('statechange', () => {
        // With no controller this is the first install, not an update.
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offerUpdate(worker);
      });
    };
    if (registration.waiting && navigator.serviceWorker.controller) offerUpdate(registration.waiting);
    if (registration.installing) watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }, () => {
    // A site without its service worker runs as it did, online only.
  });
}

// ---- Start ---------------------------------------------------------------------------

export function keepInit() {
  version.textContent = 'sievebench ' + SITE_VERSION + (SITE_COMMIT === '' ? '' : ', commit ' + SITE_COMMIT);
  take(readRuns(storageOfPage()));
  copyButton.addEventListener('click', copyResult);
  if (typeof navigator.share === 'function' &&
      (typeof navigator.canShare !== 'function' || navigator.canShare({ text: 'sievebench' }))) {
    shareButton.hidden = false;
    shareButton.addEventListener('click', shareResult);
  }
  clearButton.addEventListener('click', () => {
    keep.last = null;
    take(clearRuns(keep.storage));
    shareText.hidden = true;
    runNote.textContent = 'The list is cleared.';
  });
  // Keys and pastes on the panel's controls are the panel's (Enter on a
  // button, Ctrl+C in the text), not the program's.
  for (const element of [panel, update]) {
    for (const type of ['keydown', 'keyup', 'paste']) element.addEventListener(type, (event) => event.stopPropagation());
  }
  // Another tab kept or cleared runs.
  window.addEventListener('storage', (event) => {
    if (keep.storage !== null && (event.key === STORE_KEY || event.key === null)) take(readRuns(keep.storage));
  });
}
