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
//   { type: 'failed', reason }                      (the words to show)
'use strict';

// The module object the program sees as Module: the console input buffer
// and the size are read by page_bridge.js. Keys and sizes that come before
// the program is ready wait in it; while the program computes, they wait
// in the worker's own message queue, and come in at its next Sleep.
const programModule = {
  sievebenchInput: [],
  sievebenchSize: null,
  sievebenchPost: (message) => self.postMessage(message),
  print: () => {},
  printErr: () => {},
  onExit: (code) => self.postMessage({ type: 'exit', code }),
  onAbort: (reason) =>
    self.postMessage({ type: 'failed', reason: 'The program stopped with an error: ' + reason }),
};
let started = false;

const PROGRAMS = { simd: 'sievebench_simd.js', plain: 'sievebench.js' };

function start(message) {
  if (started) return;
  started = true;
  programModule.sievebenchSize = { columns: message.columns, rows: message.rows };
  const script = PROGRAMS[message.build] || PROGRAMS.plain;
  try {
    importScripts(script);
  } catch (error) {
    self.postMessage({ type: 'failed', reason: 'The program (' + script + ') could not be loaded.' });
    return;
  }
  // createSievebench is the factory the script defines.
  self.createSievebench(programModule).catch((error) => {
    self.postMessage({ type: 'failed', reason: 'The program could not be started: ' + error });
  });
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'start') {
    start(message);
  } else if (message.type === 'keys') {
    for (const record of message.records) programModule.sievebenchInput.push(record);
  } else if (message.type === 'resize') {
    const size = { columns: message.columns, rows: message.rows };
    programModule.sievebenchSize = size;
    programModule.sievebenchInput.push({ size });
  }
};
