// Feeds a TCP stream to the TPKT reader in pieces of sizes the input
// chooses, and checks its frames (those too long read past and told) and
// its fault against a reading of the whole stream at once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convergence/transport/tpkt.h"

namespace {

using mgkit::tpt::TpktFault;

// A frame too long to keep is "<N>", its length.
struct Reading {
  std::vector<std::string> frames;
  TpktFault fault = TpktFault::None;
};

std::string tooLong(std::size_t len) { return "<" + std::to_string(len) + ">"; }

// The reference: walks the whole stream, header by header.
Reading readWhole(const std::vector<uint8_t>& s) {
  Reading r;
  std::size_t at = 0;
  while (s.size() - at >= mgkit::tpt::kTpktHeaderSize) {
    if (s[at] != mgkit::tpt::kTpktVersion) {
      r.fault = TpktFault::BadVersion;
      break;
    }
    const std::size_t total = static_cast<std::size_t>(s[at + 2]) << 8 | s[at + 3];
    if (total <= 4) {
      r.fault = TpktFault::BadLength;
      break;
    }
    if (s.size() - at < total) break;  // the rest is still on its way
    if (total - 4 > mgkit::tpt::kMaxMessageBytes)
      r.frames.push_back(tooLong(total - 4));
    else
      r.frames.emplace_back(reinterpret_cast<const char*>(s.data() + at + 4), total - 4);
    at += total;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes cut the stream: a piece size and its growth.
  const std::size_t piece = data[0] % 64 + 1, growth = data[1] % 8;
  const std::vector<uint8_t> stream(data + 2, data + size);
  Reading got;
  mgkit::tpt::TpktReader reader;
  std::size_t at = 0, next = piece;
  while (at < stream.size()) {
    const std::size_t n = std::min(next, stream.size() - at);
    // An exact-size copy of each piece: a read past it is caught.
    const std::vector<uint8_t> chunk(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
    got.fault = reader.feed(
        chunk.data(), chunk.size(),
        [&](const uint8_t* d, std::size_t len) { got.frames.emplace_back(reinterpret_cast<const char*>(d), len); },
        [&](std::size_t len) { got.frames.push_back(tooLong(len)); });
    at += n;
    next += growth;
  }
  const Reading want = readWhole(stream);
  if (got.frames != want.frames || got.fault != want.fault) std::abort();
  if (got.fault == TpktFault::None && reader.buffered() > mgkit::tpt::kMaxMessageBytes + 4) std::abort();
  return 0;
}
