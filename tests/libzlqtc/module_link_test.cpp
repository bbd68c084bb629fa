// A module's command link over a scripted transport: a link whose orderly
// close stops half-way is ended by force instead of leaked or overwritten,
// a restore that cannot reopen takes the module out of service, and resets
// give back their packets without waiting for each completion.
#include <gtest/gtest.h>

#include <cstdio>

#include "testsupport/log_capture.h"
#include "context/module_link.h"
#include "cmds/module_maint.h"
#include "context/module_objects.h"
#include "scripted_link.h"
#include "zlqtc/zlqtc_modules.h"
#include "zlqtc/zlqtc_poll.h"

namespace {

using zlqtest::LogCapture;

constexpr std::uint16_t kModuleId = 1;

// One listed module whose link runs over the scripted transport.
class ScriptedLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zlq_alloc_and_queue_app_ctx(&ctx_), 0);
    zlq_init_app_ctx(ctx_, &cfg_, &cfg_.host_nic_vocallo_cfg[0], kModuleId, 0);
    zlq_forget_module_objects(ctx_);
    std::snprintf(ctx_->MacAddrStr, sizeof ctx_->MacAddrStr, "00-20-30-40-50-01");
    ASSERT_TRUE(zlqtest::OpenScriptedLink(wire_, ctx_, 20));  // resets complete quickly
  }

  void TearDown() override {
    if (ctx_ == nullptr) return;
    zlq_close_link_record(&ctx_->PktApiInfo);
    zlq_free_and_dequeue_app_ctx(ctx_);
  }

  // The session closed behind the record's back: the record's orderly
  // close now fails at its first step and leaves connection and instance.
  void BreakOrderlyClose() {
    const tOCTVC1_PKT_API_SESS_CLOSE_PARMS close{0};
    ASSERT_EQ(OctVc1PktApiSessClose(ctx_->PktApiInfo.pPktApiSess, &close), 0u);
    tOCTVOCSAMPLES_PKT_API_INFO copy = ctx_->PktApiInfo;
    ASSERT_NE(OctVocSamplesClosePktApiSession(&copy), 0u);
  }

  bool LinkEmpty() const {
    const tOCTVOCSAMPLES_PKT_API_INFO& link = ctx_->PktApiInfo;
    return link.pPktApiInst == nullptr && link.pPktApiCnct == nullptr && link.pPktApiSess == nullptr;
  }
  int TransportHandlesOpen() {
    int open = 0;
    for (auto& h : wire_.handles) open += h->read_fd >= 0 ? 1 : 0;
    return open;
  }

  fake::Wire wire_;
  zlqtc_init_cfg_t cfg_{};
  tOCTVOCSAMPLES_APP_CTX* ctx_ = nullptr;
};

TEST_F(ScriptedLink, AHalfClosedLinkIsEndedByForce) {
  BreakOrderlyClose();
  EXPECT_NE(zlq_close_link_record(&ctx_->PktApiInfo), 0u) << "the orderly close's failure is reported";
  EXPECT_TRUE(LinkEmpty());
  EXPECT_EQ(TransportHandlesOpen(), 0) << "socket and loopback closed with the instance";
}

TEST_F(ScriptedLink, DeactivationEndsAHalfClosedLink) {
  LogCapture log;
  BreakOrderlyClose();
  EXPECT_EQ(zlqtc_deactivate_modules(), 0);
  ctx_ = nullptr;  // freed with the module list
  EXPECT_EQ(zlqtc_detected_vocallo_modules(), 0);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "Error: OctVocSamplesClosePktApiSession() failed, rc = "));
  EXPECT_EQ(TransportHandlesOpen(), 0);
}

// The restore ends what is left of the old link before it reopens, and a
// module whose link could not be reopened is neither ready nor polled.
TEST_F(ScriptedLink, FailedRestoreLeavesNothingOpenAndTheModuleOutOfService) {
  LogCapture log;
  ctx_->host_ready = 1;
  BreakOrderlyClose();
  EXPECT_EQ(zlqtc_module_restore_session(kModuleId), -1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "MAC=00-20-30-40-50-01: Error: OctVocSamplesOpenPktApiSession() failed"));
  EXPECT_TRUE(LinkEmpty());
  EXPECT_EQ(TransportHandlesOpen(), 0);
  EXPECT_EQ(zlqtc_is_module_active(kModuleId), -1);

  const std::size_t lines = log.lines().size();
  EXPECT_EQ(zlqtc_poll(), 0);
  EXPECT_EQ(zlqtc_poll(), 0);
  EXPECT_EQ(log.lines().size(), lines) << "a module without a link is skipped silently";
}

// Three times more resets than the instance has asynchronous packets: each
// returns once sent, and the completions that come due free the packets.
TEST_F(ScriptedLink, ResetsGiveTheirPacketsBack) {
  LogCapture log;
  constexpr int kResets = 25;
  for (int i = 1; i <= kResets; ++i) {
    ASSERT_EQ(zlqtc_reset(ctx_), 0) << "reset " << i;
  }
  int frames = 0;
  while (!wire_.Next(200).empty()) ++frames;
  EXPECT_EQ(frames, kResets);
  EXPECT_FALSE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "OCT1010_RESET_CMD failed"));
}

}  // namespace
