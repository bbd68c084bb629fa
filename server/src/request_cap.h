// A bound on the size of one request, so that a client cannot make its
// worker allocate without limit.
#pragma once

#include <cstddef>

struct soap;

namespace zlqsrv {

// Many times the largest legal request, HTTP header included.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// What one connection's requests have brought in. Only its worker touches it.
struct RequestCap {
  std::size_t (*receive)(struct soap*, char*, std::size_t) = nullptr;  // the receive hook below the bound
  int (*message_begins)(struct soap*) = nullptr;                       // the message-start hook below it
  std::size_t bytes = 0;                                               // of the current message so far
  bool exceeded = false;                                               // a request went over the bound
};

// Reads the next bytes of the current request through cap.receive, as a
// receive hook does: once the request has brought kMaxRequestBytes, the read
// meets the end of the connection, which refuses the request and ends the
// connection.
std::size_t ReceiveWithinCap(RequestCap& cap, struct soap* soap, char* buffer, std::size_t length);

// A message begins: it starts from nothing.
inline void StartMessage(RequestCap& cap) { cap.bytes = 0; }

}  // namespace zlqsrv
