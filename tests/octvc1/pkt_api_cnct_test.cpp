// Connections and sessions: limits, identities, closing rules, bridging and
// data sends, over the fake transport.
#include <cstring>

#include "zlq_wire/byte_order.h"
#include "cnct_internal.h"
#include "pkt_api_fixture.h"

namespace {

using namespace octvc1;

// Uses an atomic load of the handle. A closed slot reads as kSessFree, so the same helper also
// tells whether a session is still open.
tOCT_UINT32 SessId(tPOCTVC1_PKT_API_SESS sess) { return sess->hSession.load(); }

tOCT_UINT32 CloseSess(tPOCTVC1_PKT_API_SESS sess) {
  tOCTVC1_PKT_API_SESS_CLOSE_PARMS p{0};
  return OctVc1PktApiSessClose(sess, &p);
}

// `force` decides what happens to sessions that are still open: 1 closes them along with the
// connection, 0 makes the close fail and leaves them alone.
tOCT_UINT32 CloseCnct(tPOCTVC1_PKT_API_CNCT cnct, bool force) {
  tOCTVC1_PKT_API_CNCT_CLOSE_PARMS p{force ? 1u : 0u};
  return OctVc1PktApiCnctClose(cnct, &p);
}

// With the fixture's default limits one connection and one session fill the instance. The second
// argument of OpenCnct and OpenSess is the return code the call is expected to give.
TEST_F(PktApiTest, ConnectionLimits) {
  Init();
  tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
  ASSERT_NE(cnct, nullptr);
  // Two refusals apply here, as the module is already connected and the table is full. The
  // duplicate has to be the one reported.
  EXPECT_EQ(OpenCnct(1, cOCTVC1_PKT_API_RC_CNCT_ALREADY_OPEN), nullptr);
  EXPECT_EQ(OpenCnct(2, cOCTVC1_PKT_API_RC_INST_CNCT_NOMORE), nullptr);
  // Broadcast and null addresses are refused as bad parameters although the table is still full,
  // so the address check comes before the search for a slot.
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
  std::memset(p.abyRemoteMac, 0xFF, 6);
  EXPECT_EQ(OctVc1PktApiCnctOpen(inst_, &p), cOCTVC1_PKT_API_RC_BAD_PARAM);
  std::memset(p.abyRemoteMac, 0, 6);
  EXPECT_EQ(OctVc1PktApiCnctOpen(inst_, &p), cOCTVC1_PKT_API_RC_BAD_PARAM);

  // This session stays open, which is why the close further down has to be forced.
  ASSERT_NE(OpenSess(cnct), nullptr);
  EXPECT_EQ(OpenSess(cnct, cOCTVC1_PKT_API_RC_CNCT_SESS_NOMORE), nullptr);

  // Closed, the slot takes another module.
  EXPECT_EQ(CloseCnct(cnct, true), 0u);
  EXPECT_EQ(CloseCnct(cnct, true), cOCTVC1_PKT_API_RC_BAD_PARAM);  // already closed
  EXPECT_NE(OpenCnct(2), nullptr);
}

// The expected handles carry an instance counter in the upper 16 bits, the connection index in the
// next 8 and the session index in the lowest 8. For example 0x00010102 is counter 1, connection 1,
// session 2. The counter belongs to the slot: reopening slot 0 of c0 gives 2, while the untouched
// slots of c1 still start at 1.
TEST_F(PktApiTest, SessionIdentities) {
  parms_.ulMaxConnection = 2;
  parms_.ulMaxSession = 3;
  Init();
  tPOCTVC1_PKT_API_CNCT c0 = OpenCnct(1);
  tPOCTVC1_PKT_API_CNCT c1 = OpenCnct(2);
  tPOCTVC1_PKT_API_SESS s = OpenSess(c0);
  EXPECT_EQ(SessId(s), 0x00010000u);
  // A non-zero value makes the reset visible. Left at 0, the check after reopening would pass even
  // if nothing were cleared.
  s->ulTransactionId = 7;  // as if commands had been sent
  ASSERT_EQ(CloseSess(s), 0u);
  EXPECT_EQ(CloseSess(s), cOCTVC1_PKT_API_RC_BAD_PARAM);  // already closed
  tPOCTVC1_PKT_API_SESS again = OpenSess(c0);
  EXPECT_EQ(again, s);  // same slot, new identity, transactions from 0
  EXPECT_EQ(SessId(again), 0x00020000u);
  EXPECT_EQ(again->ulTransactionId, 0u);
  EXPECT_EQ(again->fResynch, 1u);
  // Together with the session on c0 this makes four open sessions under a limit of 3, so
  // ulMaxSession counts per connection and not per instance.
  for (tOCT_UINT32 expected : {0x00010100u, 0x00010101u, 0x00010102u})
    EXPECT_EQ(SessId(OpenSess(c1)), expected);
}

// Two counter values are passed over: 0, and 0x5200, which forms the handle 0x52000000 that the
// discovery broadcast carries. So 0x51FF is followed by 0x5201, and 0xFFFF wraps past 0 to 1.
TEST_F(PktApiTest, SessionInstanceCounterSkipsZeroAndDiscovery) {
  struct Case {
    uint16_t start;
    tOCT_UINT32 first, second;
  } cases[] = {
      {0x0000, 0x00010000u, 0x00020000u},
      {0x51FF, 0x51FF0000u, 0x52010000u},
      {0x5200, 0x52010000u, 0x52020000u},
      {0xFFFF, 0xFFFF0000u, 0x00010000u},  // wraps past 0
  };
  for (const Case& c : cases) {
    parms_.usSessionInstanceStart = c.start;
    Init();
    tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
    tPOCTVC1_PKT_API_SESS s = OpenSess(cnct);
    EXPECT_EQ(SessId(s), c.first) << std::hex << c.start;
    ASSERT_EQ(CloseSess(s), 0u);
    EXPECT_EQ(SessId(OpenSess(cnct)), c.second) << std::hex << c.start;
    // The connection and the reopened session are still open, so the termination is forced. It
    // must succeed before the next round calls Init with another start value.
    tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
    ASSERT_EQ(OctVc1PktApiInstTerm(inst_, &force), 0u);
  }
}

TEST_F(PktApiTest, ClosingAConnectionWithSessions) {
  Init();
  tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
  tPOCTVC1_PKT_API_SESS s = OpenSess(cnct);
  // A refused close must be all or nothing, so the handle and both counts are checked before the
  // forced attempt.
  EXPECT_EQ(CloseCnct(cnct, false), cOCTVC1_PKT_API_RC_CNCT_SESS_DEP);
  EXPECT_NE(SessId(s), kSessFree);  // nothing changed
  tOCTVC1_PKT_API_INST_STATS_PARMS stats{};
  OctVc1PktApiInstStats(inst_, &stats);
  EXPECT_EQ(stats.ulOpenConnectionCnt, 1u);
  EXPECT_EQ(stats.ulOpenSessionCnt, 1u);

  EXPECT_EQ(CloseCnct(cnct, true), 0u);
  // The session pointer can still be read after its connection closed, because it names a slot of
  // the instance that is marked free.
  EXPECT_EQ(SessId(s), kSessFree);
  OctVc1PktApiInstStats(inst_, &stats);
  EXPECT_EQ(stats.ulOpenConnectionCnt, 0u);
  EXPECT_EQ(stats.ulOpenSessionCnt, 0u);
  EXPECT_EQ(OpenCnct(1), cnct);
}

TEST_F(PktApiTest, BridgedConnections) {
  parms_.ulMaxConnection = 2;
  Init();
  tPOCTVC1_PKT_API_CNCT bridge = OpenCnct(1);
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
  const uint8_t final_mac[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x09};
  std::memcpy(p.abyRemoteMac, final_mac, 6);
  ASSERT_EQ(OctVc1PktApiCnctBridgedOpen(bridge, &p), 0u);
  tPOCTVC1_PKT_API_CNCT bridged = p.pConnection;
  // Force covers dependent sessions only. A bridge that still carries a bridged connection stays
  // open even then.
  EXPECT_EQ(CloseCnct(bridge, true), cOCTVC1_PKT_API_RC_CNCT_BRIDGE_DEP);

  // Frames go to the bridge and name the final destination.
  const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  tOCTVC1_PKT_API_DATA_SEND_PARMS send{6, sizeof data, data};
  ASSERT_EQ(OctVc1PktApiCnctDataSend(bridged, &send), 0u);
  std::vector<uint8_t> f = wire_.Next();
  // The 38 bytes are 14 of Ethernet header, 20 that bridging inserts, and the 4-byte format and
  // length word, which moves from offset 14 to 34.
  ASSERT_EQ(f.size(), 38u + sizeof data);
  EXPECT_EQ(f[5], 0x01);  // the bridge's MAC
  // The final MAC is split over two words: its first two bytes sit in the low half of this one,
  // below the top bit, giving 0x80000020, and the other four follow at offset 22.
  EXPECT_EQ(LoadBe32(&f[18]), 0x80000000u | (final_mac[0] << 8) | final_mac[1]);
  EXPECT_EQ(0, std::memcmp(&f[22], final_mac + 2, 4));
  EXPECT_EQ(LoadBe32(&f[34]), (6u << 24) | (4 + sizeof data));

  // The order matters: once the bridged connection is gone, the bridge closes without force.
  EXPECT_EQ(CloseCnct(bridged, false), 0u);
  EXPECT_EQ(CloseCnct(bridge, false), 0u);
}

TEST_F(PktApiTest, DataSend) {
  Init();
  tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
  // One byte more than the largest accepted length, so the case that is one byte too long still
  // points at real data.
  std::vector<uint8_t> data(1485, 0x5A);
  tOCTVC1_PKT_API_DATA_SEND_PARMS send{6, 100, data.data()};
  ASSERT_EQ(OctVc1PktApiCnctDataSend(cnct, &send), 0u);
  std::vector<uint8_t> f = wire_.Next();
  ASSERT_EQ(f.size(), 118u);
  EXPECT_EQ(f[5], 0x01);
  EXPECT_EQ(0, std::memcmp(&f[6], fake::kLocalMac, 6));
  // The length field counts its own 4-byte word as well as the data: 100 + 4 = 104, below the
  // format in the top 8 bits. The whole frame is 14 + 104 = 118 bytes.
  EXPECT_EQ(LoadBe32(&f[14]), (6u << 24) | 104);

  send.ulLength = 1484;  // fills the packet buffer exactly
  EXPECT_EQ(OctVc1PktApiCnctDataSend(cnct, &send), 0u);
  EXPECT_EQ(wire_.Next().size(), 1502u);

  // Each entry breaks one rule. Format 0x106 matters because shifting it into the top 8 bits would
  // leave 6, so unchecked it would go out as a valid format. The 100000 case needs the length
  // refused before any data is read, as the buffer is far smaller.
  struct Case {
    const char* what;
    tOCTVC1_PKT_API_DATA_SEND_PARMS parms;
  } refused[] = {
      {"one byte too long", {6, 1485, data.data()}},
      {"far too long", {6, 100000, data.data()}},
      {"format 0", {0, 10, data.data()}},
      {"format beyond 8 bits", {0x106, 10, data.data()}},
      {"length 0", {6, 0, data.data()}},
      {"no data", {6, 10, nullptr}},
  };
  for (Case& c : refused)
    EXPECT_EQ(OctVc1PktApiCnctDataSend(cnct, &c.parms), cOCTVC1_PKT_API_RC_BAD_PARAM) << c.what;
  EXPECT_TRUE(wire_.Next(50).empty());  // nothing of those went out

  tOCTVC1_PKT_API_CNCT_STATS_PARMS stats{};
  ASSERT_EQ(OctVc1PktApiCnctStats(cnct, &stats), 0u);
  // Only the two accepted sends count; the refused ones leave the statistics alone.
  EXPECT_EQ(stats.ulTotalPktSentCnt, 2u);

  // A transport that cannot take the frame whole.
  close(wire_.module_fd);
  // The closed descriptor number may be handed out again by the system, so it must not be used any
  // further.
  wire_.module_fd = -1;
  send.ulLength = 100;
  EXPECT_EQ(OctVc1PktApiCnctDataSend(cnct, &send), cOCTVC1_PKT_API_RC_TRANSPORT_ERROR);
}

TEST_F(PktApiTest, ConnectionInfoAndModify) {
  Init();
  int remote_ctx = 0, user_ctx = 0;
  tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
  p.abyRemoteMac[5] = 1;
  p.pTransportRemoteContext = &remote_ctx;
  p.pUserConnectionContext = &user_ctx;
  ASSERT_EQ(OctVc1PktApiCnctOpen(inst_, &p), 0u);
  tOCTVC1_PKT_API_CNCT_INFO_PARMS info{};
  ASSERT_EQ(OctVc1PktApiCnctInfo(p.pConnection, &info), 0u);
  EXPECT_EQ(info.abyRemoteMac[5], 1);
  EXPECT_EQ(info.pTransportRemoteContext, &remote_ctx);
  EXPECT_EQ(info.pUserConnectionContext, &user_ctx);

  // Starting from the info result keeps both context pointers, so the MAC is the only thing that
  // changes.
  tOCTVC1_PKT_API_CNCT_MODIFY_PARMS modify = info;
  modify.abyRemoteMac[5] = 2;
  ASSERT_EQ(OctVc1PktApiCnctModify(p.pConnection, &modify), 0u);
  const uint8_t one = 1;
  tOCTVC1_PKT_API_DATA_SEND_PARMS send{6, 1, &one};
  ASSERT_EQ(OctVc1PktApiCnctDataSend(p.pConnection, &send), 0u);
  EXPECT_EQ(wire_.Next()[5], 2);  // the new destination
  // A null MAC marks a free slot, so an open connection may not be changed to it.
  std::memset(modify.abyRemoteMac, 0, 6);
  EXPECT_EQ(OctVc1PktApiCnctModify(p.pConnection, &modify), cOCTVC1_PKT_API_RC_BAD_PARAM);
}

// The receiver's lookup: free slots (null MAC) never match a frame.
TEST_F(PktApiTest, FreeSlotsNeverMatchAFrame) {
  parms_.ulMaxConnection = 2;
  Init();
  tPOCTVC1_PKT_API_CNCT cnct = OpenCnct(1);
  const uint8_t null_mac[6] = {};
  const uint8_t module[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x01};
  const uint8_t other[6] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x02};
  // One of the two slots is still free and holds the null MAC, so a lookup that compared addresses
  // alone would return it here.
  EXPECT_EQ(PktApiCnctFind(inst_, null_mac), nullptr);
  EXPECT_EQ(PktApiCnctFind(inst_, module), cnct);
  EXPECT_EQ(PktApiCnctFind(inst_, other), nullptr);
}

}  // namespace
