// The transcoding library's command road end to end: its commands go through
// the packet API's own execute over a test network to an emulated module, so
// round trips and short answers travel as real frames.
#include <cstdio>
#include <memory>
#include <string>

#include "cmds/cmd_execute.h"
#include "cmds/module_maint.h"
#include "testsupport/log_capture.h"
#include "testsupport/simnet.h"

namespace {

class LibraryOnTheWire : public ::testing::Test {
 protected:
  void SetUp() override {
    ZLQ_REQUIRE_ROOT();
    std::string why;
    sim_ = zlqtest::SimNet::create(&why);
    ASSERT_TRUE(sim_) << why;
    link_ = zlqtest::PktApiLink::open(*sim_, 0, 0, &why);
    ASSERT_TRUE(link_) << why;
    ctx_->PktApiInfo = {link_->inst(), link_->cnct(), link_->sess()};
    std::snprintf(ctx_->MacAddrStr, sizeof ctx_->MacAddrStr, "%s", "module-0");
  }

  void TearDown() override {
    link_.reset();
    sim_.reset();
  }

  zlqtest::LogCapture log_;
  std::unique_ptr<zlqtest::SimNet> sim_;
  std::unique_ptr<zlqtest::PktApiLink> link_;
  std::unique_ptr<tOCTVOCSAMPLES_APP_CTX> ctx_ = std::make_unique<tOCTVOCSAMPLES_APP_CTX>();
};

TEST_F(LibraryOnTheWire, CommandsAnswerAndAShortAnswerIsRefused) {
  ASSERT_EQ(zlqtc_get_sw_version(ctx_.get(), 0), 0);
  EXPECT_STREQ(ctx_->ModuleSwVersionRsp.szFirmwareVersion, "01.04.08-B7-PR");
  if (ctx_->max_exec_time.load() > 0) {
    EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_INFO, "[module-0] RoundTripMs = "))
        << "a new longest round trip is logged";
  }

  ASSERT_EQ(zlqtc_get_stats_registers(ctx_.get(), 0), 0);
  const tOCT_UINT32 tdm = ctx_->ModuleStatsRegRsp.ulTdmTimestampReg;
  EXPECT_NE(tdm, 0u);

  ASSERT_EQ(sim_->control("fault 0 MAIN_MSG_REGISTER_READ short 28 times 1"), "ok\n");
  EXPECT_EQ(zlqtc_get_stats_registers(ctx_.get(), 0), -1);
  EXPECT_EQ(ctx_->ModuleStatsRegRsp.ulTdmTimestampReg, tdm) << "nothing of the short answer is kept";
  EXPECT_TRUE(log_.Contains(ZLQTC_LOGLEVEL_ERROR, "[module-0] Error: short response to command 0x00110021"));
}

}  // namespace
