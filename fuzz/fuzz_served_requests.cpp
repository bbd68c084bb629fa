// Arbitrary bytes from a client into the server's request handling, the
// SOAP runtime included, over a local socket pair with a scripted
// transcoding library behind it, checked against a second, plain reading
// of RFC 9112: one answer for every message read, up to and including the
// first that fails, with the status the reading gives that failure; a
// create only for a complete create POST; nothing served after a failure.
//
// The input's first byte chooses the run, the rest is what the client sends:
//   bit 0: the client waits for the answers it may expect before it stops
//          sending (else it stops once it has sent everything)
//   bits 1-3: the size of each of its first writes, each sent once the
//          server has taken the one before: 0 for one write, else 1, 2, 3,
//          7, 16, 64 or 512 bytes
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "testsupport/served_requests.h"

namespace {

constexpr std::size_t kWriteSizes[] = {0, 1, 2, 3, 7, 16, 64, 512};
constexpr std::size_t kMostInput = 256 * 1024;  // within what the server drains after a failure, and more

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMostInput) return 0;
  zlqtest::ServedRun run;
  run.keep_open = (data[0] & 1) != 0;
  const std::size_t write_size = kWriteSizes[data[0] >> 1 & 7];
  if (write_size != 0) run.writes.assign(16, write_size);
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const zlqtest::Served served = zlqtest::ServeRequests(input, run);
  const std::string wrong = zlqtest::CheckServed(input, served);
  if (!wrong.empty()) {
    std::fprintf(stderr, "served against the reference: %s\n", wrong.c_str());
    __builtin_trap();
  }
  return 0;
}
