// The terminal key decoder on arbitrary byte streams, split at arbitrary
// read boundaries that come with no pause between them.
//
// Input: byte 0 picks the terminal's erase byte (0x7F, 0x08 or the byte
// itself); byte 1 gives n, the number of read lengths that follow (mod 32);
// then n bytes, each one read's length (0 to 63 bytes); the rest is the
// stream. Whatever the lengths leave comes in one last read.
//
// The stream is decoded three ways, as the console's reader does it: bytes
// are queued, keys are taken from the front while the decoder can decide
// them, and only once the stream has ended (the lone-Esc wait has passed)
// are the last bytes decided as they stand. Once in one read, once in the
// reads the input gives, once a byte per read. Checked:
//   - the three give the same records;
//   - every call stays inside the bytes it is given (each call gets an
//     exact-size copy, so a read past them is caught), takes no more than
//     it has, makes progress when told the stream has ended, and leaves
//     undecided only fewer than kMaxKeySequence bytes;
//   - every byte is taken exactly once, and a plain character or Enter at a
//     key boundary is always its own key;
//   - a cursor-position report found in the queue lies inside it and has
//     the form ESC [ digits ; digits R with row and column from 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/terminal_keys.h"
#include "platform/win32.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

struct Decoded {
  std::vector<INPUT_RECORD> records;
  std::size_t taken = 0;  // bytes consumed in all
};

bool SameRecord(const INPUT_RECORD& a, const INPUT_RECORD& b) {
  const KEY_EVENT_RECORD& x = a.Event.KeyEvent;
  const KEY_EVENT_RECORD& y = b.Event.KeyEvent;
  return a.EventType == b.EventType && x.bKeyDown == y.bKeyDown &&
         x.wRepeatCount == y.wRepeatCount && x.wVirtualKeyCode == y.wVirtualKeyCode &&
         x.wVirtualScanCode == y.wVirtualScanCode && x.uChar.AsciiChar == y.uChar.AsciiChar &&
         x.dwControlKeyState == y.dwControlKeyState;
}

void CheckCursorReport(const std::vector<unsigned char>& queue) {
  if (queue.empty()) return;
  auto* copy = static_cast<unsigned char*>(std::malloc(queue.size()));
  std::memcpy(copy, queue.data(), queue.size());
  CursorReport report{};
  if (FindCursorReport(copy, queue.size(), &report)) {
    if (report.length < 6 || report.offset + report.length > queue.size()) {
      Fail("cursor report outside the bytes");
    }
    const unsigned char* at = copy + report.offset;
    if (at[0] != 0x1B || at[1] != '[' || at[report.length - 1] != 'R') {
      Fail("cursor report of the wrong form");
    }
    if (report.row < 1 || report.column < 1) Fail("cursor report with a row or column below 1");
  }
  std::free(copy);
}

// One decoding call on an exact-size heap copy of the front of the queue.
KeyDecoding DecodeFront(const std::vector<unsigned char>& queue, std::size_t start, bool complete,
                        unsigned char erase) {
  const std::size_t count = queue.size() - start;
  auto* copy = static_cast<unsigned char*>(std::malloc(count));
  std::memcpy(copy, queue.data() + start, count);
  const KeyDecoding decoding = DecodeTerminalKey(copy, count, complete, erase);

  if (decoding.consumed > count) Fail("took more bytes than it was given");
  if (complete && decoding.consumed == 0) Fail("no progress after the stream ended");
  if (decoding.consumed == 0 && count >= kMaxKeySequence) {
    Fail("undecided at kMaxKeySequence bytes or more");
  }
  if (decoding.hasKey && decoding.consumed == 0) Fail("a key from no bytes");
  const unsigned char first = copy[0];
  if (((first >= 0x20 && first < 0x7F) || first == 0x0D) && decoding.consumed > 0) {
    if (decoding.consumed != 1 || !decoding.hasKey || decoding.key.character != first) {
      Fail("a plain character at a key boundary is not its own key");
    }
  }
  std::free(copy);
  return decoding;
}

// Takes keys from the front of the queue while they can be decided.
void TakeKeys(std::vector<unsigned char>& queue, bool complete, unsigned char erase, Decoded& out) {
  std::size_t start = 0;
  while (start < queue.size()) {
    const KeyDecoding decoding = DecodeFront(queue, start, complete, erase);
    if (decoding.consumed == 0) break;
    if (decoding.hasKey) {
      INPUT_RECORD pair[2];
      MakeKeyRecords(decoding.key, pair);
      out.records.push_back(pair[0]);
      out.records.push_back(pair[1]);
    }
    start += decoding.consumed;
  }
  out.taken += start;
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(start));
}

Decoded DecodeInReads(const unsigned char* stream, std::size_t size,
                      const std::vector<std::size_t>& reads, unsigned char erase) {
  Decoded out;
  std::vector<unsigned char> queue;
  std::size_t at = 0;
  for (std::size_t length : reads) {
    if (length > size - at) length = size - at;
    queue.insert(queue.end(), stream + at, stream + at + length);
    at += length;
    CheckCursorReport(queue);
    TakeKeys(queue, false, erase, out);
  }
  queue.insert(queue.end(), stream + at, stream + size);
  CheckCursorReport(queue);
  TakeKeys(queue, false, erase, out);
  // The stream has ended: what is left is decided as it stands.
  TakeKeys(queue, true, erase, out);
  if (!queue.empty()) Fail("bytes left after the stream ended");
  if (out.taken != size) Fail("a byte taken twice or not at all");
  return out;
}

void CheckSame(const Decoded& a, const Decoded& b, const char* what) {
  if (a.records.size() != b.records.size()) Fail(what);
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    if (!SameRecord(a.records[i], b.records[i])) Fail(what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned char erase = data[0] % 3 == 0 ? 0x7F : data[0] % 3 == 1 ? 0x08 : data[0];
  std::size_t readCount = data[1] % 32;
  if (readCount > size - 2) readCount = size - 2;
  std::vector<std::size_t> reads;
  for (std::size_t i = 0; i < readCount; ++i) reads.push_back(data[2 + i] % 64);
  const unsigned char* stream = data + 2 + readCount;
  const std::size_t streamSize = size - 2 - readCount;

  const Decoded whole = DecodeInReads(stream, streamSize, {}, erase);
  const Decoded split = DecodeInReads(stream, streamSize, reads, erase);
  CheckSame(whole, split, "other records when the stream is split");
  const std::vector<std::size_t> bytewise(streamSize, 1);
  const Decoded single = DecodeInReads(stream, streamSize, bytewise, erase);
  CheckSame(whole, single, "other records when each byte comes in a read of its own");
  return 0;
}
