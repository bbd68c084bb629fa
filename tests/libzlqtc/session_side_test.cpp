// Session sides on a module: the commands that open a side (every field),
// the termination settings per codec, connect/disconnect, and teardown that
// goes on past a failed close.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codec/codec_map.h"
#include "fake_module.h"
#include "testsupport/log_capture.h"
#include "octvc1/octvc1_rc.h"
#include "session/session_side.h"
#include "codec/term_settings.h"

namespace {

using zlqtest::FakeModule;
using zlqtest::Handle;
using zlqtest::LogCapture;
using zlqtest::SameHandle;
using zlqtest::TestModule;

constexpr tOCT_UINT32 kHostIp = 0x0A000101;  // 10.0.1.1

// Works on the side functions directly, without the create call: slot 1 of a single module context
// is filled by hand and the fake module answers the commands. The tests can therefore look at one
// side at a time and at the handles it keeps.
class SessionSides : public ::testing::Test {
 protected:
  void SetUp() override {
    slot.ctx = mod.ctx.get();
    slot.idx = 1;
    slot.cfg.rtcp_enable = 1;
    // These values are made to be recognised later: 0x77 appears as VocalloHostA=119 in the
    // activation log, and the count of 3 appears there as Session=3 and decides the session limit
    // after a capacity refusal.
    mod.ctx->hVocalloHost = Handle(0x77);
    mod.ctx->current_sessions = 3;
  }

  // A side as slot allocation leaves it.
  static void MakeSide(zlqtc_rtp_profile_t& side, char label, std::uint32_t codec, std::uint32_t ms,
                       std::uint32_t module_port, std::uint32_t host_port) {
    side = zlqtc_rtp_profile_t{};
    // The handles are set to the none value explicitly, not left as the zeroes of the reset above.
    // Teardown decides by this value what there is to close.
    zlq_set_handle_none(side.hVocTerm);
    zlq_set_handle_none(side.hRtpSession);
    zlqtc_codec_request_leg_t leg{codec, ms, kHostIp, 0, host_port};
    side.Profile = static_cast<std::uint32_t>(zlq_map_codecid_to_profile_index(&leg));
    zlq_map_codecid_to_iana(codec, &side.iana_code, &side.vocallo_code);
    side.codec_id = codec;
    side.ms = ms;
    side.RTPMemberUdp = module_port;
    side.host_ip = kHostIp;
    side.host_port = host_port;
    // The name comes last because it prints the iana_code that the mapping call filled in. Error
    // logs quote it, so the expected messages in the tests depend on this exact format.
    std::snprintf(side.name, sizeof side.name, "%c-CodecID-%s Iana=%i", label, ZLQTC_CODEC_ID_DECODE(codec),
                  static_cast<int>(side.iana_code));
  }

  // The module's answers to one side's open commands; no member id: the
  // activation's answer is left to the test.
  void ScriptOpen(tOCT_UINT32 term, tOCT_UINT32 rtp, std::optional<tOCT_UINT32> member) {
    tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_RSP t{};
    t.hTerm = Handle(term);
    fake.ReplyTo(t);
    tOCTVC1_NET_MSG_RTP_SESSION_OPEN_RSP r{};
    r.hRtpSession = Handle(rtp);
    fake.ReplyTo(r);
    // Leaving the activation unscripted lets a test queue a failure for it while both opens before
    // it still succeed.
    if (!member) return;
    tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_RSP m{};
    m.hRtpSession = Handle(rtp);
    m.ulLocalMemberId = *member;
    fake.ReplyTo(m);
  }

