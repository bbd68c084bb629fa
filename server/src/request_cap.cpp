// The request size bound, applied read by read.
#include "request_cap.h"

#include <algorithm>

namespace zlqsrv {

std::size_t ReceiveWithinCap(RequestCap& cap, struct soap* soap, char* buffer, std::size_t length) {
  if (cap.bytes >= kMaxRequestBytes) {
    cap.exceeded = true;
    return 0;
  }
  const std::size_t received = cap.receive(soap, buffer, std::min(length, kMaxRequestBytes - cap.bytes));
  cap.bytes += received;
  return received;
}

}  // namespace zlqsrv
