// Arbitrary bytes from a client into the server's request handling, over a
// local socket pair, with a scripted transcoding library behind it. NUL bytes
// split the input into messages sent one after another.
// links: $<LINK_LIBRARY:WHOLE_ARCHIVE,zlqtc_server_fake_tc>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "connection.h"
#include "fake_tc.h"
#include "pair_connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake_tc::Reset();
  std::vector<std::string> messages(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      messages.emplace_back();
    } else {
      messages.back().push_back(static_cast<char>(data[i]));
    }
  }
  zlqtest::PairConnection pair(std::move(messages));
  struct soap* context = pair.context();
  if (context == nullptr) return 0;
  zlqsrv::Connection connection;
  connection.tag = 0xF022;
  zlqsrv::ServeConnection(context, connection);
  pair.output();
  if (!fake_tc::Get().state.sessions.empty()) __builtin_trap();  // the end of a connection frees its sessions
  return 0;
}