  LogCapture log;
  FakeModule fake;
  TestModule mod;
  // This reference is initialised from mod, so it has to be declared after it: members are
  // constructed in the order of declaration.
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION& slot = mod.ctx->rtp_session_idx[1];
};

// What one codec must turn into on the wire: profile and vocoder go into the termination command,
// payload_type and encoding into the member's single profile entry.
struct SideCase {
  std::uint32_t codec;
  std::uint32_t profile;
  std::uint32_t vocoder;
  std::uint32_t payload_type;
  std::uint32_t encoding;
};

class OpenSide : public SessionSides, public ::testing::WithParamInterface<SideCase> {};

TEST_P(OpenSide, EveryFieldOfTheThreeCommands) {
  const SideCase& c = GetParam();
  MakeSide(slot.rtp_a, 'A', c.codec, 20, 20002, 30000);
  ScriptOpen(0x501, 0x601, 42);
  ASSERT_EQ(CreateRTPSessionSide(&slot, &slot.rtp_a), 0);
  // The order is forced by the data: activation names both the termination and the RTP session,
  // whose handles are known only from the answers to the first two commands.
  ASSERT_EQ(fake.SentIds(), (std::vector<tOCT_UINT32>{cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID,
                                                      cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID,
                                                      cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID}));

  // Fields that the code should leave alone are compared with the default image, so the test needs
  // no values of its own for them.
  const auto image = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  const auto term = fake.sent()[0].As<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
  EXPECT_EQ(term.ulOperState, 1u);
  EXPECT_EQ(term.ulProfileIndex, c.profile);
  // The packet size counts 8 units per millisecond whatever the codec: 20 ms give 160, for G729AB
  // as for PCMU.
  EXPECT_EQ(term.ulTxOutPktSize, 160u);
  EXPECT_EQ(term.ulRxExpectedVocoderType, c.vocoder);
  EXPECT_EQ(term.ulTxVocoderType, c.vocoder);
  // The codec's bit is added to the image's mask, not put in its place. For G729AB, vocoder 6,
  // that is bit 0x40.
  EXPECT_EQ(term.aulAllowedVocoders[0], image.aulAllowedVocoders[0] | (1u << c.vocoder));
  EXPECT_EQ(term.aulAllowedVocoders[1], image.aulAllowedVocoders[1]);
  EXPECT_EQ(term.ulTxEncdrRate, image.ulTxEncdrRate);
  EXPECT_EQ(term.ulPktTestModeFlag, image.ulPktTestModeFlag);

  const auto rtp = fake.sent()[1].As<tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD>();
  EXPECT_TRUE(SameHandle(rtp.hLocalHost, Handle(0x77)));
  EXPECT_EQ(rtp.ulRtcpEnableFlag, 1u);

  const auto member = fake.sent()[2].As<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>();
  EXPECT_TRUE(SameHandle(member.hRtpSession, Handle(0x601)));
  EXPECT_TRUE(SameHandle(member.hTerm, Handle(0x501)));
  EXPECT_EQ(member.ulRxPktFilter, 0u);
  EXPECT_EQ(member.ulLocalUdpPortRtp, 20002u);
  // RTCP takes the port after RTP at both ends: 20002 gives 20003 on the module, and 30000 gives
  // 30001 on the host.
  EXPECT_EQ(member.ulLocalUdpPortRtcp, 20003u);
  EXPECT_EQ(std::string(member.achLocalCname), mod.ctx->szRtpMemberRtcpCnameA);
  // The length leaves out the terminating null.
  EXPECT_EQ(member.ulLocalCnameLength, std::string(mod.ctx->szRtpMemberRtcpCnameA).size());
  EXPECT_EQ(std::string(member.achRemoteCname), mod.ctx->szHostRtcpCnameA);
  EXPECT_EQ(member.ulRemoteCnameLength, std::string(mod.ctx->szHostRtcpCnameA).size());
  // RTP and RTCP go to the same host address, held in the first word with the other three zero;
  // only the ports differ.
  for (const tOCTDEV_UDP_ADDRESS* a : {&member.RemoteUdpAddressRtp, &member.RemoteUdpAddressRtcp}) {
    EXPECT_EQ(a->IpAddress.ulIpVersion, 0u);
    EXPECT_EQ(a->IpAddress.aulIpAddress[0], kHostIp);
    EXPECT_EQ(a->IpAddress.aulIpAddress[1] | a->IpAddress.aulIpAddress[2] | a->IpAddress.aulIpAddress[3], 0u);
  }
  EXPECT_EQ(member.RemoteUdpAddressRtp.ulUdpPort, 30000u);
  EXPECT_EQ(member.RemoteUdpAddressRtcp.ulUdpPort, 30001u);
  EXPECT_EQ(member.ulNumProfEntry, 1u);
  EXPECT_EQ(member.aRtpProfEntry[0].ulRtpPayloadType, c.payload_type);
  EXPECT_EQ(member.aRtpProfEntry[0].ulPktEncodingType, c.encoding);
  EXPECT_EQ(member.aRtpProfEntry[1].ulRtpPayloadType, 0u);

  EXPECT_TRUE(SameHandle(slot.rtp_a.hVocTerm, Handle(0x501)));
  EXPECT_TRUE(SameHandle(slot.rtp_a.hRtpSession, Handle(0x601)));
  // The member id has to be kept in the side, because deactivation names the member by it as well
  // as by the RTP session handle.
  EXPECT_EQ(slot.rtp_a.ulRtpMemberId, 42u);
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_DEBUG,
                   "ACTIVE A RTP (Session=3) Host 0x0A000101/30000 Vocalo Port=20002 VocalloHostA=119\n"));
}

