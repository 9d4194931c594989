// What the page tells of a run without a browser (share_text.js): the
// browser and system from real user agent strings, the copied text for
// each build, the title.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  addressOf, browserOf, deviceLine, deviceOf, msText, platformOf, shareTextOf, titleOf,
} from '../../src/platform/web/share_text.js';

const AGENTS = {
  chromeLinux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36',
  headless: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/156.0.0.0 Safari/537.36',
  edgeWindows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.91',
  operaMac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Safari/537.36 OPR/105.0.0.0',
  firefoxLinux: 'Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0',
  firefoxAndroid: 'Mozilla/5.0 (Android 14; Mobile; rv:121.0) Gecko/121.0 Firefox/121.0',
  safariMac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari/605.1.15',
  safariIphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Mobile/15E148 Safari/604.1',
  chromeIphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) CriOS/120.0.6099.119 Mobile/15E148 Safari/604.1',
  firefoxIpad: 'Mozilla/5.0 (iPad; CPU OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) FxiOS/121.0 Mobile/15E148 Safari/605.1.15',
  samsung: 'Mozilla/5.0 (Linux; Android 13; SM-S911B) AppleWebKit/537.36 (KHTML, like Gecko) SamsungBrowser/23.0 Chrome/115.0.0.0 Mobile Safari/537.36',
  chromeOs: 'Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36',
  webkitGtk: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.0 Safari/605.1.15',
  epiphanyNoVersion: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Safari/605.1.15',
};

describe('the browser and system', () => {
  test('browserOf and platformOf from each browser\'s user agent', () => {
    const cases = [
      // agent, browser, version, system (touch points 0)
      ['chromeLinux', 'Chrome', '120.0.0.0', 'Linux'],
      ['headless', 'Chrome (headless)', '156.0.0.0', 'Linux'],
      ['edgeWindows', 'Edge', '120.0.2210.91', 'Windows'],
      ['operaMac', 'Opera', '105.0.0.0', 'macOS'],
      ['firefoxLinux', 'Firefox', '115.0', 'Linux'],
      ['firefoxAndroid', 'Firefox', '121.0', 'Android'],
      ['safariMac', 'Safari', '17.2', 'macOS'],
      ['safariIphone', 'Safari', '17.2', 'iOS'],
      ['chromeIphone', 'Chrome', '120.0.6099.119', 'iOS'],
      ['firefoxIpad', 'Firefox', '121.0', 'iPadOS'],
      ['samsung', 'Samsung Internet', '23.0', 'Android'],
      ['chromeOs', 'Chrome', '120.0.0.0', 'ChromeOS'],
      ['webkitGtk', 'Safari', '16.0', 'Linux'],
      ['epiphanyNoVersion', 'Safari', '', 'Linux'],
    ];
    for (const [agent, name, version, system] of cases) {
      assert.deepEqual(browserOf(AGENTS[agent]), { name, version }, agent);
      assert.equal(platformOf(AGENTS[agent], undefined, 0), system, agent);
    }
    assert.deepEqual(browserOf(''), { name: 'an unknown browser', version: '' });
    assert.deepEqual(browserOf(undefined), { name: 'an unknown browser', version: '' });
    assert.equal(platformOf('', '', 0), 'an unknown system');
  });

  test('the browser\'s own name for its system wins; an iPad asking as a Mac is an iPad', () => {
    assert.equal(platformOf(AGENTS.chromeLinux, 'Chrome OS', 0), 'Chrome OS');
    assert.equal(platformOf(AGENTS.chromeLinux, '', 0), 'Linux');
    assert.equal(platformOf(AGENTS.safariMac, undefined, 5), 'iPadOS');
    assert.equal(platformOf(AGENTS.safariMac, undefined, 1), 'macOS');
  });

  test('deviceOf: threads only where navigator gives a count', () => {
    const device = (hardwareConcurrency) => deviceOf({ userAgent: AGENTS.firefoxLinux, dataPlatform: undefined,
                                                       maxTouchPoints: 0, hardwareConcurrency });
    assert.deepEqual(device(8), { browser: 'Firefox 115.0', platform: 'Linux', threads: 8 });
    for (const none of [undefined, 0, -2, 2.5, '8']) assert.equal(device(none).threads, null, String(none));
    assert.equal(deviceOf({ userAgent: AGENTS.epiphanyNoVersion, hardwareConcurrency: 1 }).browser, 'Safari');
  });

  test('deviceLine', () => {
    const cases = [[8, 'Firefox 115.0 on Linux, 8 threads'], [1, 'Firefox 115.0 on Linux, 1 thread'],
                   [null, 'Firefox 115.0 on Linux']];
    for (const [threads, line] of cases) {
      assert.equal(deviceLine({ browser: 'Firefox 115.0', platform: 'Linux', threads }), line);
    }
  });
});

describe('the text copied or shared', () => {
  const run = (build, device) => ({ lines: [' 50000 iterations', ' 5133 primes in 2177 ms.'], ms: 2177, build,
                                    at: 0, ...device });
  const cases = [
    ['simd', { browser: 'Chrome 120.0.0.0', platform: 'Linux', threads: 8 },
     'SIMD build (WebAssembly with 128-bit SIMD), Chrome 120.0.0.0 on Linux, 8 threads'],
    ['plain', { browser: 'Safari 17.2', platform: 'iOS', threads: null },
     'plain build (WebAssembly without SIMD), Safari 17.2 on iOS'],
  ];
  for (const [build, device, line] of cases) {
    test(`the ${build} build in ${device.browser}: the two lines as shown, the build and browser, the address`, () => {
      assert.equal(shareTextOf(run(build, device), 'https://example.org/bench/'),
                   ['sievebench in a browser:', ' 50000 iterations', ' 5133 primes in 2177 ms.', line,
                    'https://example.org/bench/'].join('\n'));
    });
  }

  test('the address without a query or fragment', () => {
    assert.equal(addressOf('http://127.0.0.1:8000/'), 'http://127.0.0.1:8000/');
    assert.equal(addressOf('https://example.org/b/index.html?x=1#top'), 'https://example.org/b/index.html');
  });

  test('the title and the milliseconds', () => {
    assert.equal(titleOf(2177), '2177 ms - sievebench');
    assert.equal(titleOf(0), '0 ms - sievebench');
    assert.equal(titleOf(null), 'sievebench');
    assert.equal(msText(2177), '2177 ms');
    assert.equal(msText(2176.5), '2176.5 ms');
  });
});
