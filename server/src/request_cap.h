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
  std::size_t (*receive)(struct soap*, char*, std::size_t) = nullptr;  // gSOAP's own
  std::size_t bytes = 0;                                               // of the current request so far
  bool exceeded = false;                                               // a request went over the bound
};

// Routes the context's receiving through cap: once the current request has
// brought kMaxRequestBytes, the next read meets the end of the connection,
// which refuses the request and ends the connection. cap must be the
// context's connection's (its user pointer).
void CapRequests(struct soap* soap, RequestCap& cap);

// A request has been served: the next one starts from nothing.
inline void NextRequest(RequestCap& cap) { cap.bytes = 0; }

}  // namespace zlqsrv
