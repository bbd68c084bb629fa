// The request size bound, as a receive hook of the connection's context.
#include "request_cap.h"

#include <algorithm>

#include "connection.h"
#include "zlq_soap/wire.h"

namespace zlqsrv {

namespace {

std::size_t ReceiveWithinCap(struct soap* soap, char* buffer, std::size_t length) {
  RequestCap& cap = ConnectionOf(soap)->cap;
  if (cap.bytes >= kMaxRequestBytes) {
    cap.exceeded = true;
    return 0;
  }
  const std::size_t received = cap.receive(soap, buffer, std::min(length, kMaxRequestBytes - cap.bytes));
  cap.bytes += received;
  return received;
}

}  // namespace

void CapRequests(struct soap* soap, RequestCap& cap) {
  cap.receive = soap->frecv;
  soap->frecv = ReceiveWithinCap;
}

}  // namespace zlqsrv
