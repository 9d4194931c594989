// Typing into the page in Debian's Chromium other than with a desktop's keys:
// an input method's compositions (through Chromium's own composition
// calls), WebKit's sequence for a dead key and a phone keyboard's edits (as
// the events those browsers send, key "Unidentified" and keyCode 229, with
// the field's text changed as theirs change it), and which keys the page
// leaves to the browser. What counts is the row the program echoes.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  hasResult, resultRow, screenRows, statusOf, useChromium, waitForRows, waitForStatus,
} from './harness.mjs';

const PHONE = { width: 390, height: 760, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

const chromium = useChromium();

// A page whose program waits for its line.
async function openWaitingPage(viewport = { width: 1024, height: 720 }) {
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport(viewport);
  await page.goto(chromium.site.url);
  await waitForRows(page, hasResult, 'the result line');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
  return page;
}

// The row after the result, without the blanks after its text (a typed
// line's last blanks are not told from the row's).
const typedLine = (rows) => rows[resultRow(rows) + 1]?.trimEnd();

async function waitForLine(page, line) {
  await waitForRows(page, (rows) => typedLine(rows) === line.trimEnd(), `the line "${line}"`);
}

// The line stays as it is: nothing typed twice arrives late.
async function lineStays(page, line) {
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(typedLine(await screenRows(page)), line);
}

// Events delivered to the field as a browser delivers them, in order:
//   ['keydown' | 'keyup', init]        a KeyboardEvent
//   ['compositionstart' | ..., data]   a CompositionEvent
//   ['edit', inputType, data, text, composing]
//       beforeinput, then (unless cancelled) the field's text becomes
//       text with the caret at its end, then input
//   ['text', text]                     the field's text changed, no event
// Gives, for each step, whether the page cancelled its event.
function deliver(page, steps) {
  return page.evaluate((list) => {
    const field = document.getElementById('keyboard');
    return list.map(([kind, ...rest]) => {
      if (kind === 'keydown' || kind === 'keyup') {
        const event = new KeyboardEvent(kind, { bubbles: true, cancelable: true, ...rest[0] });
        // Chromium's constructor leaves keyCode 0 whatever it is given.
        if (rest[0].keyCode !== undefined) Object.defineProperty(event, 'keyCode', { value: rest[0].keyCode });
        field.dispatchEvent(event);
        return event.defaultPrevented;
      }
      if (kind.startsWith('composition')) {
        field.dispatchEvent(new CompositionEvent(kind, { bubbles: true, data: rest[0] }));
        return false;
      }
      if (kind === 'text') {
        field.value = rest[0];
        return false;
      }
      const [inputType, data, text, isComposing = false] = rest;
      const init = { bubbles: true, inputType, data, isComposing };
      const cancelable = inputType !== 'insertCompositionText' && inputType !== 'deleteCompositionText';
      const beforeInput = new InputEvent('beforeinput', { ...init, cancelable });
      field.dispatchEvent(beforeInput);
      if (beforeInput.defaultPrevented) return true;
      field.value = text;
      field.setSelectionRange(text.length, text.length);
      field.dispatchEvent(new InputEvent('input', init));
      return false;
    });
  }, steps);
}

// A phone keyboard's key: keydown and keyup that name no key.
const UNNAMED = { key: 'Unidentified', keyCode: 229 };
const phoneKey = (...edits) => [['keydown', UNNAMED], ...edits, ['keyup', UNNAMED]];

// A word composed letter by letter after `before`, as Android's keyboards
// compose every word, and committed.
function composeWord(before, word) {
  const steps = [['compositionstart', '']];
  for (let i = 1; i <= word.length; i++) {
    const part = word.slice(0, i);
    steps.push(...phoneKey(['compositionupdate', part], ['edit', 'insertCompositionText', part, before + part, true]));
  }
  steps.push(['compositionend', word]);
  return steps;
}

describe('typing into the page in Chromium', () => {
  test('an input method\'s composition shows as it is composed; its commit, at compositionend, is typed once', async () => {
    const page = await openWaitingPage();
    const session = await page.createCDPSession();
    const compose = (text) => session.send('Input.imeSetComposition',
                                           { text, selectionStart: text.length, selectionEnd: text.length });
    await page.keyboard.type('un ');
    await compose('c');
    await waitForLine(page, 'un c');
    await compose('caf');
    await waitForLine(page, 'un caf');
    await compose('cafe');
    await waitForLine(page, 'un cafe');
    // The commit replaces the composed word: the accent comes, once.
    await session.send('Input.insertText', { text: 'café' });
    await waitForLine(page, 'un café');
    await lineStays(page, 'un café');
    // A commit off the code page: the composed letters go, nothing comes.
    await compose(' ni');
    await waitForLine(page, 'un café ni');
    await session.send('Input.insertText', { text: ' 日本' });
    await waitForLine(page, 'un café ');
    await page.keyboard.type('ok');
    await waitForLine(page, 'un café ok');
    await lineStays(page, 'un café ok');
    await session.detach();
    await page.keyboard.press('Enter');
    assert.match(await waitForStatus(page, /exit code/), /exit code 0\b/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('WebKit\'s dead key: insertFromComposition and then compositionend with the same text type it once; its committing Enter is no line end', async () => {
    const page = await openWaitingPage();
    await page.keyboard.sendCharacter('a');
    await waitForLine(page, 'a');
    // ´ then e on a keyboard with dead keys, as WebKit reports them.
    await deliver(page, [
      ['keydown', { key: 'Dead', code: 'Quote', keyCode: 229 }],
      ['compositionstart', ''],
      ['compositionupdate', '´'],
      ['edit', 'insertCompositionText', '´', 'a´', true],
      ['keyup', { key: 'Dead', code: 'Quote', keyCode: 222 }],
      ['keydown', { key: 'é', code: 'KeyE', keyCode: 229 }],
      ['compositionupdate', 'é'],
      ['edit', 'deleteCompositionText', null, 'a', true],
      ['edit', 'insertFromComposition', 'é', 'aé', false],
      ['compositionend', 'é'],
      ['keyup', { key: 'e', code: 'KeyE', keyCode: 69 }],
    ]);
    await waitForLine(page, 'aé');
    // The Enter that commits a composition comes after compositionend.
    await deliver(page, [
      ['compositionstart', ''],
      ['compositionupdate', 'e'],
      ['edit', 'insertCompositionText', 'e', 'aée', true],
      ['edit', 'insertFromComposition', 'e', 'aée', false],
      ['compositionend', 'e'],
      ['keydown', { key: 'Enter', code: 'Enter', keyCode: 229 }],
      ['keyup', { key: 'Enter', code: 'Enter', keyCode: 13 }],
    ]);
    await waitForLine(page, 'aée');
    await lineStays(page, 'aée');
    assert.doesNotMatch(await statusOf(page), /exit code/);
    await page.keyboard.press('Enter');
    assert.match(await waitForStatus(page, /exit code/), /exit code 0\b/);
    await page.close();
  });

  test('a phone keyboard\'s edits: the row is what its field shows, and Enter starts the field afresh', async () => {
    const page = await openWaitingPage(PHONE);
    await page.tap('#console-area');
    // A word composed, a space, the word autocorrected.
    await deliver(page, [...composeWord('', 'teh'), ...phoneKey(['edit', 'insertText', ' ', 'teh '])]);
    await waitForLine(page, 'teh');
    await deliver(page, [['edit', 'insertReplacementText', null, 'the ']]);
    await waitForLine(page, 'the');
    // A double space: the first space deleted, ". " typed.
    await deliver(page, phoneKey(['edit', 'insertText', ' ', 'the  '], ['edit', 'deleteContentBackward', null, 'the '],
                                 ['edit', 'insertText', '. ', 'the. ']));
    await waitForLine(page, 'the.');
    // A swiped word, two Backspaces that are only deletions, a suggestion
    // picked: its compositionend began with no compositionstart.
    await deliver(page, [
      ...phoneKey(['edit', 'insertText', 'world', 'the. world']),
      ...phoneKey(['edit', 'deleteContentBackward', null, 'the. worl']),
      ...phoneKey(['edit', 'deleteContentBackward', null, 'the. wor']),
      ['edit', 'insertCompositionText', 'word', 'the. word', true],
      ['compositionend', 'word'],
    ]);
    await waitForLine(page, 'the. word');
    // A commit whose text only compositionend finds: typed once.
    await deliver(page, [['compositionstart', ''], ['compositionupdate', 's'], ['text', 'the. words'],
                         ['compositionend', 's']]);
    await waitForLine(page, 'the. words');
    await lineStays(page, 'the. words');
    await deliver(page, phoneKey(['edit', 'insertLineBreak', null, 'the. words\n']));
    assert.match(await waitForStatus(page, /exit code/), /exit code 0\b/);
    assert.equal(typedLine(await screenRows(page)), 'the. words');
    assert.equal(await page.$eval('#keyboard', (field) => field.value), '', 'the field starts afresh');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('during a run the page cancels the keys it types, and leaves the browser its own', async () => {
    const page = await openWaitingPage();
    const keys = [
      // [what, KeyboardEvent fields, cancelled]
      ['a', { key: 'a', code: 'KeyA' }, true],
      ['b', { key: 'b', code: 'KeyB' }, true],
      ['Backspace', { key: 'Backspace', code: 'Backspace' }, true],
      ['Tab', { key: 'Tab', code: 'Tab' }, true],
      ['Space', { key: ' ', code: 'Space' }, true],
      ['ArrowUp', { key: 'ArrowUp', code: 'ArrowUp' }, true],
      ['Ctrl+H', { key: 'h', code: 'KeyH', ctrlKey: true }, true],
      ['Ctrl+C', { key: 'c', code: 'KeyC', ctrlKey: true }, false],
      ['Ctrl+V', { key: 'v', code: 'KeyV', ctrlKey: true }, false],
      ['Ctrl+R', { key: 'r', code: 'KeyR', ctrlKey: true }, false],
      ['Ctrl+F', { key: 'f', code: 'KeyF', ctrlKey: true }, false],
      ['F5', { key: 'F5', code: 'F5' }, false],
      ['F12', { key: 'F12', code: 'F12' }, false],
      ['a phone\'s key', UNNAMED, false],
    ];
    const cancelled = await deliver(page, keys.map(([, fields]) => ['keydown', fields]));
    assert.deepEqual(cancelled, keys.map(([, , kept]) => kept), keys.map(([what]) => what).join(', '));
    // The program took the typed ones: a, b, Backspace, a blank, Ctrl+H.
    await waitForLine(page, 'a');
    // A phone's Backspace in the empty field changes nothing there; the page
    // takes it and erases what the keys typed beside the field.
    assert.deepEqual(await deliver(page, phoneKey(['edit', 'deleteContentBackward', null, ''])), [false, true, false]);
    await waitForLine(page, '');
    await page.keyboard.press('Enter');
    await waitForStatus(page, /exit code/);
    // After the run every key is the browser's.
    assert.deepEqual(await deliver(page, [['keydown', { key: 'a', code: 'KeyA' }]]), [false]);
    await page.close();
  });
});
