// Arbitrary bytes from a client into the server's request handling, over a
// local socket pair, with a scripted transcoding library behind it. The
// client sends the input and closes its sending side, so a request cut short
// ends in end of file rather than a wait.
#include <cstddef>
#include <cstdint>
#include <string>

#include "connection.h"
#include "testsupport/fake_tc.h"
#include "testsupport/pair_connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake_tc::Reset();
  zlqtest::PairConnection pair({std::string(reinterpret_cast<const char*>(data), size)});
  struct soap* context = pair.context();
  if (context == nullptr) return 0;
  zlqsrv::Connection connection;
  connection.tag = 0xF022;
  zlqsrv::ServeConnection(context, connection);
  pair.output();
  if (!fake_tc::Get().state.sessions.empty()) __builtin_trap();  // the end of a connection frees its sessions
  return 0;
}
