// Frame codec: what the encoder builds byte by byte, what the decoder makes
// of good frames, and that every damaged or short frame is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zlq_wire/byte_order.h"
#include "zlq_wire/frame.h"
#include "octvc1/octvc1_cmd_image.h"

namespace {

using namespace octvc1;
using namespace octvc1::frame;
using Bytes = std::vector<uint8_t>;

// Tests the frame codec against offsets and lengths written out as numbers. Message() makes a
// control message, Build() and Response() frame it, and EventFrame() makes a data frame with an F
// header and an event. Encoder tests read the resulting bytes; decoder tests feed frames to
// Decode() and check the View. Decoder input comes from the encoder, so the byte-level encoder
// tests are what tie both to the wire layout. kBridge differs from kModule in its last byte alone.
const uint8_t kModule[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x60};
const uint8_t kHost[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
const uint8_t kBridge[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x99};

// A message of `len` bytes: header in network order, user info native.
Bytes Message(uint32_t len, uint32_t type_cmd, uint32_t session, uint32_t tid, uint32_t user = 7) {
  // Storage is at least 24 bytes so that the header stores stay in bounds; the resize below then
  // cuts to len, so a len of 23 yields a header one byte short. The 0xAB filler marks the body.
  Bytes m(std::max<size_t>(len, 24), 0xAB);
  StoreBe32(&m[0], len);
  StoreBe32(&m[4], tid);
  StoreBe32(&m[8], type_cmd);
  StoreBe32(&m[12], session);
  StoreBe32(&m[16], 0);
  StoreNative32(&m[20], user);
  m.resize(len);
  return m;
}

// The buffer starts at the full frame size and shrinks to the count returned; a refusal returns 0
// and so gives an empty frame.
Bytes Build(const RoutingHeader& r, const Bytes& msg, uint32_t fifo = 0) {
  Bytes out(kMaxFrameLen);
  size_t n = BuildControlFrame({out.data(), out.size()}, r, fifo, {msg.data(), msg.size()});
  out.resize(n);
  return out;
}

// A frame as a module sends it: control header addressed to the host.
Bytes Response(const Bytes& msg) {
  Bytes f = Build(MakeDirectRouting(kHost, kModule), msg, cOCTVC1_HOST_FIFO_ID);
  return f;
}

// The body follows the F header and starts with an event header when there is room for one.
// event_len is stored as given and not checked against body, so the two can disagree:
// FrameDecode.EventAndData claims 40 of 100 bytes.
Bytes EventFrame(uint32_t format, uint32_t sub_type, uint32_t event_len, size_t body) {
  Bytes data(kFHeaderLen + body, 0);
  StoreBe32(&data[0], 0x11);
  StoreBe32(&data[12], 0x2222);      // packet port
  StoreBe32(&data[20], 0x33333333);  // timestamp
  // The 0xF0 bits are there to be masked off: Decode() must report sub_type 1 for 0xF1.
  StoreBe32(&data[24], 0xF0 | sub_type);
  if (body >= kEventHeaderLen) {
    StoreBe32(&data[kFHeaderLen], event_len);
    StoreBe32(&data[kFHeaderLen + 4], 0x00044001);
  }
  Bytes out(kMaxFrameLen);
  size_t n = BuildDataFrame({out.data(), out.size()}, MakeDirectRouting(kHost, kModule), format,
                            {data.data(), data.size()});
  out.resize(n);
  return out;
}

TEST(FrameEncode, DirectControlFrameByteByByte) {
  Bytes msg = Message(24, 0x0011001D, 0x00010000, 3, 0x12345678);
  Bytes f = Build(MakeDirectRouting(kModule, kHost), msg);
  // 14 Ethernet + 4 OCTPKT word + 12 control header + 24 message = 54, which puts the message at
  // offset 30.
  ASSERT_EQ(f.size(), 54u);
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 6), Bytes(kModule, kModule + 6));
  EXPECT_EQ(Bytes(f.begin() + 6, f.begin() + 12), Bytes(kHost, kHost + 6));
  EXPECT_EQ(f[12], 0x52);
  EXPECT_EQ(f[13], 0x00);
  EXPECT_EQ(LoadBe32(&f[14]), 4u + 12 + 24);  // format 0, the word counts itself
  EXPECT_EQ(LoadBe32(&f[18]), 0u);            // destination FIFO
  EXPECT_EQ(LoadBe32(&f[22]), cOCTVC1_HOST_FIFO_ID);
  EXPECT_EQ(LoadBe32(&f[26]), 0u);
  EXPECT_EQ(Bytes(f.begin() + 30, f.end()), msg);
}

