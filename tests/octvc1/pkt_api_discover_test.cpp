// Discovery over the fake transport, the test playing the devices that
// answer the broadcast.
#include <cstring>
#include <future>
#include <memory>

#include "testsupport/module_frames.h"
#include "octvc1/octvc1_main.h"
#include "pkt_api_fixture.h"

namespace {

using namespace octvc1;
using namespace modulesim;

using MacBytes = std::array<uint8_t, 6>;

// The last two bytes are device and port, so each port has its own address: device 1, port 1 ends
// in 01:01.
MacBytes DeviceMac(uint8_t device, uint8_t port) { return {0x00, 0x20, 0x30, 0x40, device, port}; }

constexpr uint32_t kInfoRspLen = sizeof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP);

// A device's answer to the broadcast `cmd`, sent from `from`, naming its two
// ports and user info bytes 0, 1, 2...
Bytes InfoAnswer(const Bytes& cmd, const MacBytes& from, uint8_t device, uint32_t rc = 0,
                 uint32_t length = kInfoRspLen) {
  // Response builds the frame from the command, then the source address is replaced with `from`,
  // which is how discovery sees which port answered. The body is filled for a full-length answer
  // only, as a shorter frame has no room for it. An error code does not prevent the filling, so a
  // failed answer can still carry plausible ports that discovery has to ignore.
  Bytes f = Response(cmd, rc, length);
  std::memcpy(&f[6], from.data(), 6);
  if (length == kInfoRspLen) {
    for (uint8_t p = 0; p < 2; ++p) {
      MacBytes mac = DeviceMac(device, p);
      // Each address entry takes 8 bytes with the MAC in the last 6, so port 1 is written at bytes
      // 10 to 15 of the array.
      std::memcpy(&f[kMsg + offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aMacAddress) + 8 * p + 2], mac.data(),
                  6);
    }
    StoreBe32(&f[kMsg + offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, ulSerialNumber)], 1000 + device);
    uint8_t* user = &f[kMsg + offsetof(tOCTVC1_MAIN_MSG_OCT1010_INFO_RSP, aulUserInfo)];
    // The values repeat after 255, as the cast keeps the low 8 bits.
    for (int i = 0; i < 512; ++i) user[i] = static_cast<uint8_t>(i);
  }
  return f;
}

bool Reachable(const tOCTVC1_PKT_API_DEV_INFO& dev, uint32_t port) {
  return dev.aPortInfo[port].fReachable != 0;
}

MacBytes PortMac(const tOCTVC1_PKT_API_DEV_INFO& dev, uint32_t port) {
  MacBytes m;
  std::memcpy(m.data(), dev.aPortInfo[port].Type.Eth.abyMacAddr, 6);
  return m;
}

class PktApiDiscoverTest : public PktApiTest {
 protected:
  void SetUp() override {
    PktApiTest::SetUp();
    Init();
    found_ = std::make_unique<tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS>();
  }
  // Starts a discovery with a window of `window_ms`; the broadcast it sent.
  Bytes Start(uint32_t window_ms) {
    // The window has to be set before the thread starts, since the call reads it there. Discovery
    // blocks until its window ends, so it runs on a thread of its own while the test plays the
    // devices. A non-empty frame returned from here shows that the discovery is under way.
    found_->ulTimeoutMs = window_ms;
    result_ =
        std::async(std::launch::async, [this] { return OctVc1PktApiInstDiscoverDev(inst_, found_.get()); });
    return wire_.Next();
  }
  // Every packet of the discovery queue is free again.
  void ExpectQueueFree() {
    // Call this only after result_.get(), as a running discovery holds the session and may hold
    // packets.
    tPKTAPI_PKT_Q_INF* q = &inst_->paPktQ[kQueueDiscover];
    EXPECT_EQ(PktApiPktQueueCountGet(kListFree, q), kDiscoverPktCnt);
    EXPECT_EQ(inst_->DiscoverSess.hSession.load(), kSessFree);
  }
  // Written by the discovery thread until result_.get() returns, so a test may read the results
  // only after that.
  std::unique_ptr<tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS> found_;
  // Declared after found_ and therefore destroyed first. The destructor of a std::async future
  // waits for its thread, so the thread cannot outlive the buffer it writes to.
  std::future<tOCT_UINT32> result_;
};