INSTANTIATE_TEST_SUITE_P(Codecs, OpenSide,
                         ::testing::Values(SideCase{ZLQTC_CODEC_PCMU, 0, 0, 0, 4},
                                           SideCase{ZLQTC_CODEC_G729AB, 4, 6, 18, 23}));

// In a row with result -1 only the error text is compared; its zeroes for size, vocoder and rate
// are never looked at.
struct TermCase {
  std::uint32_t codec;
  std::uint32_t ms;
  int result;
  std::uint32_t tx_pkt_size;
  std::uint32_t vocoder;
  std::uint32_t rate;  // 0xEEEE: the image's
  const char* error;   // logged at ERROR when refused
};

TEST(TermSettings, PerCodecRatesAndPacketTimes) {
  constexpr std::uint32_t kImageRate = 0xEEEE;
  // The size follows from the packet time, for example 90 ms * 8 = 720. A time of 0 gives 0xFFFF
  // for PCMU and G726_32 but is refused for SIREN7_24, so whether 0 is allowed depends on the
  // codec. G726_16 is refused for the codec itself, although 20 is an ordinary packet time.
  const TermCase cases[] = {
      {ZLQTC_CODEC_PCMU, 0, 0, 0xFFFF, 0, kImageRate, nullptr},
      {ZLQTC_CODEC_AMR_515, 40, 0, 320, 9, 1, nullptr},
      {ZLQTC_CODEC_AMR_1220, 30, -1, 0, 0, 0, "invalid ms 30 for AMR 12.20Kbps\n"},
      {ZLQTC_CODEC_ILBC_152, 60, 0, 480, 13, 1, nullptr},
      {ZLQTC_CODEC_ILBC_133, 20, -1, 0, 0, 0, "invalid ms 20 for ILBC 13.3Kbps\n"},
      {ZLQTC_CODEC_G723_1_63, 90, 0, 720, 3, 1, nullptr},
      {ZLQTC_CODEC_G726_32, 0, 0, 0xFFFF, 1, 2, nullptr},
      {ZLQTC_CODEC_SIREN7_24, 0, -1, 0, 0, 0, "invalid ms 0 for SIREN7 24 kbit/s\n"},
      {ZLQTC_CODEC_AMR_WB, 20, 0, 160, 10, kImageRate, nullptr},
      {ZLQTC_CODEC_G726_16, 20, -1, 0, 0, 0,
       "zlq_term_open_cmd_cfg(): Error invalid CodecID specified CodecID=ZLQTC_CODEC_G726_16\n"},
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(ZLQTC_CODEC_ID_DECODE(c.codec));
    LogCapture log;
    auto cmd = octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CMD>();
    // The fields start from values that show who wrote them: a rate of 0xEEEE afterwards means the
    // codec set none, a test mode flag of 1 has to be cleared when ms is 0, and the top mask bit
    // has to survive the codec's own bit.
    cmd.ulTxEncdrRate = kImageRate;
    cmd.ulPktTestModeFlag = 1;
    cmd.aulAllowedVocoders[0] = 0x80000000u;
    zlqtc_rtp_profile_t side{};
    side.codec_id = c.codec;
    side.ms = c.ms;
    // The profile index is copied from the side as it is. It is 4 for every row, so it plainly
    // does not come from the codec here.
    side.Profile = 4;
    ASSERT_EQ(zlq_term_open_cmd_cfg(&cmd, &side), c.result);
    if (c.result != 0) {
      EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, c.error));
      continue;
    }
    EXPECT_EQ(cmd.ulTxOutPktSize, c.tx_pkt_size);
    EXPECT_EQ(cmd.ulPktTestModeFlag, c.ms == 0 ? 0u : 1u);
    EXPECT_EQ(cmd.ulTxVocoderType, c.vocoder);
    EXPECT_EQ(cmd.aulAllowedVocoders[0], 0x80000000u | (1u << c.vocoder)) << "other bits keep the image's";
    EXPECT_EQ(cmd.ulTxEncdrRate, c.rate);
    EXPECT_EQ(cmd.ulProfileIndex, 4u);
  }
}