TEST(FrameEncode, BridgedRoutingCarriesFinalDestination) {
  Bytes msg = Message(40, 0x00120028, 0x00010100, 0);
  Bytes f = Build(MakeBridgedRouting(kBridge, kHost, kModule), msg);
  // Forwarding adds 20 bytes at offset 14, so the inner OCTPKT word moves from 14 to 34 and the
  // message from 30 to 50.
  ASSERT_EQ(f.size(), 38u + 12 + 40);
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 6), Bytes(kBridge, kBridge + 6));
  // Counts everything after the ethertype: 20 + 4 + 12 + 40 = 76, which is the 90-byte frame less
  // 14.
  EXPECT_EQ(LoadBe32(&f[14]), (12u + 40 + 24) & 0x7FF);  // forwarding word, format 0
  // The final destination is split: its first two bytes sit in this word under the top bit, giving
  // 0x80000020 here, and the other four follow.
  EXPECT_EQ(LoadBe32(&f[18]), 0x80000000u | (kModule[0] << 8) | kModule[1]);
  EXPECT_EQ(Bytes(f.begin() + 22, f.begin() + 26), Bytes(kModule + 2, kModule + 6));
  EXPECT_EQ(LoadBe32(&f[26]), 0u);
  EXPECT_EQ(LoadBe32(&f[30]), 0u);
  EXPECT_EQ(LoadBe32(&f[34]), 4u + 12 + 40);  // inner OCTPKT word
  EXPECT_EQ(Bytes(f.begin() + 50, f.end()), msg);
}

TEST(FrameEncode, DataFrameOfHundredBytes) {
  Bytes data(100, 0x5A);
  Bytes out(kMaxFrameLen);
  size_t n = BuildDataFrame({out.data(), out.size()}, MakeDirectRouting(kModule, kHost), 6,
                            {data.data(), data.size()});
  ASSERT_EQ(n, 118u);
  EXPECT_EQ(LoadBe32(&out[14]), (6u << 24) | 104);
}

TEST(FrameEncode, RefusesWhatDoesNotFit) {
  Bytes out(kMaxFrameLen);
  RoutingHeader direct = MakeDirectRouting(kModule, kHost);
  RoutingHeader bridged = MakeBridgedRouting(kBridge, kHost, kModule);
  // The large cases straddle 1502 bytes: 1472 + 30 and 1452 + 50 fit, one byte more does not. The
  // small ones show that a message needs its whole 24-byte header and that 54 bytes of output are
  // just enough for it.
  struct Case {
    const RoutingHeader* routing;
    size_t msg_len;
    size_t out_len;
    bool fits;
  } cases[] = {
      {&direct, 1472, kMaxFrameLen, true},
      {&direct, 1473, kMaxFrameLen, false},
      {&bridged, 1452, kMaxFrameLen, true},
      {&bridged, 1453, kMaxFrameLen, false},
      {&direct, 23, kMaxFrameLen, false},
      {&direct, 24, 53, false},
      {&direct, 24, 54, true},
  };
  for (const Case& c : cases) {
    Bytes msg = Message(static_cast<uint32_t>(c.msg_len), 0x00110001, 0, 0);
    Bytes sentinel(out.size(), 0xEE);
    out = sentinel;
    // The span is cut to out_len while the buffer keeps its full size, so a write past the span
    // shows up against the sentinel.
    size_t n = BuildControlFrame({out.data(), c.out_len}, *c.routing, 0, {msg.data(), msg.size()});
    EXPECT_EQ(n != 0, c.fits) << c.msg_len << " into " << c.out_len;
    if (!c.fits) {
      EXPECT_EQ(out, sentinel) << "wrote although refused";
    }
  }
  // 1485 + 18 = 1503, one byte over. The second call would fit easily and is refused for its
  // format 0, the one control frames use.
  Bytes too_long(1485);
  EXPECT_EQ(BuildDataFrame({out.data(), out.size()}, direct, 6, {too_long.data(), too_long.size()}), 0u);
  EXPECT_EQ(BuildDataFrame({out.data(), out.size()}, direct, 0, {too_long.data(), 10}), 0u);
}

