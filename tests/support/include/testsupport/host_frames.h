// The host's side of the wire for tests against the emulator: OCTVC1 command
// frames built with the packet API's codec from default images, and received
// frames read back into typed responses.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zlq_wire/byte_order.h"
#include "zlq_wire/frame.h"
#include "octvc1/octvc1_msg.hpp"
#include "octvc1/octvc1_rc.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;
using Mac = std::array<uint8_t, 6>;

inline constexpr Mac kHostMac{{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr Mac kBroadcastMac{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

struct Stamp {
  uint32_t session = 0x00010000;
  uint32_t tid = 0;
  bool resync = false;
  uint32_t user_info = 0x12345678;
};

// A command message in network order, stamped and framed as the packet API
// sends it (the message is changed in place).
inline Bytes StampedFrame(uint8_t* msg, size_t len, const Mac& to, const Stamp& stamp,
                          const Mac& from = kHostMac) {
  octvc1::StoreBe32(msg + 4, stamp.tid);
  uint32_t type_id = octvc1::LoadBe32(msg + 8);
  octvc1::StoreBe32(msg + 8, stamp.resync ? (type_id | cOCTVC1_MSG_R_BIT) : (type_id & ~cOCTVC1_MSG_R_BIT));
  octvc1::StoreBe32(msg + 12, stamp.session);
  octvc1::StoreNative32(msg + 20, stamp.user_info);
  Bytes out(octvc1::frame::kMaxFrameLen);
  auto routing = octvc1::frame::MakeDirectRouting(to.data(), from.data());
  out.resize(octvc1::frame::BuildControlFrame({out.data(), out.size()}, routing, 0, {msg, len}));
  return out;
}

// A command message (host order) framed as the packet API sends it.
template <class Cmd>
Bytes CommandFrame(Cmd cmd, const Mac& to, const Stamp& stamp, const Mac& from = kHostMac) {
  octvc1::HostToNet(cmd);
  return StampedFrame(reinterpret_cast<uint8_t*>(&cmd), sizeof cmd, to, stamp, from);
}

// A received frame, decoded (view.device_mac is not valid in a copy: use From).
struct Reply {
  octvc1::frame::View view;
  Bytes frame;
  bool ok = false;

  Mac From() const {
    Mac m{};
    std::memcpy(m.data(), frame.data() + 6, 6);
    return m;
  }
  bool IsResponse() const { return ok && view.kind == octvc1::frame::Kind::kControl && view.MsgType() == 1; }
  bool IsReject() const { return ok && view.reject; }
  bool IsEvent() const { return ok && view.kind == octvc1::frame::Kind::kEvent; }
  size_t MsgLen() const { return std::min<size_t>(view.BytesFrom(view.msg_offset), view.msg.ulLength); }
  // The response message in host order; fields past a short message stay zero.
  template <class Rsp>
  Rsp As() const {
    Rsp rsp{};
    std::memcpy(&rsp, frame.data() + view.msg_offset, std::min(sizeof rsp, MsgLen()));
    octvc1::NetToHost(rsp);
    return rsp;
  }
};

inline Reply Parse(const Bytes& frame) {
  Reply r;
  r.frame = frame;
  r.ok = octvc1::frame::Decode({r.frame.data(), r.frame.size()}, &r.view) == octvc1::frame::Fault::kNone;
  return r;
}

}  // namespace simtest
