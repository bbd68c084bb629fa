// Host set-up and removal on a module: the commands, their order and
// fields, what is recorded, and where a failure stops.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_module.h"
#include "cmds/host_setup.h"
#include "testsupport/log_capture.h"
#include "octvc1/octvc1_rc.h"

namespace {

using zlqtest::FakeModule;
using zlqtest::Handle;
using zlqtest::LogCapture;
using zlqtest::TestModule;

// Drives Create_Host_A and Destroy_Host_A against a fake module that records the commands it
// receives and gives scripted answers, then checks those commands and the handles left in the
// module context. The fixture gives the two Ethernet links distinct handles, and a test that needs
// known handles calls ScriptOpens before it creates. The handle values 0x10 to 0x50 differ from
// each other, so a handle stored or sent in the wrong field shows up as a wrong number. The
// removal tests build first, clear the record of sent commands, and then look at what removal
// alone sends.
class HostSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 1 makes ahEthLinks[1], handle 0x20, the expected link; set-up that took the first link
    // whatever the port would send 0x10 and fail.
    mod.ctx->vocallo_eth_port = 1;
    mod.ctx->ahEthLinks[0] = Handle(0x10);
    mod.ctx->ahEthLinks[1] = Handle(0x20);
  }

  // The module's answers to the three opens.
  void ScriptOpens() {
    tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_RSP gw{};
    gw.hLink = Handle(0x30);
    fake.ReplyTo(gw);
    tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_RSP host{};
    host.hLocalHost = Handle(0x40);
    fake.ReplyTo(host);
    tOCTVC1_CPP_MSG_FORWARD_OPEN_RSP fwd{};
    fwd.hForward = Handle(0x50);
    fwd.ulFifoId = 0x1234;
    fake.ReplyTo(fwd);
  }

  // Members are built in this order and destroyed in reverse, so the log capture exists before the
  // fake and the module and outlives both.
  LogCapture log;
  FakeModule fake;
  TestModule mod;
};

// The five equal ids are the five profile changes. Ids alone cannot tell them apart, so the order
// of the profile indexes is checked separately in the next test.
const std::vector<tOCT_UINT32> kSetupOrder = {
    cOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CID,
    cOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CID,
    cOCTVC1_CPP_MSG_FORWARD_OPEN_CID,
    cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID,
    cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID,
    cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID,
    cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID,
    cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID,
};

TEST_F(HostSetup, BuildsGatewayHostForwarderAndFiveProfiles) {
  ScriptOpens();
  ASSERT_EQ(Create_Host_A(mod.ctx.get()), 0);
  EXPECT_EQ(fake.SentIds(), kSetupOrder);

  const auto gw = fake.SentOf<tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CMD>().at(0);
  EXPECT_EQ(gw.hLink.aulHandle[0], 0x20u) << "the link of the port the module answered on";
  EXPECT_EQ(gw.IpAddress.ulIpVersion, 0u);
  EXPECT_EQ(gw.IpAddress.aulIpAddress[0], 0x0A000001u);

  const auto host = fake.SentOf<tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD>().at(0);
  EXPECT_EQ(host.IpAddress.aulIpAddress[0], 0x0A000164u);
  EXPECT_EQ(host.NetworkMask.aulIpAddress[0], 0xFFFFFF00u);
  EXPECT_EQ(host.hLink.aulHandle[0], 0x20u);
  // The event fields must keep their defaults. Comparing with a fresh default image instead of
  // literals keeps the check valid if the defaults change.
  const auto host_image = octvc1::DefaultImage<tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD>();
  EXPECT_EQ(host.ulEventDestObjFifoId, host_image.ulEventDestObjFifoId);
  EXPECT_EQ(host.hEventDestObj.aulHandle[0], host_image.hEventDestObj.aulHandle[0]);

  const auto fwd = fake.SentOf<tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD>().at(0);
  // The forwarder's destination is the processor's control MAC and its source is the module's own.
  EXPECT_EQ(std::memcmp(fwd.DestMacAddress.abyMacAddress, mod.ctx->abyProcessorCtrlMacAddr, 6), 0);
  EXPECT_EQ(std::memcmp(fwd.SrcMacAddress.abyMacAddress, mod.ctx->abyVocalloCtrlMacAddr, 6), 0);
  EXPECT_EQ(fwd.ulDestObjFifoId, octvc1::DefaultImage<tOCTVC1_CPP_MSG_FORWARD_OPEN_CMD>().ulDestObjFifoId);

  EXPECT_EQ(mod.ctx->hGateway.aulHandle[0], 0x30u);
  EXPECT_EQ(mod.ctx->hVocalloHost.aulHandle[0], 0x40u);
  EXPECT_EQ(mod.ctx->hForwarder.aulHandle[0], 0x50u);
  EXPECT_EQ(mod.ctx->ulForwarderFifoId, 0x1234u);
  // HostA=64 is the local host handle 0x40 printed in decimal.
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG,
                           "Create HOST 1: HostA=64 EthPort=1 0x0A000164 (10.0.1.100) 0xFFFFFF00\n"));
}

