// What the page tells of a run, without the DOM: the browser and device as
// far as the page can tell them, the text that is copied or shared, and the
// tab's title. Every answer is plain text.

export const PRODUCT = 'sievebench';

// Browsers by the token of theirs in the user agent string, most specific
// first: Edge, Opera and Samsung's browser also name Chrome, Chrome also
// names Safari, and Chrome and Firefox on iOS name their own tokens.
const BROWSER_TOKENS = [
  ['Edg', 'Edge'], ['EdgiOS', 'Edge'], ['EdgA', 'Edge'], ['OPR', 'Opera'],
  ['SamsungBrowser', 'Samsung Internet'], ['Firefox', 'Firefox'], ['FxiOS', 'Firefox'],
  ['CriOS', 'Chrome'], ['HeadlessChrome', 'Chrome (headless)'], ['Chromium', 'Chromium'],
  ['Chrome', 'Chrome'],
];

// { name, version } of the browser from its user agent string; version is
// the token's own (often only the major part counts: browsers freeze the
// rest), '' where it has none.
export function browserOf(userAgent) {
  const agent = String(userAgent || '');
  for (const [token, name] of BROWSER_TOKENS) {
    const match = new RegExp('\\b' + token + '/([0-9][0-9.]*)').exec(agent);
    if (match !== null) return { name, version: match[1] };
  }
  // Safari names its version in a token of its own.
  if (/\bSafari\//.test(agent)) {
    const version = /\bVersion\/([0-9][0-9.]*)/.exec(agent);
    return { name: 'Safari', version: version === null ? '' : version[1] };
  }
  return { name: 'an unknown browser', version: '' };
}

// The operating system from the user agent string; where the browser gives
// it as navigator.userAgentData.platform, that name. An iPad asks for
// desktop pages as a Mac does, but has a touch screen.
export function platformOf(userAgent, dataPlatform, maxTouchPoints) {
  if (typeof dataPlatform === 'string' && dataPlatform !== '') return dataPlatform;
  const agent = String(userAgent || '');
  if (/\bAndroid\b/.test(agent)) return 'Android';
  if (/\b(iPhone|iPod)\b/.test(agent)) return 'iOS';
  if (/\biPad\b/.test(agent)) return 'iPadOS';
  if (/\bCrOS\b/.test(agent)) return 'ChromeOS';
  if (/\bWindows\b/.test(agent)) return 'Windows';
  if (/\bMacintosh\b/.test(agent)) return maxTouchPoints > 1 ? 'iPadOS' : 'macOS';
  if (/\bLinux\b/.test(agent)) return 'Linux';
  return 'an unknown system';
}

// The device's description stored with a run, from what navigator tells:
// { browser: 'Chrome 120.0.0.0', platform: 'Linux', threads: 8 or null }.
export function deviceOf({ userAgent, dataPlatform, maxTouchPoints, hardwareConcurrency }) {
  const { name, version } = browserOf(userAgent);
  const threads = Number.isInteger(hardwareConcurrency) && hardwareConcurrency > 0 ? hardwareConcurrency : null;
  return { browser: version === '' ? name : name + ' ' + version,
           platform: platformOf(userAgent, dataPlatform, maxTouchPoints), threads };
}

export function buildName(build) {
  return build === 'simd' ? 'SIMD build' : 'plain build';
}

// "Chrome 120 on Linux, 8 threads": the browser and device in one line.
export function deviceLine(run) {
  const threads = run.threads === null ? '' :
    ', ' + run.threads + (run.threads === 1 ? ' thread' : ' threads');
  return run.browser + ' on ' + run.platform + threads;
}

// The text copied or shared for a run: the program's two lines as they
// showed, the build, the browser and device, and the page's address.
export function shareTextOf(run, address) {
  return [
    PRODUCT + ' in a browser:',
    run.lines[0],
    run.lines[1],
    buildName(run.build) + ' (WebAssembly' + (run.build === 'simd' ? ' with 128-bit SIMD' : ' without SIMD') +
      '), ' + deviceLine(run),
    address,
  ].join('\n');
}

// The tab's title: the last result first, so that a tab, a bookmark or the
// history shows it.
export function titleOf(ms) {
  return ms === null ? PRODUCT : ms + ' ms - ' + PRODUCT;
}

// The page's address as shared: without a fragment or query, which are no
// part of the page.
export function addressOf(href) {
  const url = new URL(href);
  return url.origin + url.pathname;
}

// Milliseconds as the page shows them: whole, or to one place for a median
// between two.
export function msText(ms) {
  return (Number.isInteger(ms) ? String(ms) : ms.toFixed(1)) + ' ms';
}
