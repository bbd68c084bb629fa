// The packet API against emulated modules over a test network: a module link
// opened with the library's own open, commands and their responses, a reject
// that the packet API re-sends, a lost answer that times out, an event
// received from the module, and the discovery of modules with a cable out.
#include <memory>
#include <vector>

#include "testsupport/host_frames.h"
#include "octvc1/octvc1_pkt_api.h"
#include "testsupport/simnet.h"

namespace simtest {
namespace {

using octvc1::DefaultImage;

// Each test builds its own two-module network and links to port 0 of module 1. Module 0 stays
// unaddressed, so a test can show that a command reached the linked module and not its neighbour.
class PacketApiLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    zlqtest::SimNet::Options options;
    options.modules = 2;
    std::string why;
    sim_ = zlqtest::SimNet::create(options, &why);
    ASSERT_TRUE(sim_) << why;
    link_ = zlqtest::PktApiLink::open(*sim_, 1, 0, &why);
    ASSERT_TRUE(link_) << why;
  }
  void TearDown() override {
    // The link is closed while the network under it still exists. The members are declared in the
    // order that gives the same sequence on destruction.
    link_.reset();
    sim_.reset();
  }

  template <class Cmd, class Rsp>
  tOCT_UINT32 Execute(const Cmd& cmd, Rsp* rsp, tOCT_UINT32 timeout_ms = 0) {
    // The defaulted timeout is handed on as 0; tests about lost or redirected answers give their
    // own, in milliseconds.
    return link_->execute(cmd, rsp, timeout_ms);
  }

  tOCTVC1_PKT_API_SESS_STATS_PARMS SessionStats() {
    tOCTVC1_PKT_API_SESS_STATS_PARMS stats{};
    // EXPECT and not ASSERT, because a fatal check cannot stand in a function that returns a
    // value.
    EXPECT_EQ(OctVc1PktApiSessStats(link_->sess(), &stats), 0u);
    return stats;
  }

  std::unique_ptr<zlqtest::SimNet> sim_;
  std::unique_ptr<zlqtest::PktApiLink> link_;
};

TEST_F(PacketApiLink, ACommandGetsItsResponse) {
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP version{};
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), &version), 0u);
  EXPECT_STREQ(version.szFirmwareVersion, "01.04.08-B7-PR");

  auto term = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  // The vocoder used for sending must also be allowed: type 3, for example, sets bit 3, 0x8. Word
  // 0 covers types 0 to 31, and the or keeps what the default image already allows.
  term.aulAllowedVocoders[0] |= 1u << term.ulTxVocoderType;
  tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP opened{};
  ASSERT_EQ(Execute(term, &opened), 0u);
  EXPECT_NE(sim_->control("count 1").find("terms 1\n"), std::string::npos);
  EXPECT_NE(sim_->control("count 0").find("terms 0\n"), std::string::npos);

  auto close = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
  close.hTerm = opened.hTerm;
  tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_RSP closed{};
  EXPECT_EQ(Execute(close, &closed), 0u);
  // The handle died with the first close. The module's own return code comes back through Execute,
  // just as the packet API's codes do.
  EXPECT_EQ(Execute(close, &closed), cOCTVC1_GENERIC_RC_HANDLE_INVALID);
}

TEST_F(PacketApiLink, AnInjectedRejectIsResentByThePacketApi) {
  ASSERT_EQ(sim_->control("fault 1 MAIN_MSG_REGISTER_READ reject times 1"), "ok\n");
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP regs{};
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP version{};
  // Takes the session's first transaction, so the read that follows goes out as tid 1.
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), &version), 0u);
  // The caller sees plain success. The reject shows only in the module's log, where tid 1 is
  // refused and the re-send arrives as tid 2 with r=1, and in the session's reject counter.
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs), 0u);
  EXPECT_NE(regs.ulTdmTimestampReg, 0u);

  std::string log = sim_->control("log 2");
  EXPECT_NE(log.find("tid=1 r=0 rejected"), std::string::npos) << log;
  EXPECT_NE(log.find("tid=2 r=1 answered"), std::string::npos) << log;
  EXPECT_EQ(SessionStats().ulPktRejectCnt, 1u);
}

