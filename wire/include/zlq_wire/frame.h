// OCTVC1 frame codec: builds the frames a connection sends and turns a
// received frame into a checked view. Every length is checked before a field
// is read; a frame shorter than the headers it claims is refused. Used by the
// packet API and by anything that has to speak the wire format (emulators,
// fuzzers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "octvc1/octvc1_msg_hdr.h"

namespace octvc1::frame {

inline constexpr size_t kEthHeaderLen = 14;
inline constexpr size_t kOctPktLen = 4;
inline constexpr size_t kCtlHeaderLen = 12;
inline constexpr size_t kMsgHeaderLen = 24;
inline constexpr size_t kFHeaderLen = 28;
inline constexpr size_t kEventHeaderLen = 12;
inline constexpr size_t kForwardHeaderLen = 20;
inline constexpr size_t kRejectLen = 32;
inline constexpr size_t kDirectRoutingLen = kEthHeaderLen + kOctPktLen;                       // 18
inline constexpr size_t kBridgedRoutingLen = kEthHeaderLen + kForwardHeaderLen + kOctPktLen;  // 38
inline constexpr size_t kMaxFrameLen = cOCTVC1_PKT_BUFFER_SIZE;                               // 1502
inline constexpr uint32_t kOctPktMaxLength = cOCTPKT_HDR_LENGTH_MASK;

using Mac = std::array<uint8_t, 6>;

struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct MutableBytes {
  uint8_t* data = nullptr;
  size_t size = 0;
};

// The first bytes of every frame a connection sends: MACs, ethertype, the
// forwarding header when bridged, and room for the (inner) OCTPKT word.
struct RoutingHeader {
  std::array<uint8_t, kBridgedRoutingLen> bytes{};
  size_t len = 0;
  bool bridged() const { return len == kBridgedRoutingLen; }
};

RoutingHeader MakeDirectRouting(const uint8_t dst[6], const uint8_t src[6]);
// Frames go to `bridge_dst`, which forwards them to `final_dst`.
RoutingHeader MakeBridgedRouting(const uint8_t bridge_dst[6], const uint8_t src[6],
                                 const uint8_t final_dst[6]);
// Rewrites the destination MAC (the first six bytes).
void SetRoutingDestination(RoutingHeader* routing, const uint8_t dst[6]);

// Writes the OCTPKT word (and the forwarding header's, when bridged) of a
// frame that starts with `routing`, for `payload_len` bytes after that word.
void WriteOctPktWords(uint8_t* frame, const RoutingHeader& routing, uint32_t format, size_t payload_len);

// Whole frames. Each returns the frame length, or 0 when the input is not a
// valid message or the frame would not fit in `out` (nothing is then written
// past `out`).
size_t BuildControlFrame(MutableBytes out, const RoutingHeader& routing, uint32_t dest_fifo_id, ByteView msg);
size_t BuildDataFrame(MutableBytes out, const RoutingHeader& routing, uint32_t format, ByteView data);

// Largest message a control frame with this routing header can carry.
constexpr size_t MaxControlMsgLen(size_t routing_len) { return kMaxFrameLen - routing_len - kCtlHeaderLen; }

enum class Kind { kControl, kEvent, kData };

enum class Fault {
  kNone,
  kShort,      // shorter than the headers it claims (or a header's own length is too small)
  kEtherType,  // not 0x5200
  kCtlProto,   // nonzero control-protocol bits in the OCTPKT word
};

// A received frame, decoded. Offsets are from the frame start; header copies
// are in host order except msg.ulUserInfo, which stays as it was on the wire.
struct View {
  Kind kind = Kind::kData;
  bool bridged = false;
  const uint8_t* device_mac = nullptr;  // who sent it: source MAC or forwarded source
  size_t octpkt_offset = 0;             // 14, or 34 when forwarded
  uint32_t octpkt_word = 0;
  uint32_t format = 0;
  size_t usable = 0;  // min(received, octpkt_offset + OCTPKT length)

  // kControl
  tOCTVOCNET_PKT_CTL_HEADER ctl{};
  size_t msg_offset = 0;
  tOCTVC1_MSG_HEADER msg{};
  bool reject = false;  // supervisory reject: the two fields below are valid
  uint32_t reject_expected_tid = 0;
  uint32_t reject_cmd_id = 0;

  // kEvent and kData
  size_t f_offset = 0;
  tOCTVOCNET_PKT_DATA_F_HEADER f{};
  uint32_t sub_type = 0;
  // kEvent
  size_t event_offset = 0;
  tOCTVC1_EVENT_HEADER event{};

  uint32_t MsgType() const { return msg.ul_Type_R_CmdId >> cOCTVC1_MSG_TYPE_SHIFT; }
  uint32_t MsgCmdId() const { return msg.ul_Type_R_CmdId & cOCTVC1_MSG_ID_MASK; }
  // Bytes the frame holds from the message (or event, or F header) on.
  size_t BytesFrom(size_t offset) const { return usable - offset; }
};

// Decodes `frame`. On kCtlProto, bridged, device_mac and octpkt_offset are
// already set so that the caller can tell who sent it.
Fault Decode(ByteView frame, View* view);

bool IsRejectCmdId(uint32_t cmd_id);

}  // namespace octvc1::frame
