// The module UDP port pool.
#include "session/port_pool.h"

#include <cstdio>

// Hands out and takes back a module's UDP ports, using one taken flag per offset from
// base_udp_port. The search moves current_udp_port on by 2 before it tests a flag, so the last
// port handed out is not the first one tried again, even if it has been freed. From offset 1998
// the step reaches 2000 and wraps to 0. The flag also lets a second free of the same port be
// refused.
int zlq_get_next_vocallo_port(tOCTVOCSAMPLES_APP_CTX* ctx) {
  if (ctx == nullptr) return -1;
  for (std::uint32_t tries = 0; tries < kZlqUdpPortsPerModule; ++tries) {
    ctx->current_udp_port += 2;
    if (ctx->current_udp_port >= kZlqUdpPortsPerModule) ctx->current_udp_port = 0;
    std::uint8_t& taken = ctx->udp_port_idx[ctx->current_udp_port];
    if (taken == 0) {
      taken = 1;
      return static_cast<int>(ctx->base_udp_port + ctx->current_udp_port);
    }
  }
  std::fprintf(stderr, "%s() Error all vocallo udp ports busy Max=%i\n", __func__,
               static_cast<int>(kZlqUdpPortsPerModule));
  return -1;
}

int zlq_free_vocallo_port(tOCTVOCSAMPLES_APP_CTX* ctx, std::uint32_t port) {
  if (ctx == nullptr) return -1;
  const std::uint32_t offset = port - ctx->base_udp_port;  // below the base wraps to a large offset
  if (offset >= kZlqUdpPortsPerModule) {
    std::fprintf(stderr, "%s() Error invalid udp_port %i\n", __func__, static_cast<int>(port));
    return -1;
  }
  if (ctx->udp_port_idx[offset] == 0) {
    std::fprintf(stderr, "%s() Error udp_port %i already free\n", __func__, static_cast<int>(port));
    return -1;
  }
  ctx->udp_port_idx[offset] = 0;
  return 0;
}
