// The transcoding library's command road end to end: its commands go through
// the packet API's own execute over a test network to an emulated module, so
// round trips, short answers, events and the reset travel as real frames.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "cmd_execute.h"
#include "host_setup.h"
#include "module_maint.h"
#include "octvc1/octvc1_pkt_api.h"
#include "../libzlqtc/log_capture.h"
#include "testsupport/simnet.h"

namespace {

// Fixture that builds the library's context by hand: a test network with an emulated module, then
// a packet API instance, connection and session, whose handles go into ctx_. gtest runs TearDown
// before the members are destroyed, so the instance is terminated while block_ still holds its
// memory and sim_ its network.
class LibraryOnTheWire : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    std::string why;
    sim_ = zlqtest::SimNet::create(&why);
    ASSERT_TRUE(sim_) << why;

    tOCTVC1_PKT_API_INST_INIT_PARMS parms{};
    parms.ulMaxConnection = 1;
    parms.ulMaxSession = 1;
    parms.ulMaxSyncCmd = 8;
    parms.ulMaxPendingRsp = parms.ulMaxPendingEvt = parms.ulMaxPendingData = 8;
    parms.ulCmdTimeoutMs = 5000;
    parms.ulCmdFlagsProcessingEnableFlag = 1;
    parms.ulLongCmdTimeoutMs = 300000;
    parms.ulNoResponseCmdTimeoutMs = 500;
    std::copy(sim_->host_mac().begin(), sim_->host_mac().end(), parms.abyLocalMac);
    tOCTVC1_PKT_API_INST_GET_SIZE_PARMS size{&parms, 0};
    ASSERT_EQ(OctVc1PktApiInstGetSize(&size), 0u);
    // The instance lives in memory the caller provides. Using std::max_align_t elements gives it
    // suitable alignment, and the + 1 makes up for the remainder the division drops: with 16-byte
    // elements, 100 bytes give 6 + 1 = 7 elements, or 112 bytes. Do not resize block_ afterwards,
    // as inst_ points into it.
    block_.resize(size.ulRequiredSize / sizeof(std::max_align_t) + 1);
    inst_ = reinterpret_cast<tPOCTVC1_PKT_API_INST>(block_.data());
    {
      // The guard covers only the instance's initialisation, so that the sockets opened there
      // belong to the host namespace; the connection and session are opened after its scope has
      // ended.
      zlqtest::NetnsGuard in_host(sim_->host_ns());
      ASSERT_TRUE(in_host.ok());
      ASSERT_EQ(OctVc1PktApiInstInit(inst_, &parms), 0u);
    }
    tOCTVC1_PKT_API_CNCT_OPEN_PARMS cnct{};
    const zlqtest::Mac module = sim_->module_mac(0);
    std::copy(module.begin(), module.end(), cnct.abyRemoteMac);
    ASSERT_EQ(OctVc1PktApiCnctOpen(inst_, &cnct), 0u);
    tOCTVC1_PKT_API_SESS_OPEN_PARMS sess{};
    ASSERT_EQ(OctVc1PktApiSessOpen(cnct.pConnection, &sess), 0u);

    ctx_->PktApiInfo = {inst_, cnct.pConnection, sess.pSession};
    // This name is the prefix the tests look for in log lines, as in "[module-0] RoundTripMs = ".
    std::snprintf(ctx_->MacAddrStr, sizeof ctx_->MacAddrStr, "%s", "module-0");
    std::copy(sim_->host_mac().begin(), sim_->host_mac().end(), ctx_->abyProcessorCtrlMacAddr);
    std::copy(module.begin(), module.end(), ctx_->abyVocalloCtrlMacAddr);
  }

  void TearDown() override {
    if (inst_ != nullptr) {
      tOCTVC1_PKT_API_INST_TERM_PARMS term{1};
      EXPECT_EQ(OctVc1PktApiInstTerm(inst_, &term), 0u);
    }
  }

  zlqtest::LogCapture log_;
  std::unique_ptr<zlqtest::SimNet> sim_;
  std::vector<std::max_align_t> block_;
  tPOCTVC1_PKT_API_INST inst_ = nullptr;
  std::unique_ptr<tOCTVOCSAMPLES_APP_CTX> ctx_ = std::make_unique<tOCTVOCSAMPLES_APP_CTX>();
};