TEST(FrameDecode, ResponseRoundTrip) {
  Bytes msg = Message(60, 0x2011001D, 0x00010000, 9, 0x12345678);
  StoreBe32(&msg[16], 0x0A0A0003);
  Bytes f = Response(msg);
  View v;
  ASSERT_EQ(Decode({f.data(), f.size()}, &v), Fault::kNone);
  EXPECT_EQ(v.kind, Kind::kControl);
  EXPECT_FALSE(v.bridged);
  EXPECT_EQ(Bytes(v.device_mac, v.device_mac + 6), Bytes(kModule, kModule + 6));
  EXPECT_EQ(v.usable, f.size());
  EXPECT_EQ(v.ctl.ulDestFifoId, cOCTVC1_HOST_FIFO_ID);
  EXPECT_EQ(v.msg_offset, 30u);
  EXPECT_EQ(v.msg.ulLength, 60u);
  EXPECT_EQ(v.msg.ulTransactionId, 9u);
  EXPECT_EQ(v.MsgType(), cOCTVC1_MSG_TYPE_RESPONSE);
  EXPECT_EQ(v.MsgCmdId(), 0x0011001Du);
  EXPECT_EQ(v.msg.ulSessionId, 0x00010000u);
  EXPECT_EQ(v.msg.ulReturnCode, 0x0A0A0003u);
  EXPECT_EQ(v.msg.ulUserInfo, 0x12345678u);  // native order both ways
  EXPECT_FALSE(v.reject);
}

TEST(FrameDecode, PaddingIsIgnored) {
  Bytes f = Response(Message(24, 0x20110001, 1, 1));
  ASSERT_EQ(f.size(), 54u);
  f.resize(60, 0);  // Ethernet minimum
  View v;
  ASSERT_EQ(Decode({f.data(), f.size()}, &v), Fault::kNone);
  // The end comes from the OCTPKT length, 14 + 40 = 54, not from the number of bytes received.
  EXPECT_EQ(v.usable, 54u);
  EXPECT_EQ(v.BytesFrom(v.msg_offset), 24u);
}

TEST(FrameDecode, RejectRecord) {
  Bytes msg = Message(32, 0xE0100001, 0x00010000, 7);
  StoreBe32(&msg[24], 5);
  StoreBe32(&msg[28], 0x00120028);
  Bytes f = Response(msg);
  View v;
  ASSERT_EQ(Decode({f.data(), f.size()}, &v), Fault::kNone);
  EXPECT_TRUE(v.reject);
  EXPECT_EQ(v.reject_expected_tid, 5u);
  EXPECT_EQ(v.reject_cmd_id, 0x00120028u);
  // Any other supervisory id is not a reject (the dispatcher drops it).
  StoreBe32(&f[30 + 8], 0xE0100002);
  // The same View is reused, so Decode() has to clear the reject flag that the first call set.
  ASSERT_EQ(Decode({f.data(), f.size()}, &v), Fault::kNone);
  EXPECT_FALSE(v.reject);
}

