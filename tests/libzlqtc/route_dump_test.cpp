// Reading route-dump datagrams: which route is the default one, where the
// dump ends, and that damaged lengths are never followed.
#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "host/route_dump.h"

namespace {

using zlqtc::RouteDumpStep;

// Builds an address in host byte order, so Ip(10, 0, 0, 0) is 0x0A000000; AddAddress turns it into
// network order. The unsigned parameters keep a << 24 well defined for a first octet of 128 or
// more.
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// Left as it is, this describes an IPv4 default route in the main table. The optionals keep an
// absent attribute apart from one that holds zero, since the cases test both "no destination" and
// an explicit 0.0.0.0.
struct Route {
  uint8_t family = AF_INET;
  uint8_t table = RT_TABLE_MAIN;
  uint8_t dst_len = 0;
  std::optional<uint32_t> dst;
  std::optional<uint32_t> gateway;
};

// One datagram as the kernel would send it, built message by message.
class Datagram {
 public:
  // The body is the padded rtmsg followed by the destination and then the gateway attribute. That
  // order matters: kFirstAttr points at the destination only because it is written first. The
  // default flag marks one part of a multi-part dump; passing 0 makes a message that stands alone,
  // for which a reader that finds no default route has to report the end.
  Datagram& Add(const Route& r, uint16_t flags = NLM_F_MULTI) {
    std::vector<uint8_t> body(NLMSG_ALIGN(sizeof(rtmsg)));
    rtmsg rt{};
    rt.rtm_family = r.family;
    rt.rtm_table = r.table;
    rt.rtm_dst_len = r.dst_len;
    std::memcpy(body.data(), &rt, sizeof rt);
    if (r.dst) AddAddress(&body, RTA_DST, *r.dst);
    if (r.gateway) AddAddress(&body, RTA_GATEWAY, *r.gateway);
    return Message(RTM_NEWROUTE, flags, body);
  }
  // The four zero bytes are the status that closes a dump.
  Datagram& Done() { return Message(NLMSG_DONE, NLM_F_MULTI, std::vector<uint8_t>(4)); }
  // Netlink carries an errno negated, so EPERM goes in as -EPERM and the case expects the positive
  // value back.
  Datagram& Error(int error) {
    nlmsgerr err{};
    err.error = -error;
    std::vector<uint8_t> body(sizeof err);
    std::memcpy(body.data(), &err, sizeof err);
    return Message(NLMSG_ERROR, 0, body);
  }
  // Writes a 32-bit word at a byte offset (to damage lengths).
  Datagram& Poke32(std::size_t offset, uint32_t value) {
    // Works on the finished bytes, so offset plus 4 must lie inside what has already been added.
    // At the start of a message this overwrites nlmsg_len, the first member of the header.
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
    return *this;
  }
  // Two bytes is the width of rta_len, which comes first in rtattr, so the offset of an attribute
  // is also the offset of its length.
  Datagram& Poke16(std::size_t offset, uint16_t value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
    return *this;
  }
  // Shortens what was received while the lengths written in the headers keep their old values, as
  // in a datagram cut off on the way.
  Datagram& Truncate(std::size_t size) {
    bytes_.resize(size);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  static void AddAddress(std::vector<uint8_t>* body, uint16_t type, uint32_t ip) {
    rtattr attr{};
    attr.rta_type = type;
    attr.rta_len = RTA_LENGTH(sizeof ip);
    const uint32_t net = htonl(ip);
    // The old end is noted before the resize, and data() is asked for again afterwards because
    // growing the vector may move its storage.
    const std::size_t at = body->size();
    body->resize(at + RTA_SPACE(sizeof ip));
    std::memcpy(body->data() + at, &attr, sizeof attr);
    std::memcpy(body->data() + at + RTA_LENGTH(0), &net, sizeof net);
  }
  // nlmsg_len counts the header and the body, while the buffer grows by the aligned length, so the
  // next header starts on a netlink boundary. For kNet10 that is 16 + 12 + 8 + 8 = 44 bytes.
  Datagram& Message(uint16_t type, uint16_t flags, const std::vector<uint8_t>& body) {
    nlmsghdr hdr{};
    hdr.nlmsg_len = NLMSG_LENGTH(body.size());
    hdr.nlmsg_type = type;
    hdr.nlmsg_flags = flags;
    const std::size_t at = bytes_.size();
    bytes_.resize(at + NLMSG_ALIGN(hdr.nlmsg_len));
    std::memcpy(bytes_.data() + at, &hdr, sizeof hdr);
    std::memcpy(bytes_.data() + at + NLMSG_HDRLEN, body.data(), body.size());
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

const Route kDefault{AF_INET, RT_TABLE_MAIN, 0, std::nullopt, Ip(192, 168, 1, 1)};
const Route kNet10{AF_INET, RT_TABLE_MAIN, 8, Ip(10, 0, 0, 0), Ip(192, 168, 1, 2)};

// Offsets in a datagram whose first message is a route with dst and gateway.
constexpr std::size_t kFirstAttr = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg));

// The gateway and the error are compared only for the step they belong to; in other rows their
// zeros are fillers.
struct Case {
  const char* name;
  Datagram datagram;
  RouteDumpStep step;
  uint32_t gateway;  // when kFound
  int error;         // when kBad
};

TEST(RouteDatagram, Cases) {
  // The size of one kNet10 message, 44 bytes, is also the offset of the second header. Cutting at
  // route_len + 20 leaves that header whole but only 4 bytes of its body.
  const std::size_t route_len = Datagram().Add(kNet10).bytes().size();
  // A bad length is judged by its place: in the first message it makes the datagram kBad with
  // EBADMSG, while in a later one reading ends there and the result is kMore. The length 15 is one
  // byte short of a netlink header.
  const Case cases[] = {
      {"default route", Datagram().Add(kDefault), RouteDumpStep::kFound, Ip(192, 168, 1, 1), 0},
      {"a routed subnet listed first is no default", Datagram().Add(kNet10).Add(kDefault),
       RouteDumpStep::kFound, Ip(192, 168, 1, 1), 0},
      {"first default route wins",
       Datagram().Add(kDefault).Add({AF_INET, RT_TABLE_MAIN, 0, std::nullopt, Ip(192, 168, 1, 9)}),
       RouteDumpStep::kFound, Ip(192, 168, 1, 1), 0},
      {"explicit 0.0.0.0 destination",
       Datagram().Add({AF_INET, RT_TABLE_MAIN, 0, Ip(0, 0, 0, 0), Ip(172, 16, 0, 1)}), RouteDumpStep::kFound,
       Ip(172, 16, 0, 1), 0},
      {"default route without gateway",
       Datagram().Add({AF_INET, RT_TABLE_MAIN, 0, std::nullopt, std::nullopt}), RouteDumpStep::kFound, 0, 0},
      {"other table and other family are passed over",
       Datagram()
           .Add({AF_INET, 100, 0, std::nullopt, Ip(192, 168, 1, 3)})
           .Add({AF_INET6, RT_TABLE_MAIN, 0, std::nullopt, std::nullopt})
           .Add(kDefault),
       RouteDumpStep::kFound, Ip(192, 168, 1, 1), 0},
      {"0.0.0.0/8 is no default route",
       Datagram().Add({AF_INET, RT_TABLE_MAIN, 8, Ip(0, 0, 0, 0), Ip(1, 2, 3, 4)}), RouteDumpStep::kMore, 0,
       0},
      {"no default route, more to come", Datagram().Add(kNet10), RouteDumpStep::kMore, 0, 0},
      {"no default route in the only datagram", Datagram().Add(kNet10, 0), RouteDumpStep::kEnd, 0, 0},
      {"end of dump", Datagram().Done(), RouteDumpStep::kEnd, 0, 0},
      {"end of dump after the last routes", Datagram().Add(kNet10).Done(), RouteDumpStep::kEnd, 0, 0},
      {"error reply", Datagram().Error(EPERM), RouteDumpStep::kBad, 0, EPERM},
      {"shorter than a header", Datagram().Add(kDefault).Truncate(15), RouteDumpStep::kBad, 0, EBADMSG},
      {"empty datagram", Datagram(), RouteDumpStep::kBad, 0, EBADMSG},
      {"header length below a header", Datagram().Add(kDefault).Poke32(0, 15), RouteDumpStep::kBad, 0,
       EBADMSG},
      {"header length beyond the datagram", Datagram().Add(kDefault).Poke32(0, 4096), RouteDumpStep::kBad, 0,
       EBADMSG},
      {"a cut second message is not read", Datagram().Add(kNet10).Add(kDefault).Truncate(route_len + 20),
       RouteDumpStep::kMore, 0, 0},
      {"a second message claiming more than was received",
       Datagram().Add(kNet10).Add(kDefault).Poke32(route_len, 4096), RouteDumpStep::kMore, 0, 0},
      // The first attribute (RTA_DST) of a 10/8 route claims to run past its
      // message: the walk stops there, the gateway after it is not taken.
      {"attribute running past its message", Datagram().Add(kNet10).Poke16(kFirstAttr, 200),
       RouteDumpStep::kMore, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An exactly sized copy, so that a read past the datagram is caught.
    std::vector<uint8_t> data(c.datagram.bytes());
    // A value that no case expects, so the route without a gateway passes only if the reader
    // really stores 0.
    uint32_t gateway = 0xDEADBEEF;
    int error = 0;
    EXPECT_EQ(zlqtc::ReadRouteDatagram(data.data(), data.size(), &gateway, &error), c.step);
    if (c.step == RouteDumpStep::kFound) {
      EXPECT_EQ(gateway, c.gateway);
    }
    if (c.step == RouteDumpStep::kBad) {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