// The link moved to the module's other port: its answers come from the new
// MAC and must get through the instance's socket filter.
TEST_F(PacketApiLink, AConnectionMovedToTheOtherPortIsAnsweredFromThere) {
  tOCTVC1_PKT_API_CNCT_MODIFY_PARMS modify{};
  zlqtest::Mac port1 = sim_->module_mac(1, 1);
  std::copy(port1.begin(), port1.end(), modify.abyRemoteMac);
  // The session stays open across the change; it is the connection under it that gets the new
  // remote MAC.
  ASSERT_EQ(OctVc1PktApiCnctModify(link_->cnct(), &modify), 0u);
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP version{};
  EXPECT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), &version, 1000), 0u);
  tOCTVC1_PKT_API_INST_STATS_PARMS stats{};
  ASSERT_EQ(OctVc1PktApiInstStats(link_->inst(), &stats), 0u);
  // An answer from the new MAC that was received but not matched to the connection could be
  // counted here even if a later one got through.
  EXPECT_EQ(stats.ulTotalPktInvalidCnt, 0u);
}

TEST_F(PacketApiLink, ALostAnswerTimesOutAndTheSessionGoesOn) {
  ASSERT_EQ(sim_->control("fault 1 MAIN_MSG_REGISTER_READ drop times 1"), "ok\n");
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP regs{};
  // The module drops this answer for good, so the full 200 ms pass. The fault is then used up, and
  // the same session must serve the next read.
  EXPECT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs, 200),
            cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs, 2000), 0u);
}

TEST_F(PacketApiLink, AnInjectedEventIsReceived) {
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP regs{};
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs),
            0u);  // the module learns its host
  ASSERT_EQ(sim_->control("event 1 cpu 77"), "ok\n");

  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt{};
  tOCTVC1_PKT_API_INST_RECV_PARMS recv{};
  // With the mask set to events, the receive call waits for an event and not for other kinds of
  // packet.
  recv.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_EVENT;
  recv.ulTimeoutMs = 2000;
  recv.pPayload = &evt;
  recv.ulMaxPayloadLength = sizeof evt;
  ASSERT_EQ(OctVc1PktApiInstRecv(link_->inst(), &recv), 0u);
  EXPECT_EQ(recv.RcvPktType, cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT);
  EXPECT_EQ(recv.Info.Evt.ulEvtId, cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID);
  EXPECT_EQ(recv.ulRcvPayloadLength, sizeof evt);
  // Receiving is done on the instance, which may carry several connections, so the sender is told
  // by this pointer.
  EXPECT_EQ(recv.pConnection, link_->cnct());
  // The payload arrives in network byte order and must be converted before a field is read: on a
  // little-endian host 77 (0x4D) would otherwise read as 0x4D000000.
  OctVc1EvtNetToHost(&evt, sizeof evt);
  EXPECT_EQ(evt.ulProcessCpuUsagePercent, 77u);
}

TEST(PacketApiDiscovery, APortWithItsCableOutIsFoundButNotReachable) {
  zlqtest::SimNet::Options options;
  options.modules = 3;
  ZLQ_REQUIRE_SIMNET(sim, options);
  ASSERT_EQ(sim->control("set 1 cable 0 down"), "ok\n");
  // Sockets belong to the namespace they are created in, so the guard has to be in place before
  // the instance is made.
  zlqtest::NetnsGuard in_host(sim->host_ns());
  tOCTVOCSAMPLES_PKT_API_INFO info{};
  ASSERT_EQ(InitializePktApiInst(&info, sim->host_mac().data()), 0u);
  auto found = std::make_unique<tOCTVC1_PKT_API_INST_DISCOVER_DEV_PARMS>();
  found->ulTimeoutMs = 500;
  EXPECT_EQ(OctVc1PktApiInstDiscoverDev(info.pPktApiInst, found.get()), 0u);
  // Closed ahead of the ASSERTs below, which may leave the test early; the results live on in
  // found.
  EXPECT_EQ(OctVocSamplesClosePktApiSession(&info), 0u);

  ASSERT_EQ(found->ulDeviceCnt, 3u);
  std::vector<Mac> unreachable;
  for (tOCT_UINT32 d = 0; d < found->ulDeviceCnt; ++d) {
    ASSERT_EQ(found->aDeviceInfo[d].ulPortCnt, 2u);  // the answer from port 1 still names both
    for (const tOCTVC1_PKT_API_DEV_PORT_INFO& port : found->aDeviceInfo[d].aPortInfo) {
      if (port.fReachable) continue;
      Mac mac;
      std::memcpy(mac.data(), port.Type.Eth.abyMacAddr, 6);
      unreachable.push_back(mac);
    }
  }
  // Three modules with two ports each give six entries. Comparing the whole list also proves that
  // the other five are reachable.
  EXPECT_EQ(unreachable, std::vector<Mac>{sim->module_mac(1, 0)});
}

}  // namespace
}  // namespace simtest