TEST_F(PktApiDiscoverTest, BroadcastCarriesTheInformationCommand) {
  Bytes cmd = Start(50);
  // The command is a bare 24-byte message header without a body, and the length field in its first
  // word says the same.
  ASSERT_EQ(cmd.size(), kMsg + 24);
  EXPECT_TRUE(std::all_of(cmd.begin(), cmd.begin() + 6, [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(LoadBe32(&cmd[kMsg]), 24u);
  EXPECT_EQ(LoadBe32(&cmd[kMsg + 8]) & cOCTVC1_MSG_ID_MASK, cOCTVC1_MAIN_MSG_OCT1010_INFO_CID);
  // The upper half, 0x5200, is the counter value that ordinary sessions skip, so no session of a
  // connection can share this handle.
  EXPECT_EQ(LoadBe32(&cmd[kMsg + 12]), 0x52000000u);
  // Read in host byte order, unlike the fields before it. The word holds the index of the
  // discovery queue.
  EXPECT_EQ(LoadNative32(&cmd[kMsg + 20]), uint32_t{kQueueDiscover});
  // No device: the window passes and nothing is recorded.
  EXPECT_EQ(result_.get(), cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(found_->ulDeviceCnt, 0u);
  ExpectQueueFree();
}

// Entries stand in the order of first answers. The third frame comes from port 1 of a device
// already listed, so it marks that port reachable instead of adding a third entry.
TEST_F(PktApiDiscoverTest, TwoDevicesOneAnsweringFromBothPorts) {
  Bytes cmd = Start(300);
  ASSERT_FALSE(cmd.empty());
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(1, 0), 1)));
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(2, 1), 2)));
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(1, 1), 1)));
  ASSERT_EQ(result_.get(), 0u);
  ASSERT_EQ(found_->ulDeviceCnt, 2u);
  const tOCTVC1_PKT_API_DEV_INFO& first = found_->aDeviceInfo[0];
  const tOCTVC1_PKT_API_DEV_INFO& second = found_->aDeviceInfo[1];
  EXPECT_EQ(first.ulPortCnt, 2u);
  EXPECT_TRUE(Reachable(first, 0));
  EXPECT_TRUE(Reachable(first, 1));
  EXPECT_EQ(PortMac(first, 1), DeviceMac(1, 1));
  EXPECT_EQ(first.aPortInfo[1].Type.Eth.ulPortId, 1u);
  EXPECT_EQ(first.aPortInfo[1].ulPortType, cOCTVC1_PKT_API_DEV_PORT_TYPE_ETH);
  // The answer carries 512 bytes of user info, but only the first 128 are kept.
  EXPECT_EQ(first.ulUserInfoLength, 128u);
  // Also catches a byte swap by 32-bit words, which would put 124 in this place.
  EXPECT_EQ(first.abyUserInfo[127], 127);  // user info as received
  // Device 2 answered from port 1 alone. Port 0 is known from the body of the answer, so its MAC
  // is filled in, but it is not marked reachable.
  EXPECT_FALSE(Reachable(second, 0));
  EXPECT_TRUE(Reachable(second, 1));
  EXPECT_EQ(PortMac(second, 0), DeviceMac(2, 0));
  ExpectQueueFree();
}

// Answers that are not a full successful response name only the port they
// came from.
TEST_F(PktApiDiscoverTest, BadAnswersGiveOneReachablePort) {
  Bytes cmd = Start(300);
  ASSERT_FALSE(cmd.empty());
  // This frame has a complete body naming two ports, yet the error code means that body must not
  // be used.
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(1, 1), 1, 0x00110002)));          // module error
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(2, 0), 2, 0, kInfoRspLen - 4)));  // short
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(3, 0), 3, 0, 24)));               // a bare header
  ASSERT_EQ(result_.get(), 0u);
  ASSERT_EQ(found_->ulDeviceCnt, 3u);
  for (uint8_t d = 0; d < 3; ++d) {
    const tOCTVC1_PKT_API_DEV_INFO& dev = found_->aDeviceInfo[d];
    EXPECT_EQ(dev.ulPortCnt, 1u) << int{d};
    EXPECT_TRUE(Reachable(dev, 0));
    // A lone port is entered as number 0 whichever port answered. Device 1 replied from its port 1
    // and still appears here as 0.
    EXPECT_EQ(dev.aPortInfo[0].Type.Eth.ulPortId, 0u);
    EXPECT_EQ(dev.ulUserInfoLength, 0u);
  }
  // The address comes from the source field of the frame, the one thing a bad answer still
  // provides.
  EXPECT_EQ(PortMac(found_->aDeviceInfo[0], 0), DeviceMac(1, 1));
}

