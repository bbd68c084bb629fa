// Arbitrary bytes from a peer through the framing reader, over a local
// socket pair in chosen write splits, each message's outcome checked against
// a second, plain reading of RFC 9112: complete with exactly the same header
// and body bytes, or failed with the same status, and after a failure or a
// message that ends the connection nothing more read.
//
// The input's first bytes choose the run, the rest is what the peer sends:
//   [0] bit 0: replies (else requests); bit 1: requests finished as the
//       server does, before the answer; bits 2-3: no bound, or the bound
//       [1] + 1, or ([1] << 8 | [2]) + 1; bits 4-6: the size of each read
//   [3] low 4 bits: how many write sizes follow (each its byte + 1); bit 7:
//       they repeat to the end, else the rest goes in one write
#include <cstddef>
#include <cstdint>
#include <string>

#include "testsupport/message_reading.h"

namespace {

constexpr std::size_t kSetup = 4;
constexpr std::size_t kReadSizes[] = {1, 2, 3, 7, 16, 64, 512, 4096};
constexpr std::size_t kMostWrites = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSetup) return 0;
  zlqtest::ReaderRun run;
  run.kind = data[0] & 1 ? zlqtest::HttpKind::reply : zlqtest::HttpKind::request;
  run.finish_requests = (data[0] & 2) != 0;
  switch (data[0] >> 2 & 3) {
    case 1:
      run.bound = data[1] + 1u;
      break;
    case 2:
      run.bound = (data[1] << 8 | data[2]) + 1u;
      break;
    default:
      break;
  }
  run.read_size = kReadSizes[data[0] >> 4 & 7];
  const std::size_t sizes = data[3] & 15;
  if (size < kSetup + sizes) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + kSetup + sizes, size - kSetup - sizes);
  std::size_t written = 0;
  for (std::size_t i = 0; i < sizes && written < input.size(); ++i) {
    run.writes.push_back(data[kSetup + i] + 1u);
    written += run.writes.back();
    if ((data[3] & 0x80) != 0 && i + 1 == sizes && run.writes.size() < kMostWrites)
      i = static_cast<std::size_t>(-1);
  }

  const zlqtest::ReaderResult got = zlqtest::ReadThroughSocketPair(input, run);
  const zlqtest::HttpReading expected = zlqtest::ReferenceFor(input, run);
  if (got.stuck || got.read_after_end || got.reading != expected) __builtin_trap();
  // A byte at a time, the reader takes no byte it does not need.
  const bool byte_by_byte = run.writes.size() >= input.size() && written == run.writes.size();
  const auto& messages = expected.messages;
  const bool bodies_seen = !run.finish_requests || run.kind == zlqtest::HttpKind::reply;
  if (byte_by_byte && bodies_seen && !messages.empty() &&
      (!messages.back().complete || messages.back().last) && got.received != zlqtest::BytesNeeded(expected))
    __builtin_trap();
  return 0;
}