TEST_F(HostSetup, ProfilesCarryTheirLawAndTheInterfacesSilenceChoice) {
  const auto image = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD>();
  for (std::uint8_t silence : {0, 1}) {
    SCOPED_TRACE(silence);
    LogCapture fresh_log;
    // Without this the second pass would find ten profile commands instead of five.
    fake.ClearSent();
    mod.cfg.host_nic_vocallo_cfg[0].silence_suppression = silence;
    // ScriptOpens is not called here, so the fake's unscripted answers have to count as success.
    // The second pass also sets up again on the same context with no removal between.
    ASSERT_EQ(Create_Host_A(mod.ctx.get()), 0);
    const auto profiles = fake.SentOf<tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD>();
    ASSERT_EQ(profiles.size(), 5u);
    // The profiles are not sent in numeric order: index 1 goes fourth, after 2 and 3.
    const tOCT_UINT32 order[] = {0, 2, 3, 1, 4};
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(profiles[i].ulProfileIndex, order[i]);
      EXPECT_EQ(profiles[i].ulRestoreDefaultFlag, 1u);
      EXPECT_EQ(profiles[i].McProfile.ulTxEnableSilenceSuppressionFlag, silence);
      // For the first four sends the law equals the profile index, so i = 1 carries index 2 and
      // law 2. Index 4, sent last, keeps the law of the default image.
      EXPECT_EQ(profiles[i].McProfile.ulPcmLaw, i < 4 ? order[i] : image.McProfile.ulPcmLaw);
      EXPECT_EQ(profiles[i].McProfile.ulRxJitterMaxDelayMs, image.McProfile.ulRxJitterMaxDelayMs);
    }
    EXPECT_EQ(fresh_log.Contains(ZLQTC_LOGLEVEL_WARN, "00-1a-2b-3c-4d-5e: Enabling Silence Suppression\n"),
              silence != 0);
  }
}

TEST_F(HostSetup, FailedProfileStopsWithWhatWasBuiltRecorded) {
  ScriptOpens();
  // Answers are used up in the order scripted: two successes, then the failure, which therefore
  // meets the third profile command, index 3.
  fake.SucceedTo(cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID, 2);
  fake.FailTo(cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID, cOCTVC1_GENERIC_RC_ENTRY_INVALID);
  EXPECT_EQ(Create_Host_A(mod.ctx.get()), -1);
  // Three opens plus three profile commands make six; the failed command counts as sent.
  EXPECT_EQ(fake.sent().size(), 6u) << "profiles 0 and 2 succeeded, 3 failed, 1 and 4 not sent";
  EXPECT_EQ(fake.SentOf<tOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CMD>().back().ulProfileIndex, 3u);
  // A failed set-up does not undo its opens. The handles stay recorded, which is what lets
  // Destroy_Host_A close them later.
  EXPECT_EQ(mod.ctx->hGateway.aulHandle[0], 0x30u);
  EXPECT_EQ(mod.ctx->hVocalloHost.aulHandle[0], 0x40u);
  EXPECT_EQ(mod.ctx->hForwarder.aulHandle[0], 0x50u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_VSPMP_VOC_MSG_MODULE_MODIFY_PROFILE_MC_CID failed rc = 0x0a000007 "
                           "(cOCTVC1_GENERIC_RC_ENTRY_INVALID)\n"));
}

TEST_F(HostSetup, FailedGatewayStopsAtOnce) {
  fake.FailTo(cOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(Create_Host_A(mod.ctx.get()), -1);
  EXPECT_EQ(fake.sent().size(), 1u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_NET_MSG_LINK_ADD_GATEWAY failed rc = 0x0a000005 "
                           "(cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));
}

TEST_F(HostSetup, RemovalClosesInReverseAndIsRepeatable) {
  ScriptOpens();
  ASSERT_EQ(Create_Host_A(mod.ctx.get()), 0);
  fake.ClearSent();
  EXPECT_EQ(Destroy_Host_A(mod.ctx.get()), 0);
  EXPECT_EQ(fake.SentIds(),
            (std::vector<tOCT_UINT32>{cOCTVC1_CPP_MSG_FORWARD_CLOSE_CID, cOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CID,
                                      cOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CID}));
  EXPECT_EQ(fake.SentOf<tOCTVC1_CPP_MSG_FORWARD_CLOSE_CMD>().at(0).hForward.aulHandle[0], 0x50u);
  EXPECT_EQ(fake.SentOf<tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD>().at(0).hLocalHost.aulHandle[0], 0x40u);
  // The gateway is removed by the link and address it was added with, not by its handle 0x30.
  const auto remove = fake.SentOf<tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CMD>().at(0);
  EXPECT_EQ(remove.hLink.aulHandle[0], 0x20u);
  EXPECT_EQ(remove.IpAddress.aulIpAddress[0], 0x0A000001u);
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->hForwarder));
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->hVocalloHost));
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->hGateway));

  // The first removal cleared the three handles, so a second call finds nothing to close, sends
  // nothing and still succeeds.
  fake.ClearSent();
  EXPECT_EQ(Destroy_Host_A(mod.ctx.get()), 0);
  EXPECT_TRUE(fake.sent().empty());
}

TEST_F(HostSetup, FailedHostCloseLeavesTheGateway) {
  ScriptOpens();
  ASSERT_EQ(Create_Host_A(mod.ctx.get()), 0);
  fake.ClearSent();
  fake.FailTo(cOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CID, cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(Destroy_Host_A(mod.ctx.get()), -1);
  // The two commands are the forwarder close and the failed host close; removing the gateway is
  // not attempted.
  EXPECT_EQ(fake.sent().size(), 2u);
  // A handle is cleared once its close succeeds. The host and gateway keep theirs, so the context
  // still tells what remains open on the module.
  EXPECT_TRUE(zlq_handle_is_none(mod.ctx->hForwarder));
  EXPECT_EQ(mod.ctx->hVocalloHost.aulHandle[0], 0x40u);
  EXPECT_EQ(mod.ctx->hGateway.aulHandle[0], 0x30u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CID failed (idx=1) "
                           "rc = 0x0a0a0003 (cOCTVC1_PKT_API_RC_TIMEOUT)\n"));
}

}  // namespace