TEST_F(PktApiDiscoverTest, SixteenDevicesEndTheWindowAndLaterAnswersAreDropped) {
  Bytes cmd = Start(60000);  // only a full table ends this discovery in time
  ASSERT_FALSE(cmd.empty());
  // Two answers more than the table holds: devices 1 to 16 fill entries 0 to 15, and 17 and 18
  // must neither replace an entry nor keep a packet.
  for (uint8_t d = 1; d <= 18; ++d) ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(d, 0), d)));
  ASSERT_EQ(result_.get(), 0u);
  EXPECT_EQ(found_->ulDeviceCnt, 16u);
  EXPECT_EQ(PortMac(found_->aDeviceInfo[15], 0), DeviceMac(16, 0));
  ExpectQueueFree();
}

TEST_F(PktApiDiscoverTest, SecondDiscoveryWhileOneRuns) {
  Bytes cmd = Start(300);
  ASSERT_FALSE(cmd.empty());  // the first one runs now
  auto second = std::make_unique<tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS>();
  second->ulTimeoutMs = 0;
  // The refusal comes at once and touches neither the wire nor the running discovery, which still
  // records its device below.
  EXPECT_EQ(OctVc1PktApiInstDiscoverDev(inst_, second.get()), cOCTVC1_PKT_API_RC_INST_DISCOVER_INPROGRESS);
  EXPECT_EQ(second->ulDeviceCnt, 0u);
  EXPECT_TRUE(wire_.Next(50).empty());  // it sent nothing
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(1, 0), 1)));
  EXPECT_EQ(result_.get(), 0u);
  EXPECT_EQ(found_->ulDeviceCnt, 1u);
  // Once finished, the next one may run, with a fresh broadcast.
  Bytes again = Start(0);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(result_.get(), cOCTVC1_PKT_API_RC_TIMEOUT);
}

TEST_F(PktApiDiscoverTest, AnswerAfterTheWindowIsNotRecorded) {
  Bytes cmd = Start(0);
  ASSERT_FALSE(cmd.empty());
  // Waiting for the result first makes sure the window has closed before the answer is sent.
  EXPECT_EQ(result_.get(), cOCTVC1_PKT_API_RC_TIMEOUT);
  ASSERT_TRUE(wire_.Send(InfoAnswer(cmd, DeviceMac(1, 0), 1)));
  // Whoever receives next drops it: no discovery runs any more.
  Bytes buf(64);
  tOCTVC1_PKT_API_INST_RECV_PARMS r{};
  r.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_RSP;
  r.ulTimeoutMs = 100;
  r.pPayload = buf.data();
  r.ulMaxPayloadLength = static_cast<tOCT_UINT32>(buf.size());
  // This call picks the late answer off the wire, but nothing is delivered to the caller, so it
  // ends in a timeout. The invalid packet count of 1 shows that the frame was received and
  // dropped, not left unread.
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  tOCTVC1_PKT_API_INST_STATS_PARMS s{};
  OctVc1PktApiInstStats(inst_, &s);
  EXPECT_EQ(s.ulTotalPktInvalidCnt, 1u);
  ExpectQueueFree();
}

TEST_F(PktApiDiscoverTest, RefusesAWindowWithoutLimit) {
  // The call is made directly instead of through Start, as a refused discovery sends no broadcast
  // to wait for.
  found_->ulTimeoutMs = 0xFFFFFFFFu;
  EXPECT_EQ(OctVc1PktApiInstDiscoverDev(inst_, found_.get()), cOCTVC1_PKT_API_RC_BAD_PARAM);
  EXPECT_EQ(OctVc1PktApiInstDiscoverDev(inst_, nullptr), cOCTVC1_PKT_API_RC_BAD_PARAM);
}

}  // namespace
