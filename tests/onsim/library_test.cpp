// The transcoding library's own command senders against an emulated module,
// in memory behind the library's command-execution seam: module bring-up, a
// session's two sides, teardown, and the module answers that mark a module.
#include <cstdio>
#include <string>

#include "cmds/cmd_execute_seam.h"
#include "codec/codec_map.h"
#include "cmds/host_setup.h"
#include "cmds/module_maint.h"
#include "session/session_side.h"
#include "testsupport/host_nic_cfg.h"
#include "testsupport/sim_fixture.h"

namespace simtest {
namespace {

constexpr uint32_t kHostIp = 0x0A4D0001;

// The seam takes a plain function with no user argument, so the live fixture is kept in Current()
// and the static Execute forwards each command to it. Two of these fixtures must not be alive at
// once, because the later one would take over the pointer.
class LibraryOnEmulator : public ModulesInMemory {
 protected:
  LibraryOnEmulator() : ModulesInMemory(1) {
    // Set before the seam is installed, so that Execute finds a fixture from its first call.
    Current() = this;
    zlq_set_sess_cmd_execute_for_test(&Execute);
    zlqtc_host_nic_vocallo_cfg_t& host = zlqtest::OneHostNic(cfg_, kHostIp, 0xFFFFFF00, 0x0A4D00FE);
    zlq_init_app_ctx(ctx_.get(), &cfg_, &host, 1, 0);
    // No discovery runs here, so the control MACs are filled in by hand; the CPU report is later
    // checked against the host one.
    std::memcpy(ctx_->abyProcessorCtrlMacAddr, kHostMac.data(), 6);
    std::memcpy(ctx_->abyVocalloCtrlMacAddr, ModMac(0).data(), 6);
    ctx_->vocallo_eth_port = 0;
    slot_.ctx = ctx_.get();
    slot_.idx = 1;
    slot_.cfg.rtcp_enable = 1;
  }
  ~LibraryOnEmulator() override {
    // The reverse of the constructor: the seam is taken out before the pointer Execute goes
    // through is cleared.
    zlq_set_sess_cmd_execute_for_test(nullptr);
    Current() = nullptr;
  }

  static LibraryOnEmulator*& Current() {
    static LibraryOnEmulator* current = nullptr;
    return current;
  }

  static tOCT_UINT32 Execute(tPOCTVC1_PKT_API_SESS, tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* p) {
    return Current()->ExecuteOnModule(p);
  }

  // A side as slot allocation leaves it.
  void MakeSide(zlqtc_rtp_profile_t& side, uint32_t codec, uint32_t module_port, uint32_t host_port) {
    // The reset comes first, since it would wipe the "none" handles written after it.
    side = zlqtc_rtp_profile_t{};
    zlq_set_handle_none(side.hVocTerm);
    zlq_set_handle_none(side.hRtpSession);
    zlqtc_codec_request_leg_t leg{codec, 20, kHostIp, 0, host_port};
    side.Profile = static_cast<uint32_t>(zlq_map_codecid_to_profile_index(&leg));
    zlq_map_codecid_to_iana(codec, &side.iana_code, &side.vocallo_code);
    side.codec_id = codec;
    side.ms = 20;
    side.RTPMemberUdp = module_port;
    side.host_ip = kHostIp;
    side.host_port = host_port;
    std::snprintf(side.name, sizeof side.name, "side-%u", module_port);
  }

  // Must return void, because GoogleTest's ASSERT macros leave the function with a plain return.
  void BringUp() {
    ASSERT_EQ(zlqtc_cleanup_resources(ctx_.get()), 0);
    ASSERT_EQ(zlqtc_get_sw_version(ctx_.get(), 0), 0);
    ASSERT_EQ(zlqtc_get_hw_version(ctx_.get(), 0), 0);
    ASSERT_EQ(zlqtc_get_license(ctx_.get(), 0), 0);
    ASSERT_EQ(zlqtc_get_stats_registers(ctx_.get(), 0), 0);
    ASSERT_EQ(zlqtc_vocallo_check(ctx_.get()), 0);
    ASSERT_EQ(zlqtc_open_eth_links(ctx_.get()), 0);
    ASSERT_EQ(Create_Host_A(ctx_.get()), 0);
    ASSERT_EQ(zlqtc_set_cpu_threshold(ctx_.get(), 90, 80), 0);
    ASSERT_EQ(zlqtc_enable_events(ctx_.get(), cOCTVC1_MAIN_EVT_MASK_PROCESS_CPU_USAGE_REPORT), 0);
  }

