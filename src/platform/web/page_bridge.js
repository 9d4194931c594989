// The worker's side of the page console (page_console.h): an emscripten
// JavaScript library, linked into the program. It runs in the Web Worker,
// next to the program, and knows nothing of the page: worker.js gives the
// module `sievebenchInput` (the console input buffer: the page's records in
// the order they came), `sievebenchSize` (a size the page has posted, or
// null) and `sievebenchPost` (sends a message to the page); it calls the
// module's `sievebenchWake`, when set, as a message from the page comes.
mergeInto(LibraryManager.library, {
  // Sleep. A Windows Sleep lasts at least its time and ends at a tick of the
  // system's timer, so Sleep(1) often takes a whole tick. The page's worker
  // gives the module a tick of a 64th of a second (`sievebenchTickMs`,
  // Windows' usual 15.625 ms): the program polls for a key with Sleep(1),
  // and a wait of a tick costs the worker 64 wake-ups a second instead of
  // the 250 of the browser's shortest timeout (4 ms, once timeouts nest).
  // A message from the page ends the wait early, once the time asked for is
  // up, so a key is read as it comes, not up to a tick later. Without a
  // tick given (the layer's tests under node) a Sleep lasts its time.
  PageSleep__deps: ['$Asyncify', '$callUserCallback'],
  PageSleep: function (milliseconds) {
    var tickMs = Module['sievebenchTickMs'] || 1;
    Asyncify.handleSleep(function (wakeUp) {
      var start = performance.now();
      var timer = 0;
      function end() {
        Module['sievebenchWake'] = null;
        callUserCallback(wakeUp);
      }
      timer = setTimeout(end, Math.ceil(milliseconds / tickMs) * tickMs);
      Module['sievebenchWake'] = function () {
        Module['sievebenchWake'] = null;
        clearTimeout(timer);
        timer = setTimeout(end, Math.max(0, milliseconds - (performance.now() - start)));
      };
    });
  },

  PageTakeSize: function () {
    var size = Module['sievebenchSize'];
    if (!size) return 0;
    Module['sievebenchSize'] = null;
    return size.columns * 65536 + size.rows;
  },

  // PageRecord: nine 32-bit fields, in page_console.h's order.
  PagePeekInput: function (index, record) {
    var entry = Module['sievebenchInput'][index];
    if (!entry) return 0;
    var at = record >> 2;
    if (entry.size) {
      HEAP32[at] = 2;
      HEAP32[at + 7] = entry.size.columns;
      HEAP32[at + 8] = entry.size.rows;
      return 1;
    }
    HEAP32[at] = 1;
    HEAP32[at + 1] = entry.keyDown ? 1 : 0;
    HEAP32[at + 2] = entry.repeatCount;
    HEAP32[at + 3] = entry.virtualKeyCode;
    HEAP32[at + 4] = entry.virtualScanCode;
    HEAP32[at + 5] = entry.unicodeChar;
    HEAP32[at + 6] = entry.controlKeyState;
    return 1;
  },

  PageDropInput: function () {
    Module['sievebenchInput'].shift();
  },

  PagePostRow: function (row, text, length, attributes, columns) {
    var rows = Module['sievebenchRows'] || (Module['sievebenchRows'] = []);
    var first = attributes >> 1;
    rows.push({
      y: row,
      text: UTF8ToString(text, length),
      attributes: Array.from(HEAPU16.subarray(first, first + columns)),
    });
  },

  PagePostScreen: function (columns, rows, x, y, size, visible, left, top, windowColumns,
                             windowRows) {
    Module['sievebenchPost']({
      type: 'screen',
      columns: columns,
      rows: rows,
      lines: Module['sievebenchRows'] || [],
      cursor: { x: x, y: y, size: size, visible: visible !== 0 },
      window: { left: left, top: top, columns: windowColumns, rows: windowRows },
    });
    Module['sievebenchRows'] = [];
  },
});