TEST_F(LibraryOnTheWire, CommandsAnswerAndAShortAnswerIsRefused) {
  ASSERT_EQ(zlqtc_get_sw_version(ctx_.get(), 0), 0);
  EXPECT_STREQ(ctx_->ModuleSwVersionRsp.szFirmwareVersion, "01.04.08-B7-PR");
  // An answer can come back in less than one millisecond, which leaves the longest time at 0; the
  // log line is expected only when a time above 0 was recorded.
  if (ctx_->max_exec_time.load() > 0) {
    EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_INFO, "[module-0] RoundTripMs = ")) << "a new longest round trip is logged";
  }

  ASSERT_EQ(zlqtc_get_stats_registers(ctx_.get(), 0), 0);
  // Kept from the good answer, to show below that the short one leaves the stored registers as
  // they were.
  const tOCT_UINT32 tdm = ctx_->ModuleStatsRegRsp.ulTdmTimestampReg;
  EXPECT_NE(tdm, 0u);

  // The fault hits one register read on module 0 and is then used up.
  ASSERT_EQ(sim_->control("fault 0 MAIN_MSG_REGISTER_READ short 28 times 1"), "ok\n");
  EXPECT_EQ(zlqtc_get_stats_registers(ctx_.get(), 0), -1);
  EXPECT_EQ(ctx_->ModuleStatsRegRsp.ulTdmTimestampReg, tdm) << "nothing of the short answer is kept";
  EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_ERROR, "[module-0] Error: short response to command 0x00110021"));
}

TEST_F(LibraryOnTheWire, ModuleEventsAreWaitedForAndTheResetIsOnlySent) {
  // The event goes to the forwarder host set-up opens toward this host.
  ASSERT_EQ(zlqtc_open_eth_links(ctx_.get()), 0);
  zlqtc_host_nic_vocallo_cfg_t host{};
  ctx_->host_cfg = &host;
  ASSERT_EQ(Create_Host_A(ctx_.get()), 0);
  ASSERT_EQ(zlqtc_enable_events(ctx_.get(), cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT), 0);

  // The filler is not zero, so the check for 0 just past the event can hold only if the library
  // wrote there.
  std::vector<tOCT_UINT8> payload(1500, 0xAA);
  tOCT_UINT32 event_id = 0;
  // Counted just before the wait, so that the comparison covers only what the timed-out wait
  // itself logs.
  const std::size_t lines = log_.lines().size();
  EXPECT_EQ(zlqtc_wait_for_event(ctx_.get(), payload.data(), 1500, &event_id, 0),
            static_cast<int>(cOCTVC1_PKT_API_RC_TIMEOUT));
  EXPECT_EQ(log_.lines().size(), lines) << "a quiet module is no error";

  ASSERT_EQ(sim_->control("event 0 cpu 91"), "ok\n");
  ASSERT_EQ(zlqtc_wait_for_event(ctx_.get(), payload.data(), 1500, &event_id, 2000), 0);
  EXPECT_EQ(event_id, cOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EID);
  auto evt = reinterpret_cast<tOCTVC1_MAIN_MSG_PROCESS_CPU_USAGE_REPORT_EVT*>(payload.data());
  // The event arrives in network byte order; its fields can be compared with host values only
  // after this conversion.
  EXPECT_EQ(OctVc1EvtNetToHost(evt, sizeof *evt), 0);
  EXPECT_EQ(evt->ulProcessCpuUsagePercent, 91u);
  EXPECT_EQ(payload[sizeof *evt], 0u) << "the buffer past the event is cleared";

  ASSERT_EQ(zlqtc_reset(ctx_.get()), 0);
  EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_INFO, "OK: tOCTVC1_MAIN_MSG_OCT1010_RESET_CMD\n"));
  // The reset is sent without waiting for an answer, so a return of 0 does not show that the
  // module has seen it. The loop polls the module's counter up to 100 times with 10 ms between
  // tries, about one second in all, and the check after it decides.
  for (int i = 0; i < 100 && sim_->control("count 0").find("resets 1\n") == std::string::npos; ++i) usleep(10000);
  EXPECT_NE(sim_->control("count 0").find("resets 1\n"), std::string::npos);
}

}  // namespace
