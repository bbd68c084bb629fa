// The packet API itself against emulated modules over a test network: a
// module link as the library opens it (instance, connection, session),
// commands and their responses, a reject that the packet API re-sends, a
// lost answer that times out, and an event received from the module.
#include <unistd.h>

#include <memory>
#include <vector>

#include "host_frames.h"
#include "octvc1/octvc1_pkt_api.h"
#include "testsupport/simnet.h"

namespace simtest {
namespace {

using octvc1::DefaultImage;

// Fixture with one session to module 1 of two. Module 0 gets no commands over the link, so its
// counts can show that a command went to the right module.
class PacketApiLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    zlqtest::SimNet::Options options;
    options.modules = 2;
    std::string why;
    sim_ = zlqtest::SimNet::create(options, &why);
    ASSERT_TRUE(sim_) << why;
    OpenLink();
  }

  void TearDown() override {
    // Closing runs in the reverse order of opening. Each handle is stored only after its open
    // succeeded, so a set-up that stopped halfway closes just what it had opened.
    if (sess_) {
      EXPECT_EQ(OctVc1PktApiSessClose(sess_, &sess_close_), 0u);
    }
    if (cnct_) {
      EXPECT_EQ(OctVc1PktApiCnctClose(cnct_, &cnct_close_), 0u);
    }
    if (inst_) {
      EXPECT_EQ(OctVc1PktApiInstTerm(inst_, &inst_term_), 0u);
    }
  }

  // Instance, connection and session, with the library's instance parameters.
  void OpenLink() {
    // Held until the function returns, so the instance, the connection and the session are all
    // opened from the host namespace.
    zlqtest::NetnsGuard in_host(sim_->host_ns());
    ASSERT_TRUE(in_host.ok());
    tOCTVC1_PKT_API_INST_INIT_PARMS parms{};
    parms.ulMaxConnection = 1;
    parms.ulMaxSession = 1;
    parms.ulMaxSyncCmd = 8;
    parms.ulMaxPendingRsp = parms.ulMaxPendingEvt = parms.ulMaxPendingData = 8;
    parms.ulCmdTimeoutMs = 5000;
    std::memcpy(parms.abyLocalMac, sim_->host_mac().data(), 6);
    parms.ulCmdFlagsProcessingEnableFlag = 1;
    parms.ulLongCmdTimeoutMs = 300000;
    parms.ulNoResponseCmdTimeoutMs = 500;
    tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
    ASSERT_EQ(OctVc1PktApiInstGetSize(&size), 0u);
    block_.resize(size.ulRequiredSize / sizeof(std::max_align_t) + 1);
    auto* inst = reinterpret_cast<tPOCTVC1_PKT_API_INST>(block_.data());
    ASSERT_EQ(OctVc1PktApiInstInit(inst, &parms), 0u);
    // Stored only now: had initialisation failed, inst_ would still be null and TearDown would not
    // terminate a block that holds no instance.
    inst_ = inst;

    tOCTVC1_PKT_API_CNCT_OPEN_PARMS cnct{};
    // The link goes to module 1, so faults and events meant for this session have to name module 1
    // too.
    std::memcpy(cnct.abyRemoteMac, sim_->module_mac(1).data(), 6);
    ASSERT_EQ(OctVc1PktApiCnctOpen(inst_, &cnct), 0u);
    cnct_ = cnct.pConnection;
    tOCTVC1_PKT_API_SESS_OPEN_PARMS sess{};
    ASSERT_EQ(OctVc1PktApiSessOpen(cnct_, &sess), 0u);
    sess_ = sess.pSession;
  }

  // Executes a command (host order in, host order out); the packet API's result.
  template <class Cmd, class Rsp = typename octvc1::MsgTraits<Cmd>::Response>
  tOCT_UINT32 Execute(Cmd cmd, Rsp* rsp, tOCT_UINT32 timeout_ms = 0) {
    // The conversion works in place on the by-value copy, so the caller's command stays in host
    // order and can be executed again, as the terminal close is.
    octvc1::HostToNet(cmd);
    tOCTVC1_PKT_API_CMD_EXECUTE_PARMS p{};
    p.ulCmdTimeoutMs = timeout_ms;
    p.pCmd = &cmd;
    p.pRsp = rsp;
    p.ulMaxRspLength = sizeof *rsp;
    tOCT_UINT32 rc = OctVc1PktApiSessCmdExecute(sess_, &p);
    // The response is converted whatever the result was, so callers look at the returned code
    // before they rely on its fields.
    octvc1::NetToHost(*rsp);
    return rc;
  }

  tOCTVC1_PKT_API_SESS_STATS_PARMS SessionStats() {
    tOCTVC1_PKT_API_SESS_STATS_PARMS stats{};
    EXPECT_EQ(OctVc1PktApiSessStats(sess_, &stats), 0u);
    return stats;
  }