TEST_F(SessionSides, RefusedPacketTimeSendsNothing) {
  MakeSide(slot.rtp_a, 'A', ZLQTC_CODEC_AMR_1220, 30, 20002, 30000);
  // The termination settings are worked out before anything is sent, so a bad packet time costs
  // the module nothing and leaves nothing to undo. Two errors are logged, one with the reason and
  // one naming the side.
  EXPECT_EQ(CreateRTPSessionSide(&slot, &slot.rtp_a), -1);
  EXPECT_TRUE(fake.sent().empty());
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "invalid ms 30 for AMR 12.20Kbps\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: zlq_term_open_cmd_cfg failed (A-CodecID-ZLQTC_CODEC_AMR_1220 Iana=96)\n"));
}

// The RTCP switch reaches only the flag of the session open command. The activation carries RTCP
// ports either way, so both ends keep the pair of ports reserved in meaning: 20002 with 20003,
// 30000 with 30001.
TEST_F(SessionSides, RtcpOffStillGivesTheMemberItsRtcpPorts) {
  slot.cfg.rtcp_enable = 0;
  MakeSide(slot.rtp_a, 'A', ZLQTC_CODEC_PCMU, 0, 20002, 30000);
  ASSERT_EQ(CreateRTPSessionSide(&slot, &slot.rtp_a), 0);
  EXPECT_EQ(fake.SentOf<tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD>().at(0).ulRtcpEnableFlag, 0u);
  const auto member = fake.SentOf<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD>().at(0);
  EXPECT_EQ(member.ulLocalUdpPortRtcp, 20003u);
  EXPECT_EQ(member.RemoteUdpAddressRtcp.ulUdpPort, 30001u);
}

TEST_F(SessionSides, FailedTerminationOpenSendsNoTeardown) {
  MakeSide(slot.rtp_a, 'A', ZLQTC_CODEC_PCMU, 20, 20002, 30000);
  fake.FailTo(cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID, cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED);
  EXPECT_EQ(CreateRTPSessionSide(&slot, &slot.rtp_a), -1);
  // The side still holds no handle when its first command fails, so there is nothing to tear down
  // and the open stays the only command.
  EXPECT_EQ(fake.sent().size(), 1u);
  // The limit becomes 2, one below the count of 3 set in SetUp().
  EXPECT_EQ(mod.ctx->session_limit.load(), 2) << "the capacity answer marks the module";
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR,
                   "Error: cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID failed (A-CodecID-ZLQTC_CODEC_PCMU Iana=0), "
                   "rc = 0x0a021028  period=20 (cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED)\n"));
}

