// The program's Web Worker. The page starts it with one message naming the
// build and the grid's size; from then on the page posts the keys and new
// sizes, and this side posts what the console shows and how the program
// ended. The program runs here, so the page never waits on it.
//
// Messages from the page:
//   { type: 'start', build: 'simd' | 'plain', columns, rows }
//   { type: 'keys', records: [key record, ...] }   (keys.js's records)
//   { type: 'resize', columns, rows }
// Messages to the page:
//   { type: 'screen', columns, rows, lines: [{ y, text, attributes }],
//     cursor: { x, y, size, visible },
//     window: { left, top, columns, rows } }        (page_bridge.js)
//   { type: 'exit', code }
//   { type: 'failed', words }                       (sentences to show as they are)
'use strict';

// The module object the program sees as Module: the console input buffer
// and the size are read by page_bridge.js. Keys and sizes that come before
// the program is ready wait in it; while the program computes, they wait
// in the worker's own message queue, and come in at its next Sleep, which
// each of them ends (sievebenchWake, set by page_bridge.js while it sleeps).
const programModule = {
  sievebenchInput: [],
  sievebenchSize: null,
  sievebenchWake: null,
  sievebenchTickMs: 1000 / 64, // the timer tick a Sleep ends at (page_bridge.js)
  sievebenchPost: (message) => self.postMessage(message),
  print: () => {},
  printErr: () => {},
  onExit: (code) => self.postMessage({ type: 'exit', code }),
  onAbort: (reason) => fail('The program stopped with an error (' + reason + '), so the run did ' +
                            'not finish and no result is shown for it.'),
};
let started = false;
let failed = false; // the page has been told; later failures follow from the first

// The two builds' files: emscripten's script (defines createSievebench) and
// the WebAssembly module it runs, which this side fetches for it.
const PROGRAMS = { simd: 'sievebench_simd', plain: 'sievebench' };

function fail(words) {
  if (failed) return;
  failed = true;
  self.postMessage({ type: 'failed', words });
}

// ---- Loading the program's two files ----------------------------------------
//
// Each is fetched once, checked, and given to emscripten's script as it is:
// the script runs from the text fetched, and its module is compiled from the
// bytes fetched (Module.instantiateWasm), so the glue fetches nothing. What
// is wrong with a file is said in words that name it: missing (an HTTP
// error), not what it should be (a web host that sends a page in a file's
// place, often one saying it is missing), or damaged (cut short, changed).
// A file of the right bytes is used whatever type the host sends it as.

const FILES_FIX = 'The site needs its files put back on its web host, all from one build; then run ' +
                  'it again.';

// A load's outcome: { value }, or { problem } with the file, why (a
// sentence after its name) and what to do (sentences).
function problem(file, why, fix = FILES_FIX) {
  return { problem: { file, why, fix } };
}

function wordsOf(problems) {
  const sentences = problems.map(({ file, why }, i) => (i === 0 ? 'the' : 'The') + ' program\'s file ' +
                                                     file + ' ' + why);
  const fixes = [...new Set(problems.map(({ fix }) => fix))];
  return 'The benchmark could not start: ' + sentences.join(' ') + ' ' + fixes.join(' ');
}

