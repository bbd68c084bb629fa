// Turning a received frame into a checked view. Nothing is read before the
// bytes it needs are known to be there.
#include <algorithm>

#include "zlq_wire/byte_order.h"
#include "zlq_wire/frame.h"

namespace octvc1::frame {

// Decode clears the view, finds the OCTPKT word behind a plain or forwarding header, then hands
// format 0 frames to DecodeControl and other formats to DecodeEventOrData. Both helpers need
// octpkt_offset, format and usable set first. Fields filled before a fault stay in the view, so
// the returned Fault decides whether its contents count.
bool IsRejectCmdId(uint32_t cmd_id) {
  return cmd_id == cOCTVC1_CTRL_MSG_MODULE_REJECT_SPV_CID ||
         cmd_id == cOCTVC1_CTRL_MSG_MODULE_REJECT_SPV_CID_ALT;
}

namespace {

Fault DecodeControl(const uint8_t* p, View* v) {
  size_t ctl_offset = v->octpkt_offset + kOctPktLen;
  v->msg_offset = ctl_offset + kCtlHeaderLen;
  if (v->usable < v->msg_offset + kMsgHeaderLen) return Fault::kShort;
  v->ctl.ulDestFifoId = LoadBe32(p + ctl_offset);
  v->ctl.ulSourceFifoId = LoadBe32(p + ctl_offset + 4);
  v->ctl.ulSocketId = LoadBe32(p + ctl_offset + 8);
  const uint8_t* m = p + v->msg_offset;
  v->msg.ulLength = LoadBe32(m);
  v->msg.ulTransactionId = LoadBe32(m + 4);
  v->msg.ul_Type_R_CmdId = LoadBe32(m + 8);
  v->msg.ulSessionId = LoadBe32(m + 12);
  v->msg.ulReturnCode = LoadBe32(m + 16);
  v->msg.ulUserInfo = LoadNative32(m + 20);
  // Only the lower bound is checked here; ulLength may exceed what arrived, and BytesFrom tells
  // how much the frame holds.
  if (v->msg.ulLength < kMsgHeaderLen) return Fault::kShort;
  v->kind = Kind::kControl;
  if (v->MsgType() == cOCTVC1_MSG_TYPE_SUPERVISORY && IsRejectCmdId(v->MsgCmdId())) {
    // The subtraction in BytesFrom cannot wrap, because usable already covers the message header.
    if (v->BytesFrom(v->msg_offset) < kRejectLen) return Fault::kShort;
    v->reject = true;
    v->reject_expected_tid = LoadBe32(m + 24);
    v->reject_cmd_id = LoadBe32(m + 28);
  }
  return Fault::kNone;
}

Fault DecodeEventOrData(const uint8_t* p, View* v) {
  v->f_offset = v->octpkt_offset + kOctPktLen;
  if (v->usable < v->f_offset + kFHeaderLen) return Fault::kShort;
  uint32_t words[7];
  LoadBe32Words(p + v->f_offset, words, 7);
  for (int i = 0; i < 3; ++i) v->f.VocNetHeader.hLogicalObj.aulHandle[i] = words[i];
  v->f.VocNetHeader.ulLogicalObjPktPort = words[3];
  v->f.VocNetHeader.ulDestFifoId = words[4];
  v->f.ulTimestamp = words[5];
  v->f.ulSubType = words[6];
  v->sub_type = v->f.ulSubType & cOCTVOCNET_PKT_SUBTYPE_MASK;
  // Both conditions are needed for an event: format 6 with ulSubType 0x21 gives sub-type 1, while
  // any other pairing is data.
  if (v->format != cOCTPKT_HDR_FORMAT_EVENT_DATA || v->sub_type != cOCTVOCNET_PKT_SUBTYPE_EVENT) {
    v->kind = Kind::kData;
    return Fault::kNone;
  }
  v->event_offset = v->f_offset + kFHeaderLen;
  if (v->usable < v->event_offset + kEventHeaderLen) return Fault::kShort;
  const uint8_t* e = p + v->event_offset;
  v->event.ulLength = LoadBe32(e);
  v->event.ulEventId = LoadBe32(e + 4);
  v->event.ulUserEventId = LoadBe32(e + 8);
  if (v->event.ulLength < kEventHeaderLen) return Fault::kShort;
  v->kind = Kind::kEvent;
  return Fault::kNone;
}

}  // namespace

Fault Decode(ByteView frame, View* v) {
  *v = View{};
  const uint8_t* p = frame.data;
  size_t n = frame.size;
  if (p == nullptr || n < kEthHeaderLen) return Fault::kShort;
  if (LoadBe16(p + 12) != cOCTVC1_ETHERTYPE) return Fault::kEtherType;
  if (n < kDirectRoutingLen) return Fault::kShort;  // no frame is shorter, forwarded or not
  // The mark sits where a direct frame has its format byte, so format 0x12 cannot arrive directly.
  if (p[kEthHeaderLen] == cOCTVOCNET_PKT_BRIDGED_MARK) {
    if (n < kBridgedRoutingLen) return Fault::kShort;
    v->bridged = true;
    // Frame byte 26, where ulBridgeMacSrcAddrHi starts; the pointer is into the caller's buffer
    // and lives no longer than it.
    v->device_mac = p + kEthHeaderLen + 12;
    v->octpkt_offset = kEthHeaderLen + kForwardHeaderLen;
  } else {
    v->device_mac = p + 6;
    v->octpkt_offset = kEthHeaderLen;
  }
  v->octpkt_word = LoadBe32(p + v->octpkt_offset);
  if (v->octpkt_word & cOCTPKT_HDR_CTL_PROTO_MASK) return Fault::kCtlProto;
  v->format = v->octpkt_word >> cOCTPKT_HDR_FORMAT_SHIFT;
  // The length counts from the OCTPKT word itself, so Ethernet padding is cut off: 60 bytes
  // received with length 40 gives 14 + 40 = 54, just enough for a control header.
  v->usable = std::min(n, v->octpkt_offset + (v->octpkt_word & kOctPktMaxLength));
  if (v->format == cOCTPKT_HDR_FORMAT_CTL) return DecodeControl(p, v);
  return DecodeEventOrData(p, v);
}

}  // namespace octvc1::frame
