// Route-dump datagrams: every length read from a message or attribute is
// checked against what was received before it is followed.
#include "host/route_dump.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace zlqtc {
namespace {

// A header of a whole message lying within len bytes, copied out so that an
// unaligned datagram is read safely.
bool WholeMessage(const uint8_t* data, std::size_t len, nlmsghdr* hdr) {
  if (len < sizeof(nlmsghdr)) return false;
  std::memcpy(hdr, data, sizeof *hdr);
  return hdr->nlmsg_len >= sizeof(nlmsghdr) && hdr->nlmsg_len <= len;
}

// An IPv4 address attribute (RTA_DST, RTA_GATEWAY); 0.0.0.0 when absent.
uint32_t AttributeAddress(const uint8_t* attr, std::size_t payload) {
  if (payload < sizeof(uint32_t)) return 0;
  uint32_t net = 0;
  std::memcpy(&net, attr, sizeof net);
  return ntohl(net);
}

// True when the message is a main-table IPv4 route to 0.0.0.0/0; its gateway
// then goes to *gateway.
bool IsDefaultRoute(const uint8_t* msg, std::size_t len, uint32_t* gateway) {
  const std::size_t head = NLMSG_LENGTH(sizeof(rtmsg));
  if (len < head) return false;
  rtmsg rt;
  std::memcpy(&rt, msg + NLMSG_HDRLEN, sizeof rt);
  if (rt.rtm_family != AF_INET || rt.rtm_table != RT_TABLE_MAIN) return false;

  uint32_t dst = 0;
  uint32_t gw = 0;
  std::size_t off = NLMSG_ALIGN(head);
  while (off + sizeof(rtattr) <= len) {
    rtattr attr;
    std::memcpy(&attr, msg + off, sizeof attr);
    if (attr.rta_len < sizeof(rtattr) || attr.rta_len > len - off) break;
    const uint8_t* payload = msg + off + RTA_LENGTH(0);
    const std::size_t payload_len = attr.rta_len - RTA_LENGTH(0);
    if (attr.rta_type == RTA_DST) dst = AttributeAddress(payload, payload_len);
    if (attr.rta_type == RTA_GATEWAY) gw = AttributeAddress(payload, payload_len);
    off += RTA_ALIGN(attr.rta_len);
  }
  // A prefix length above 0 with an all-zero address (0.0.0.0/8) is no
  // default route.
  if (dst != 0 || rt.rtm_dst_len != 0) return false;
  *gateway = gw;
  return true;
}

}  // namespace

RouteDumpStep ReadRouteDatagram(const uint8_t* data, std::size_t len, uint32_t* gateway, int* error) {
  nlmsghdr first;
  if (data == nullptr || !WholeMessage(data, len, &first)) {
    *error = EBADMSG;
    return RouteDumpStep::kBad;
  }

  std::size_t off = 0;
  nlmsghdr hdr;
  while (off < len && WholeMessage(data + off, len - off, &hdr)) {
    if (hdr.nlmsg_type == NLMSG_DONE) return RouteDumpStep::kEnd;
    if (hdr.nlmsg_type == NLMSG_ERROR) {
      nlmsgerr err{};
      if (hdr.nlmsg_len >= NLMSG_LENGTH(sizeof err)) std::memcpy(&err, data + off + NLMSG_HDRLEN, sizeof err);
      *error = err.error < 0 ? -err.error : EBADMSG;
      return RouteDumpStep::kBad;
    }
    if (hdr.nlmsg_type == RTM_NEWROUTE && IsDefaultRoute(data + off, hdr.nlmsg_len, gateway))
      return RouteDumpStep::kFound;
    off += NLMSG_ALIGN(hdr.nlmsg_len);
  }
  return (first.nlmsg_flags & NLM_F_MULTI) != 0 ? RouteDumpStep::kMore : RouteDumpStep::kEnd;
}

}  // namespace zlqtc