TEST(FrameDecode, EventAndData) {
  Bytes f = EventFrame(6, 1, 40, 100);
  View v;
  ASSERT_EQ(Decode({f.data(), f.size()}, &v), Fault::kNone);
  EXPECT_EQ(v.kind, Kind::kEvent);
  EXPECT_EQ(v.f_offset, 18u);
  EXPECT_EQ(v.f.VocNetHeader.hLogicalObj.aulHandle[0], 0x11u);
  EXPECT_EQ(v.f.VocNetHeader.ulLogicalObjPktPort, 0x2222u);
  EXPECT_EQ(v.f.ulTimestamp, 0x33333333u);
  EXPECT_EQ(v.sub_type, 1u);
  // 14 + 4 + 28 bytes of F header; a data frame has no control header.
  EXPECT_EQ(v.event_offset, 46u);
  EXPECT_EQ(v.event.ulLength, 40u);
  EXPECT_EQ(v.event.ulEventId, 0x00044001u);
  EXPECT_EQ(v.BytesFrom(v.event_offset), 100u);

  // Format 6 and sub-type 1 together make an event; with either one changed the frame is plain
  // data.
  struct Case {
    uint32_t format, sub_type;
  } data_cases[] = {{6, 2}, {5, 1}, {0x20, 0}};
  for (const Case& c : data_cases) {
    Bytes d = EventFrame(c.format, c.sub_type, 40, 20);
    ASSERT_EQ(Decode({d.data(), d.size()}, &v), Fault::kNone);
    EXPECT_EQ(v.kind, Kind::kData) << c.format << "/" << c.sub_type;
    EXPECT_EQ(v.format, c.format);
  }
}

TEST(FrameDecode, ForwardedFrameNamesTheForwardedSource) {
  Bytes f = Response(Message(24, 0x20110001, 1, 1));
  // Insert a 20-byte forwarding header after the ethertype.
  Bytes fwd(20, 0);
  // This first byte announces the forwarding header; its bytes 12 to 17 hold the address that
  // Decode() reports in place of the Ethernet source.
  fwd[0] = 0x12;
  std::copy(kBridge, kBridge + 6, fwd.begin() + 12);
  f.insert(f.begin() + 14, fwd.begin(), fwd.end());
  View v;
  ASSERT_EQ(Decode({f.data(), f.size()}, &v), Fault::kNone);
  EXPECT_TRUE(v.bridged);
  EXPECT_EQ(v.octpkt_offset, 34u);
  EXPECT_EQ(Bytes(v.device_mac, v.device_mac + 6), Bytes(kBridge, kBridge + 6));
  EXPECT_EQ(v.msg_offset, 50u);
  EXPECT_EQ(v.usable, f.size());
}

