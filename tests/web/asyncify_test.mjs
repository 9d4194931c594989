// Asyncify instruments only what can be under a Sleep: main, into which the
// program's own calls down to the key reader are inlined, and
// ReadConsoleInputA's wait. The sieve pass and the rest run as compiled.
// The lists are the link's own report (cmake/web-link.sh).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { SITE } from './harness.mjs';

const BUILD = path.dirname(SITE);

for (const program of ['sievebench', 'sievebench_simd']) {
  test(`${program}: Asyncify instruments main and ReadConsoleInputA, nothing else`, () => {
    const report = fs.readFileSync(path.join(BUILD, `${program}.asyncify`), 'utf8');
    const instrumented = [...report.matchAll(/^\[asyncify\] (\S+) can change the state/gm)]
      .map((m) => m[1].replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16))));
    assert.deepEqual(instrumented.sort(),
                     ['ReadConsoleInputA(void*, INPUT_RECORD*, unsigned int, unsigned int*)', 'main']);
    assert.match(report, /^\[asyncify\] PageSleep is an import that can change the state$/m);
  });
}