function typeOf(response) {
  return (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
}

function cameAs(file, response, wanted) {
  const type = typeOf(response);
  return problem(file, 'came as ' + (type || 'a file of no type') + ', not as ' + wanted + ': the ' +
                       'web host sent something else in its place, such as a page saying it is missing.');
}

// The response for `file`, or the problem with it.
async function fetchFile(file) {
  let response;
  try {
    response = await fetch(file);
  } catch (error) {
    return problem(file, 'could not be fetched: the connection to the web host failed.',
                   'Check the connection; then run it again.');
  }
  if (response.ok) return { value: response };
  const answer = response.status + (response.statusText ? ' ' + response.statusText : '');
  if (response.status === 404 || response.status === 410) {
    return problem(file, 'is missing from the web host (it answered ' + answer + ').');
  }
  if (response.status >= 500) {
    return problem(file, 'could not be fetched: the web host failed (it answered ' + answer + ').',
                   'Run it again in a while.');
  }
  return problem(file, 'was refused by the web host (it answered ' + answer + ').');
}

async function bodyOf(file, response, read) {
  try {
    return { value: await read(response) };
  } catch (error) {
    return problem(file, 'came only in part: the connection to the web host failed.',
                   'Check the connection; then run it again.');
  }
}

// The compiled module, or the problem with the file.
async function loadModule(file) {
  const fetched = await fetchFile(file);
  if (fetched.problem) return fetched;
  const body = await bodyOf(file, fetched.value, (response) => response.arrayBuffer());
  if (body.problem) return body;
  const bytes = new Uint8Array(body.value);
  // Every WebAssembly module begins with "\0asm".
  if (bytes.length < 4 || bytes[0] !== 0x00 || bytes[1] !== 0x61 || bytes[2] !== 0x73 ||
      bytes[3] !== 0x6d) {
    if (typeOf(fetched.value) !== 'application/wasm') {
      return cameAs(file, fetched.value, 'application/wasm');
    }
    return problem(file, 'is damaged: it does not begin as a WebAssembly module does.');
  }
  try {
    return { value: await WebAssembly.compile(bytes) };
  } catch (error) {
    return problem(file, 'is damaged, cut short or changed: the browser cannot compile it.');
  }
}

// The script's text, or the problem with the file.
async function loadScript(file) {
  const fetched = await fetchFile(file);
  if (fetched.problem) return fetched;
  const body = await bodyOf(file, fetched.value, (response) => response.text());
  if (body.problem) return body;
  return { value: body.value, response: fetched.value };
}

// Runs the script (as importScripts runs one, from the text fetched): its
// factory, or the problem with it.
function runScript(file, script) {
  const url = URL.createObjectURL(new Blob([script.value], { type: 'text/javascript' }));
  let error = null;
  try {
    importScripts(url);
  } catch (thrown) {
    error = thrown;
  } finally {
    URL.revokeObjectURL(url);
  }
  if (error === null && typeof self.createSievebench === 'function') return { value: self.createSievebench };
  if (!/javascript|ecmascript/.test(typeOf(script.response))) {
    return cameAs(file, script.response, 'JavaScript');
  }
  return problem(file, 'is damaged, cut short or changed: the browser cannot run it.');
}

async function start(message) {
  if (started) return;
  started = true;
  programModule.sievebenchSize = { columns: message.columns, rows: message.rows };
  const name = PROGRAMS[message.build] || PROGRAMS.plain;
  const scriptFile = name + '.js';
  const moduleFile = name + '.wasm';
  // Both fetched at once; the module compiles while the script is read.
  const [script, compiled] = await Promise.all([loadScript(scriptFile), loadModule(moduleFile)]);
  const factory = script.problem ? script : runScript(scriptFile, script);
  const problems = [factory, compiled].filter((outcome) => outcome.problem);
  if (problems.length > 0) {
    fail(wordsOf(problems.map((outcome) => outcome.problem)));
    return;
  }
  // The module compiled from the bytes fetched: the script's own fetch of
  // it is never made.
  programModule.instantiateWasm = (imports, receiveInstance) => {
    WebAssembly.instantiate(compiled.value, imports).then(
      (instance) => receiveInstance(instance, compiled.value),
      (error) => fail(error instanceof WebAssembly.LinkError ?
        'The benchmark could not start: the program\'s files ' + scriptFile + ' and ' + moduleFile +
        ' are not from the same build. ' + FILES_FIX :
        'The benchmark could not start: the browser could not set up its program (' + error + ').'));
    return {};
  };
  factory.value(programModule).catch((error) => {
    fail('The benchmark could not start: the program stopped as it started (' + error + ').');
  });
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'start') {
    start(message);
    return;
  }
  if (message.type === 'keys') {
    for (const record of message.records) programModule.sievebenchInput.push(record);
  } else if (message.type === 'resize') {
    const size = { columns: message.columns, rows: message.rows };
    programModule.sievebenchSize = size;
    programModule.sievebenchInput.push({ size });
  }
  if (programModule.sievebenchWake) programModule.sievebenchWake();
};