// Each case damages a good frame; every one must be refused.
TEST(FrameDecode, DamagedFramesAreDropped) {
  const Bytes ctl = Response(Message(24, 0x20110001, 1, 1));
  const Bytes reject = [] {
    Bytes m = Message(32, 0xE0360001, 1, 1);
    return Response(m);
  }();
  const Bytes event = EventFrame(6, 1, 40, 40);
  auto with = [](Bytes f, size_t at, uint8_t value) {
    f[at] = value;
    return f;
  };
  auto cut = [](Bytes f, size_t n) {
    f.resize(n);
    return f;
  };
  auto octpkt_len = [](Bytes f, uint32_t len) {
    StoreBe32(&f[14], (LoadBe32(&f[14]) & ~0x7FFu) | len);
    return f;
  };
  auto at32 = [](Bytes f, size_t at, uint32_t value) {
    StoreBe32(&f[at], value);
    return f;
  };
  // The cut points follow from the layouts. ctl is 54 bytes, so cutting it to 53 or giving the
  // OCTPKT word 39 (14 + 39 = 53) loses the last byte of the message header. reject needs 62
  // bytes; event needs 46 for the F header and 58 with the event header. Byte 16 holds bits 8 to
  // 15 of the word at 14, so 0x08 there is bit 11 and 0x40 is bit 14.
  struct Case {
    const char* what;
    Bytes frame;
    Fault fault;
  } cases[] = {
      {"empty", {}, Fault::kShort},
      {"13 bytes", cut(ctl, 13), Fault::kShort},
      {"ethertype only", cut(ctl, 14), Fault::kShort},
      {"ethertype 0x0800", with(ctl, 12, 0x08), Fault::kEtherType},
      {"ethertype 0x5201", with(ctl, 13, 0x01), Fault::kEtherType},
      {"control protocol bit 11", with(ctl, 16, 0x08), Fault::kCtlProto},
      {"control protocol bit 14", with(ctl, 16, 0x40), Fault::kCtlProto},
      {"no message header", cut(ctl, 40), Fault::kShort},
      {"header one byte short", cut(ctl, 53), Fault::kShort},
      {"OCTPKT length shorter than the headers", octpkt_len(ctl, 39), Fault::kShort},
      {"OCTPKT length 0", octpkt_len(ctl, 0), Fault::kShort},
      {"message length below its header", at32(ctl, 30, 23), Fault::kShort},
      {"reject without its two words", cut(reject, 55), Fault::kShort},
      {"forwarded, 37 bytes", cut(with(ctl, 14, 0x12), 37), Fault::kShort},
      {"forwarded, no message", with(cut(ctl, 54), 14, 0x12), Fault::kShort},
      {"event without F header", cut(event, 45), Fault::kShort},
      {"event without event header", cut(event, 57), Fault::kShort},
      {"event length below its header", at32(event, 46, 11), Fault::kShort},
  };
  for (const Case& c : cases) {
    const Bytes exact(c.frame.begin(), c.frame.end());  // no spare capacity: ASan sees any over-read
    View v;
    EXPECT_EQ(Decode({exact.data(), exact.size()}, &v), c.fault) << c.what;
  }
}

TEST(FrameDecode, CtlProtoFaultStillNamesTheSender) {
  Bytes f = Response(Message(24, 0x20110001, 1, 1));
  // Sets bits 11 to 14 of the OCTPKT word at once. device_mac has to be filled in even though the
  // frame is refused, so that a caller can tell whose frame it was.
  f[16] |= 0x78;
  View v;
  ASSERT_EQ(Decode({f.data(), f.size()}, &v), Fault::kCtlProto);
  ASSERT_NE(v.device_mac, nullptr);
  EXPECT_EQ(Bytes(v.device_mac, v.device_mac + 6), Bytes(kModule, kModule + 6));
}

struct InfoCmd {
  tOCTVC1_MSG_HEADER Header;
  tOCT_UINT32 ulBody;
};

TEST(CmdImage, HeaderCarriesSizeAndId) {
  static const InfoCmd image = {mOCTVC1_CMD_IMAGE_HEADER(InfoCmd, 0x0011401C), 5};
  EXPECT_EQ(image.Header.ulLength, sizeof(InfoCmd));
  EXPECT_EQ(image.Header.ul_Type_R_CmdId, 0x0011401Cu);
  EXPECT_EQ(image.Header.ulSessionId, 0u);
  InfoCmd copy{};
  // A stale value that the INIT macro has to wipe, as the last check shows.
  copy.Header.ulUserInfo = 9;
  mOCTVC1_CMD_IMAGE_INIT(&copy, 0x0011001D);
  EXPECT_EQ(copy.Header.ulLength, sizeof(InfoCmd));
  EXPECT_EQ(copy.Header.ul_Type_R_CmdId, 0x0011001Du);
  EXPECT_EQ(copy.Header.ulUserInfo, 0u);
}

}  // namespace