TEST_F(SessionSides, FailedMemberActivationTearsTheSideDown) {
  MakeSide(slot.rtp_b, 'B', ZLQTC_CODEC_G729AB, 20, 20004, 30002);
  ScriptOpen(0x503, 0x603, std::nullopt);
  fake.FailTo(cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID, cOCTVC1_NET_RC_RTP_SESSION_OPEN_MAX_REACHED);
  // The teardown's first command is made to fail too. Both closes must follow all the same, or the
  // RTP session and the termination just opened would stay on the module.
  fake.FailTo(cOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(CreateRTPSessionSide(&slot, &slot.rtp_b), -1);
  // The undo runs against the order of opening: member, RTP session, termination. No disconnect is
  // sent, as the side was never connected.
  EXPECT_EQ(
      fake.SentIds(),
      (std::vector<tOCT_UINT32>{
          cOCTVC1_VSPMP_VOC_MSG_TERM_OPEN_CID, cOCTVC1_NET_MSG_RTP_SESSION_OPEN_CID,
          cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID, cOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CID,
          cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID, cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID}));
  EXPECT_TRUE(zlq_handle_is_none(slot.rtp_b.hVocTerm));
  EXPECT_TRUE(zlq_handle_is_none(slot.rtp_b.hRtpSession));
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR,
                   "ACTIVE A RTP (Session=3) Host 0x0A000101/30002 Vocalo Port=20004 VocalloHostA=119 "
                   "Iana=18 VocalloCode=23\n"));
  EXPECT_TRUE(log.Contains(
      ZLQTC_LOGLEVEL_ERROR,
      "Error: cOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CID failed (B-CodecID-ZLQTC_CODEC_G729AB "
      "Iana=18), rc = 0x0a040104 lport=20004 (cOCTVC1_NET_RC_RTP_SESSION_OPEN_MAX_REACHED)\n"));
  EXPECT_TRUE(log.Contains(
      ZLQTC_LOGLEVEL_ERROR,
      "Error: cOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CID failed (B-CodecID-ZLQTC_CODEC_G729AB "
      "Iana=18), rc = 0x0a000005 retry=1 (cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));
}

// Starts each test with both sides open and connected. The connect command is saved before the
// record is cleared, so that fake.sent() holds only what the test itself causes.
class FullSession : public SessionSides {
 protected:
  void SetUp() override {
    SessionSides::SetUp();
    MakeSide(slot.rtp_a, 'A', ZLQTC_CODEC_PCMU, 20, 20002, 30000);
    MakeSide(slot.rtp_b, 'B', ZLQTC_CODEC_G729AB, 20, 20004, 30002);
    // Each side's answers are queued just before its open, which gives the sides different handles
    // and member ids; the teardown checks tell them apart by these.
    ScriptOpen(0x501, 0x601, 7);
    ASSERT_EQ(CreateRTPSessionSide(&slot, &slot.rtp_a), 0);
    ScriptOpen(0x502, 0x602, 8);
    ASSERT_EQ(CreateRTPSessionSide(&slot, &slot.rtp_b), 0);
    ASSERT_EQ(ConnectTerms(&slot, &slot.rtp_a, &slot.rtp_b), 0);
    connect = fake.SentOf<tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD>().at(0);
    fake.ClearSent();
  }

  // The handle word each command of the teardown names.
  std::vector<tOCT_UINT32> TeardownHandles() const {
    // One word for each command, in the order sent, lets a single comparison check the order, the
    // number and the targets of a whole teardown.
    std::vector<tOCT_UINT32> words;
    for (const auto& c : fake.sent()) {
      switch (c.id) {
        case cOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CID:
          words.push_back(c.As<tOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CMD>().hTerm.aulHandle[0]);
          break;
        case cOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CID: {
          const auto d = c.As<tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD>();
          // Adding the member id checks both fields in one word: side A gives 0x601 + 7 = 0x608,
          // which is no handle used here.
          words.push_back(d.hRtpSession.aulHandle[0] + d.ulLocalMemberId);
          break;
        }
        case cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID:
          words.push_back(c.As<tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD>().hRtpSession.aulHandle[0]);
          break;
        case cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID:
          words.push_back(c.As<tOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CMD>().hTerm.aulHandle[0]);
          break;
        default:
          // An unexpected command leaves a 0, which matches no expected handle, so the comparison
          // fails instead of passing over it.
          words.push_back(0);
      }
    }
    return words;
  }

  tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD connect{};
};

TEST_F(FullSession, ConnectJoinsSideAFirst) {
  EXPECT_TRUE(SameHandle(connect.hTermFirst, Handle(0x501)));
  EXPECT_TRUE(SameHandle(connect.hTermSecond, Handle(0x502)));
  EXPECT_EQ(connect.ulForceFlag, octvc1::DefaultImage<tOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CMD>().ulForceFlag);

  // The failure is queued only now, after the connect in SetUp() has succeeded, so it meets this
  // second connect.
  fake.FailTo(cOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(ConnectTerms(&slot, &slot.rtp_a, &slot.rtp_b), -1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_VSPMP_VOC_MSG_TERM_CONNECT_CID failed, rc = 0x0a000005 "
                           "(cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));
}

TEST_F(FullSession, TeardownClosesEverythingInOrder) {
  // A single disconnect naming side A's termination parts both sides. Then each side is finished
  // in full, A before B: member, RTP session, termination.
  EXPECT_EQ(zlq_destroy_session_sides(&slot), 0);
  EXPECT_EQ(TeardownHandles(),
            (std::vector<tOCT_UINT32>{0x501, 0x601 + 7, 0x601, 0x501, 0x602 + 8, 0x602, 0x502}));
  EXPECT_EQ(fake.sent()[0].id, cOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CID);
  for (const zlqtc_rtp_profile_t* side : {&slot.rtp_a, &slot.rtp_b}) {
    EXPECT_TRUE(zlq_handle_is_none(side->hVocTerm));
    EXPECT_TRUE(zlq_handle_is_none(side->hRtpSession));
  }
  fake.ClearSent();
  // Every successful close sets its handle to none, and a none handle causes no command; that is
  // what makes repeating the teardown harmless.
  EXPECT_EQ(zlq_destroy_session_sides(&slot), 0);
  EXPECT_TRUE(fake.sent().empty()) << "a side torn down once costs nothing the second time";
}

TEST_F(FullSession, FailedCloseInTheMiddleStillClosesTheRest) {
  fake.FailTo(cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID, cOCTVC1_PKT_API_RC_TIMEOUT);  // side A's
  // The result reports the failure, but the sequence sent is the same as in a teardown without
  // one. Stopping at side A would leave its termination and all of side B open.
  EXPECT_EQ(zlq_destroy_session_sides(&slot), -1);
  EXPECT_EQ(TeardownHandles(),
            (std::vector<tOCT_UINT32>{0x501, 0x601 + 7, 0x601, 0x501, 0x602 + 8, 0x602, 0x502}));
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR,
                   "Error: cOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CID failed (A-CodecID-ZLQTC_CODEC_PCMU Iana=0), "
                   "rc = 0x0a0a0003, retry=0 (cOCTVC1_PKT_API_RC_TIMEOUT)\n"));
  EXPECT_TRUE(SameHandle(slot.rtp_a.hRtpSession, Handle(0x601)))
      << "what the module did not close stays named";
  EXPECT_TRUE(zlq_handle_is_none(slot.rtp_a.hVocTerm));
  EXPECT_TRUE(zlq_handle_is_none(slot.rtp_b.hVocTerm));
  EXPECT_TRUE(zlq_handle_is_none(slot.rtp_b.hRtpSession));

  // Repeating the teardown finishes the job.
  fake.ClearSent();
  // Only the RTP session handle of side A is left, so the repeat sends its deactivation and its
  // close, 0x608 and 0x601. There is no disconnect this time, since the termination handle is
  // none.
  EXPECT_EQ(zlq_destroy_session_sides(&slot), 0);
  EXPECT_EQ(TeardownHandles(), (std::vector<tOCT_UINT32>{0x601 + 7, 0x601}));
}

TEST_F(FullSession, FailedTerminationCloseOfSideBIsReported) {
  // Answers to one command are used in the order they were queued. The success has to come first
  // so that the failure falls on the second termination close, side B's.
  fake.SucceedTo(cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID);  // side A's
  fake.FailTo(cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(zlq_destroy_session_sides(&slot), -1);
  EXPECT_EQ(fake.sent().size(), 7u);
  EXPECT_TRUE(log.Contains(
      ZLQTC_LOGLEVEL_ERROR,
      "Error: cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID failed (B-CodecID-ZLQTC_CODEC_G729AB Iana=18), "
      "rc = 0x0a000005 retry=1 (cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));
  // A refused close keeps the handle, so a later teardown of the slot can still name the
  // termination.
  EXPECT_TRUE(SameHandle(slot.rtp_b.hVocTerm, Handle(0x502)));
}

TEST_F(FullSession, DisconnectOfASideWithoutTerminationSendsNothing) {
  zlq_set_handle_none(slot.rtp_a.hVocTerm);
  // Nothing to disconnect counts as success, so a teardown can go through a side that was never
  // opened or is already closed.
  EXPECT_EQ(DisconnectTerms(&slot, &slot.rtp_a), 0);
  EXPECT_TRUE(fake.sent().empty());
  fake.FailTo(cOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(DisconnectTerms(&slot, &slot.rtp_b), -1);
  // The handle has to outlive the disconnect, whether or not that worked, because the termination
  // close later in the teardown names the same handle.
  EXPECT_TRUE(SameHandle(slot.rtp_b.hVocTerm, Handle(0x502))) << "disconnect leaves the handle";
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "Error: cOCTVC1_VSPMP_VOC_MSG_TERM_DISCONNECT_CID failed, rc = 0x0a000005 "
                           "(cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));
}

}  // namespace
