// Building the frames a connection sends.
#include <cstring>

#include "zlq_wire/byte_order.h"
#include "zlq_wire/frame.h"

namespace octvc1::frame {

namespace {

// Fills the 14 bytes that open each routing header: destination at offset 0, source at 6,
// EtherType at 12 in big-endian order. The caller provides the room, as no length is checked here.
void WriteEthHeader(uint8_t* p, const uint8_t dst[6], const uint8_t src[6]) {
  std::memcpy(p, dst, 6);
  std::memcpy(p + 6, src, 6);
  StoreBe16(p + 12, static_cast<uint16_t>(cOCTVC1_ETHERTYPE));
}

// The mask keeps high bits of the length out of the rest of the word, so a length above
// kOctPktMaxLength is cut off without an error.
uint32_t OctPktWord(uint32_t format, size_t length) {
  return (format << cOCTPKT_HDR_FORMAT_SHIFT) | (static_cast<uint32_t>(length) & kOctPktMaxLength);
}

}  // namespace

// The OCTPKT word at the end of the routing is left unwritten, because it depends on the payload
// length and WriteOctPktWords fills it for each frame.
RoutingHeader MakeDirectRouting(const uint8_t dst[6], const uint8_t src[6]) {
  RoutingHeader r;
  WriteEthHeader(r.bytes.data(), dst, src);
  r.len = kDirectRoutingLen;
  return r;
}

RoutingHeader MakeBridgedRouting(const uint8_t bridge_dst[6], const uint8_t src[6],
                                 const uint8_t final_dst[6]) {
  RoutingHeader r;
  uint8_t* p = r.bytes.data();
  WriteEthHeader(p, bridge_dst, src);
  // The final address is split over two words of the forwarding part: 02:11:22:33:44:55 gives
  // 0x80000211 at offset 4 and the bytes 22 33 44 55 at offset 8.
  uint8_t* fwd = p + kEthHeaderLen;
  // Word 0 (the forwarding OCTPKT word) is written per frame.
  StoreBe32(fwd + 4, 0x80000000u | (uint32_t{final_dst[0]} << 8) | final_dst[1]);
  std::memcpy(fwd + 8, final_dst + 2, 4);  // bytes 2..5 in wire order
  r.len = kBridgedRoutingLen;
  return r;
}

// Replaces only the Ethernet destination. In a bridged header that is the bridge; the final
// address in the forwarding part stays as it was.
void SetRoutingDestination(RoutingHeader* routing, const uint8_t dst[6]) {
  std::memcpy(routing->bytes.data(), dst, 6);
}

// Needs the routing bytes already copied into the frame, since it overwrites words inside them.
// For a bridged payload of 100 bytes the forwarding word carries 124, while the last word carries
// 100 plus kOctPktLen.
void WriteOctPktWords(uint8_t* frame, const RoutingHeader& routing, uint32_t format, size_t payload_len) {
  if (routing.bridged())
    StoreBe32(frame + kEthHeaderLen, OctPktWord(cOCTPKT_HDR_FORMAT_CTL, payload_len + 24));
  StoreBe32(frame + routing.len - kOctPktLen, OctPktWord(format, payload_len + kOctPktLen));
}

size_t BuildControlFrame(MutableBytes out, const RoutingHeader& routing, uint32_t dest_fifo_id,
                         ByteView msg) {
  if (msg.size < kMsgHeaderLen || routing.len == 0) return 0;
  size_t payload = kCtlHeaderLen + msg.size;
  size_t total = routing.len + payload;
  // Both limits are checked before the first write, so a return of 0 leaves the output buffer
  // untouched.
  if (total > out.size || total > kMaxFrameLen) return 0;
  uint8_t* p = out.data;
  std::memcpy(p, routing.bytes.data(), routing.len);
  uint8_t* ctl = p + routing.len;
  StoreBe32(ctl, dest_fifo_id);
  StoreBe32(ctl + 4, cOCTVC1_HOST_FIFO_ID);
  StoreBe32(ctl + 8, 0);
  std::memcpy(ctl + kCtlHeaderLen, msg.data, msg.size);
  // The payload counted here includes the control header, not just the message. This has to follow
  // the routing copy, which would otherwise overwrite the words.
  WriteOctPktWords(p, routing, cOCTPKT_HDR_FORMAT_CTL, payload);
  return total;
}

size_t BuildDataFrame(MutableBytes out, const RoutingHeader& routing, uint32_t format, ByteView data) {
  // A zero format, empty data or a routing header of length 0 yields 0, the same result as a frame
  // that does not fit.
  if (format == 0 || data.size == 0 || routing.len == 0) return 0;
  size_t total = routing.len + data.size;
  if (total > out.size || total > kMaxFrameLen) return 0;
  std::memcpy(out.data, routing.bytes.data(), routing.len);
  std::memcpy(out.data + routing.len, data.data, data.size);
  WriteOctPktWords(out.data, routing, format, data.size);
  return total;
}

}  // namespace octvc1::frame
