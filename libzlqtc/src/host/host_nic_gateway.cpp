// The system's default gateway, from an rtnetlink dump of the routing table.
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "module/init_cfg.h"
#include "host/route_dump.h"
#include "zlq_wire/scoped_fd.h"
#include "zlqtc/zlqtc_host_nic.h"

namespace {

constexpr std::size_t kRouteBufferSize = 8192;

// A dump request for every route of every family.
struct RouteRequest {
  nlmsghdr hdr;
  rtmsg msg;
};
static_assert(sizeof(RouteRequest) == 28, "netlink header and route message");

bool SendRouteDump(int fd) {
  RouteRequest req{};
  req.hdr.nlmsg_len = sizeof req;
  req.hdr.nlmsg_type = RTM_GETROUTE;
  req.hdr.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  req.hdr.nlmsg_seq = 0;
  req.hdr.nlmsg_pid = static_cast<__u32>(getpid());
  return send(fd, &req, sizeof req, 0) == static_cast<ssize_t>(sizeof req);
}

enum class DumpResult { kFound, kNotFound, kReadFailed };

// Reads the dump one datagram at a time and looks at each as it comes, so a
// routing table larger than the buffer is still searched in full.
DumpResult ReadDefaultGateway(int fd, uint32_t* gateway) {
  std::array<uint8_t, kRouteBufferSize> buf;
  for (;;) {
    const ssize_t got = recv(fd, buf.data(), buf.size(), 0);
    if (got < 0) {
      std::perror("SOCK READ");
      return DumpResult::kReadFailed;
    }
    int error = 0;
    switch (zlqtc::ReadRouteDatagram(buf.data(), static_cast<std::size_t>(got), gateway, &error)) {
      case zlqtc::RouteDumpStep::kFound:
        return DumpResult::kFound;
      case zlqtc::RouteDumpStep::kEnd:
        return DumpResult::kNotFound;
      case zlqtc::RouteDumpStep::kBad:
        std::fprintf(stderr, "Error in recieved packet: %s\n", std::strerror(error));
        return DumpResult::kReadFailed;
      case zlqtc::RouteDumpStep::kMore:
        break;
    }
  }
}

}  // namespace

extern "C" int zlq_tc_get_gateway_ip(zlqtc_ip_t* gateway) {
  if (gateway == nullptr) return -1;
  octvc1::ScopedFd fd(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (!fd.ok()) {
    ZLQTC_ERROR("%s: Socket Creation Error\n", __func__);
    return -1;
  }
  if (!SendRouteDump(fd.get())) {
    ZLQTC_ERROR("%s: Write To Socket Failed...\n", __func__);
    return -1;
  }
  uint32_t found = 0;
  switch (ReadDefaultGateway(fd.get(), &found)) {
    case DumpResult::kReadFailed:
      ZLQTC_ERROR("%s: Read From Socket Failed...\n", __func__);
      return -1;
    case DumpResult::kNotFound:
      return -1;
    case DumpResult::kFound:
      break;
  }
  gateway->ip = found;
  zlqtc_codec_ipv4_hex_to_str(found, gateway->ip_str, sizeof gateway->ip_str);
  return 0;
}