  zlqtc_init_cfg_t cfg_{};
  std::unique_ptr<tOCTVOCSAMPLES_APP_CTX> ctx_ = std::make_unique<tOCTVOCSAMPLES_APP_CTX>();
  // Refers into *ctx_, so it has to stay declared after ctx_.
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot_ = ctx_->rtp_session_idx[1];
};

TEST_F(LibraryOnEmulator, BringUpASessionAndTeardownLeaveNothingBehind) {
  BringUp();
  EXPECT_NE(std::string(ctx_->ModuleSwVersionRsp.szFirmwareVersion).find("01.04.08-B7-PR"),
            std::string::npos);
  EXPECT_EQ(ctx_->ModuleLicnesingCnt, 8u);
  // The four lines are 8 + 11 + 8 + 13 = 40 characters, so the counts that follow them are not
  // compared here.
  EXPECT_EQ(Control("count 0").substr(0, 40), "links 2\ngateways 1\nhosts 1\nforwarders 1\n");

  MakeSide(slot_.rtp_a, ZLQTC_CODEC_PCMU, 20002, 30000);
  MakeSide(slot_.rtp_b, ZLQTC_CODEC_G729AB, 20004, 30002);
  ASSERT_EQ(CreateRTPSessionSide(&slot_, &slot_.rtp_a), 0);
  ASSERT_EQ(CreateRTPSessionSide(&slot_, &slot_.rtp_b), 0);
  ASSERT_EQ(ConnectTerms(&slot_, &slot_.rtp_a, &slot_.rtp_b), 0);
  EXPECT_EQ(state_.modules[0].terms.size(), 2u);
  EXPECT_EQ(state_.modules[0].MemberCount(), 2u);

  // The module's CPU report reaches the host through the forwarder the library opened.
  ASSERT_EQ(Control("event 0 cpu 95"), "ok\n");
  ASSERT_EQ(sent_.size(), 1u);
  Reply report = Parse(sent_[0]);
  sent_.clear();
  ASSERT_TRUE(report.IsEvent());
  EXPECT_EQ(0, std::memcmp(report.frame.data(), ctx_->abyProcessorCtrlMacAddr, 6));
  EXPECT_EQ(report.view.f.VocNetHeader.ulDestFifoId, ctx_->ulForwarderFifoId);

  // One disconnect serves both sides; then the sides, the host and the links go, in the reverse of
  // the order they were made.
  ASSERT_EQ(DisconnectTerms(&slot_, &slot_.rtp_a), 0);
  ASSERT_EQ(DestroySide(&slot_, &slot_.rtp_a), 0);
  ASSERT_EQ(DestroySide(&slot_, &slot_.rtp_b), 0);
  ASSERT_EQ(Destroy_Host_A(ctx_.get()), 0);
  ASSERT_EQ(zlqtc_close_eth_links(ctx_.get()), 0);
  EXPECT_EQ(Control("count 0"),
            "links 0\ngateways 0\nhosts 0\nforwarders 0\nterms 0\nrtp-sessions 0\nmembers 0\nopen-files "
            "0\nfiles 0\n"
            "sessions 1\nresets 0\nok\n");
  // Taken from the module's log, so a failure that the library did not pass on to its caller shows
  // as well.
  EXPECT_EQ(Control("log").find("rc=0x0a"), std::string::npos) << "no command failed";
}

TEST_F(LibraryOnEmulator, CapacityAndFatalAnswersMarkTheModule) {
  BringUp();
  MakeSide(slot_.rtp_a, ZLQTC_CODEC_PCMU, 20002, 30000);
  // "times 1" spends the fault on the first open, which leaves the second attempt below free to
  // get its termination.
  ASSERT_EQ(Control("fault 0 VSPMP_VOC_MSG_TERM_OPEN rc cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED times 1"),
            "ok\n");
  EXPECT_EQ(CreateRTPSessionSide(&slot_, &slot_.rtp_a), -1);
  EXPECT_EQ(ctx_->session_limit.load(), 2);
  EXPECT_EQ(state_.modules[0].terms.size(), 0u);

  ASSERT_EQ(Control("fault 0 NET_MSG_RTP_SESSION_OPEN rc "
                    "cOCTVC1_VSPMP_VOC_RC_MSG_VSP_CMD_SEQUENCE_FATAL_ERROR times 1"),
            "ok\n");
  // The same side is used again without MakeSide, so the first failure must have left it fit for
  // another try. This time the termination opens and the RTP session after it fails.
  EXPECT_EQ(CreateRTPSessionSide(&slot_, &slot_.rtp_a), -1);
  EXPECT_EQ(ctx_->fatal.load(), 1);
  EXPECT_EQ(state_.modules[0].terms.size(), 0u) << "the side's termination was closed again";
}

TEST_F(LibraryOnEmulator, FeatureTableAndLogWalksEndWhereTheModuleSays) {
  ASSERT_EQ(Control("set 0 licence endless"), "ok\n");
  // The table never ends by itself, so the walk has to stop at its own bound of 100 entries and
  // report failure.
  EXPECT_EQ(zlqtc_get_license(ctx_.get(), 0), -1);
  EXPECT_EQ(ctx_->ModuleLicnesingCnt, 100u);

  for (int i = 0; i < 12; ++i) Control("log-entry 0 entry " + std::to_string(i));
  // The licence walk is already in this log, so the commands of the read are counted as a
  // difference.
  uint64_t before = state_.log.total();
  // Twelve entries are waiting, so the 7 asked for ends the walk: one command brings five, the
  // next two.
  EXPECT_EQ(zlqtc_read_log(ctx_.get(), 7), 0);
  EXPECT_EQ(state_.log.total() - before, 2u);  // five, then two
}

}  // namespace
}  // namespace simtest