  std::unique_ptr<zlqtest::SimNet> sim_;
  std::vector<std::max_align_t> block_;
  tPOCTVC1_PKT_API_INST inst_ = nullptr;
  tPOCTVC1_PKT_API_CNCT cnct_ = nullptr;
  tPOCTVC1_PKT_API_SESS sess_ = nullptr;
  tOCTVC1_PKT_API_SESS_CLOSE_PARMS sess_close_{};
  tOCTVC1_PKT_API_CNCT_CLOSE_PARMS cnct_close_{};
  tOCTVC1_PKT_API_INST_TERM_PARMS inst_term_{};
};

TEST_F(PacketApiLink, ACommandGetsItsResponse) {
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP version{};
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), &version), 0u);
  EXPECT_STREQ(version.szFirmwareVersion, "01.04.08-B7-PR");

  auto term = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  // Adds the transmit vocoder to the allowed ones by setting the bit with its number. Only the
  // first word is written, so this works for types 0 to 31.
  term.aulAllowedVocoders[0] |= 1u << term.ulTxVocoderType;
  tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP opened{};
  ASSERT_EQ(Execute(term, &opened), 0u);
  // One terminal on module 1 and none on module 0 show that the command reached the module the
  // connection names.
  EXPECT_NE(sim_->control("count 1").find("terms 1\n"), std::string::npos);
  EXPECT_NE(sim_->control("count 0").find("terms 0\n"), std::string::npos);

  auto close = DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>();
  close.hTerm = opened.hTerm;
  tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_RSP closed{};
  EXPECT_EQ(Execute(close, &closed), 0u);
  // The handle went away with the first close. The module's own return code comes out through
  // Execute in the same way as a packet API error would.
  EXPECT_EQ(Execute(close, &closed), cOCTVC1_GENERIC_RC_HANDLE_INVALID);
}

TEST_F(PacketApiLink, AnInjectedRejectIsResentByThePacketApi) {
  // The fault applies to register reads only, so the version command sent first passes untouched,
  // and the single reject falls on the second command.
  ASSERT_EQ(sim_->control("fault 1 MAIN_MSG_REGISTER_READ reject times 1"), "ok\n");
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP regs{};
  tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_RSP version{};
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_MODULE_GET_VERSION_CMD>(), &version), 0u);
  // Returns 0 although the first try is rejected: the packet API resends on its own, and the
  // caller sees only the final answer.
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs), 0u);
  EXPECT_NE(regs.ulTdmTimestampReg, 0u);

  std::string log = sim_->control("log 2");
  // The same register read shows up twice: rejected as transaction 1, then answered as transaction
  // 2 with r=1. The resend therefore uses a new transaction id.
  EXPECT_NE(log.find("tid=1 r=0 rejected"), std::string::npos) << log;
  EXPECT_NE(log.find("tid=2 r=1 answered"), std::string::npos) << log;
  EXPECT_EQ(SessionStats().ulPktRejectCnt, 1u);
}

TEST_F(PacketApiLink, ALostAnswerTimesOutAndTheSessionGoesOn) {
  ASSERT_EQ(sim_->control("fault 1 MAIN_MSG_REGISTER_READ drop times 1"), "ok\n");
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP regs{};
  // A 200 ms limit for this call replaces the instance's 5000 ms, which keeps the test short. The
  // fault is used up here, so the next command in the same session is answered.
  EXPECT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs, 200), cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs, 2000), 0u);
}

TEST_F(PacketApiLink, AnInjectedEventIsReceived) {
  tOCTVC1_MAIN_MSG_REGISTER_READ_RSP regs{};
  ASSERT_EQ(Execute(DefaultImage<tOCTVC1_MAIN_MSG_REGISTER_READ_CMD>(), &regs), 0u);  // the module learns its host
  ASSERT_EQ(sim_->control("event 1 cpu 77"), "ok\n");

  tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT evt{};
  tOCTVC1_PKT_API_INST_RECV_PARMS recv{};
  // Only events are asked for, and the buffer has room for exactly one event of this type.
  recv.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_EVENT;
  recv.ulTimeoutMs = 2000;
  recv.pPayload = &evt;
  recv.ulMaxPayloadLength = sizeof evt;
  ASSERT_EQ(OctVc1PktApiInstRecv(inst_, &recv), 0u);
  EXPECT_EQ(recv.RcvPktType, cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT);
  EXPECT_EQ(recv.Info.Evt.ulEvtId, cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID);
  EXPECT_EQ(recv.ulRcvPayloadLength, sizeof evt);
  // The receive is made on the instance, so the connection filled in here is what tells the source
  // of the event.
  EXPECT_EQ(recv.pConnection, cnct_);
  // The payload is still in network order at this point; the percentage would not compare equal to
  // 77 without the conversion.
  OctVc1EvtNetToHost(&evt, sizeof evt);
  EXPECT_EQ(evt.ulProcessCpuUsagePercent, 77u);
}

}  // namespace
}  // namespace simtest
