// Ending sessions: sharing with a reverse-direction request and its two
// frees, free by owner tag, a teardown that the module partly refuses, the
// statistics report of a live side and the all-freed check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "octvc1/octvc1_rc.h"
#include "session_fixture.h"

namespace {

using zlqtest::App;
using zlqtest::kFirstHostPort;
using zlqtest::kHostIp;
using zlqtest::kModuleBasePort;
using zlqtest::kModuleIp;

// Every test on this fixture has to free what it creates: sessions left in a slot or resources
// still held by the application fail it here, even when the test body passed. The checks run ahead
// of the base TearDown() so that they see the state the body left.
class SessionFree : public zlqtest::SessionTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(zlqtc_all_free_sanity_check(), 0);
    EXPECT_EQ(app.Outstanding(), 0u);
    SessionTest::TearDown();
  }
};

TEST_F(SessionFree, ReverseRequestSharesOneSessionUntilItsSecondFree) {
  // The walk looks for the mirror only on the modules it tries: the second
  // module is passed over so that the walk reaches the first again.
  AddModules(2);
  // With module 1 limited, both creates land on module 2. Session ids carry the module in the
  // upper 16 bits and the slot in the lower 16, so the shared session is 0x00020001: module 2,
  // slot 1.
  Module(1).cpu_limit = 1;
  const zlqtc_codec_reply_t first = Create(PcmuToG729());
  // Clearing both records here lets the empty checks below speak for the second create alone:
  // sharing sends the module nothing and asks the application for nothing.
  fake.ClearSent();
  app.ClearCalls();

  zlqtc_codec_request_t reverse = G729ToPcmu();
  reverse.a.host_ip = 0x0B000001;  // the sharer's own host fields play no part
  zlqtc_codec_reply_t shared{};
  ASSERT_EQ(zlqtc_create_transcoding_session(&reverse, &shared, 0), 0);
  EXPECT_EQ(shared.codec_rtp_session_idx, first.codec_rtp_session_idx);
  EXPECT_EQ(shared.codec_module_session_idx, 2u);
  EXPECT_TRUE(fake.sent().empty());
  EXPECT_TRUE(app.Calls().empty());
  EXPECT_EQ(Module(2).current_sessions.load(), 1u) << "a shared slot counts once";
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG, "Creating From Existing Session !\n"));

  // The legs crossed: the sharer's A is the first session's B.
  EXPECT_EQ(shared.a.codec_ip, kModuleIp + 1);
  EXPECT_EQ(shared.a.codec_udp_port, first.b.codec_udp_port);
  EXPECT_EQ(shared.a.iana_code, 18u);
  EXPECT_EQ(shared.a.host_ip, kHostIp);
  EXPECT_EQ(shared.a.host_udp_port, kFirstHostPort + 2);
  EXPECT_EQ(shared.b.codec_udp_port, first.a.codec_udp_port);
  EXPECT_EQ(shared.b.iana_code, 0u);
  EXPECT_EQ(shared.b.host_udp_port, kFirstHostPort);
  // The descriptors cross together with the legs: what the first session receives on is what the
  // sharer transmits on. The payload codes go along, 18 for G.729 and 0 for PCMU.
  EXPECT_EQ(shared.tx_fd, first.rx_fd);
  EXPECT_EQ(shared.tx_iana, 18u);
  EXPECT_EQ(shared.rx_fd, first.tx_fd);
  EXPECT_EQ(shared.rx_iana, 0u);

  // A third mirror request finds the slot already shared: a session of its own.
  const zlqtc_codec_reply_t third = Create(G729ToPcmu());
  // A slot takes one sharer at most. This extra session is freed at once and the record cleared,
  // so that the command count below belongs to the shared slot alone.
  EXPECT_NE(third.codec_rtp_session_idx, first.codec_rtp_session_idx);
  EXPECT_EQ(Free(third.codec_rtp_session_idx), 0);
  fake.ClearSent();

  const std::uint32_t id = first.codec_rtp_session_idx;
  // Both holders free by the same id. The first free moves the slot to kZlqSlotSharedFreedOnce and
  // leaves the module untouched, because the other holder still uses the session; the second one
  // does the teardown.
  EXPECT_EQ(Free(id), 0);
  EXPECT_TRUE(fake.sent().empty()) << "the first free only marks the slot";
  EXPECT_EQ(Module(2).rtp_session_idx[1].init.load(), kZlqSlotSharedFreedOnce);
  EXPECT_EQ(Free(id), 0);
  // Seven commands end a session: one disconnect, then for each of the two sides a member
  // deactivation, an RTP session close and a termination close, 1 + 2 * 3.
  EXPECT_EQ(fake.sent().size(), 7u);
  EXPECT_EQ(fake.LiveObjects(), 0u);
  EXPECT_EQ(Free(id), 1);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR,
                           "zlqtc_free_transcoding_session(): no rtp_session for session id 0x00020001\n"));
}

TEST_F(SessionFree, UnknownIdentitiesAreRefused) {
  AddModules(1);
  // The upper half of this id is 0 and module numbers start at 1, so the lookup refuses it before
  // any slot is considered.
  EXPECT_EQ(Free(0x00000001), 1);
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_ERROR, "zlqtc_get_rtp_session_from_id: Error: Invalid app_id=0 rtp_id=1"));
  EXPECT_EQ(Free(0x00010001), 1) << "a free slot";
  EXPECT_EQ(Free(0x00070001), 1) << "no module 7";
  EXPECT_EQ(zlqtc_free_transcoding_session(nullptr), 1);
}

TEST_F(SessionFree, ByTagEndsEverySessionOfTheTagSharedOnesIncluded) {
  AddModules(2);
  const zlqtc_codec_reply_t mine1 = Create(PcmuToG729(7));
  const zlqtc_codec_reply_t mine2 = Create(Request(ZLQTC_CODEC_PCMA, 20, ZLQTC_CODEC_G722, 20, 7));
  const zlqtc_codec_reply_t other = Create(Request(ZLQTC_CODEC_PCMA, 30, ZLQTC_CODEC_G722, 30, 8));
  // A mirror is found only on a module the walk tries, so the request is given the module that
  // holds mine1. The sharer's tag 9 differs from the owner's tag 7, which matters for the free by
  // tag below.
  const zlqtc_codec_reply_t sharer = Create(G729ToPcmu(9), mine1.codec_module_session_idx);  // shares mine1
  EXPECT_EQ(sharer.codec_rtp_session_idx, mine1.codec_rtp_session_idx);

  EXPECT_EQ(zlqtc_free_transcoding_sessions_by_tag(0), 1);
  // The check adds one for a module that still counts sessions, however many, and one for each
  // slot in use. Three sessions over two modules give 2 + 3 = 5.
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 5) << "tag 0 frees nothing: two counts and three slots";

  // One call ends mine1 although it is shared and would otherwise need two frees. The slot follows
  // the tag of its creator; the sharer's tag 9 does not keep it alive.
  EXPECT_EQ(zlqtc_free_transcoding_sessions_by_tag(7), 0);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_DEBUG,
                           "zlqtc_free_transcoding_sessions_by_tag: Freeing Session based on tag 1\n"));
  EXPECT_EQ(Free(mine2.codec_rtp_session_idx), 1);
  EXPECT_EQ(Free(sharer.codec_rtp_session_idx), 1) << "the sharer's session went with the tag";
  // A tag that matches no session is still a success. The answer 1 above came from tag 0, which is
  // refused as a tag.
  EXPECT_EQ(zlqtc_free_transcoding_sessions_by_tag(7), 0) << "nothing left to free";
  EXPECT_EQ(Free(other.codec_rtp_session_idx), 0);
  EXPECT_EQ(fake.LiveObjects(), 0u);
}

TEST_F(SessionFree, TeardownGoesOnPastARefusedCloseAndForgetsTheObject) {
  AddModules(1);
  const zlqtc_codec_reply_t s = Create(PcmuToG729());
  fake.ClearSent();
  app.ClearCalls();
  // The scripted failure is used up by the first termination close, which is side A's, so side B's
  // close meets a normal answer.
  fake.FailTo(cOCTVC1_VSPMP_VOC_MSG_TERM_CLOSE_CID, cOCTVC1_PKT_API_RC_TIMEOUT);  // side A's
  // The caller gets -1, yet the slot, the ports, the session count and the application's resources
  // are all given back. A second free could not finish the job, since the id no longer names a
  // session; the termination stays open on the module.
  EXPECT_EQ(Free(s.codec_rtp_session_idx), -1);
  EXPECT_EQ(fake.sent().size(), 7u) << "side B is still closed";
  EXPECT_EQ(fake.LiveObjects(), 1u) << "only the termination the module kept";
  EXPECT_EQ(app.Calls(), (std::vector<std::string>{"destroy 40000", "destroy 40002"}));
  EXPECT_TRUE(PortsAllFree(Module(1)));
  EXPECT_EQ(Module(1).current_sessions.load(), 0u);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_ERROR, "retry=0 (cOCTVC1_PKT_API_RC_TIMEOUT)\n"));
}

TEST_F(SessionFree, StatusOfALiveSideIsReadAndPrinted) {
  AddModules(1);
  const zlqtc_codec_reply_t s = Create(PcmuToG729());
  const zlqtc_rtp_profile_t side_b = Module(1).rtp_session_idx[1].rtp_b;
  fake.ClearSent();

  // A status read takes two commands, one for the RTP session's statistics and one for its local
  // member's. Both scripted answers name side B, the side asked for below.
  tOCTVC1_NET_MSG_RTP_SESSION_STATS_RSP session{};
  session.ObjectGet.hObject = side_b.hRtpSession;
  session.ulNumMember = 2;
  session.ulSessionStartTime = 150;
  session.ulErrRtcpPktInvalidCnt = 9;
  fake.ReplyTo(session);
  tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_RSP member{};
  member.SubObjectIdGet.ulSubObjectId = side_b.ulRtpMemberId;
  // The packet counter comes in two 32-bit words with the high word first: 1 * 4294967296 + 2 is
  // the 4294967298 expected in the report. The NTP timestamp below goes the other way round, word
  // 1 being the high half, hence 0x0000bbbb0000aaaa.
  member.aulReceivedPktCnt[0] = 1;
  member.aulReceivedPktCnt[1] = 2;
  member.aulReceivedByteCnt[1] = 300;
  member.SenderStats.aulNtpTimestamp[0] = 0xAAAA;
  member.SenderStats.aulNtpTimestamp[1] = 0xBBBB;
  member.ReceiverStats.ulRemoteSenderSsrc = 0x1234;
  fake.ReplyTo(member);

  zlqtc_rtp_stats_t stats;
  // The pattern makes a field that the call fails to write show up as 0x5A5A5A5A instead of
  // passing for zero by luck.
  std::memset(&stats, 0x5A, sizeof stats);
  ASSERT_EQ(zlqtc_rtp_get_status(s.codec_rtp_session_idx, ZLQTC_RTP_SESSION_B, &stats), 0);
  const auto session_cmd = fake.SentOf<tOCTVC1_NET_MSG_RTP_SESSION_STATS_CMD>().at(0);
  EXPECT_EQ(session_cmd.ObjectGet.hObject.aulHandle[0], side_b.hRtpSession.aulHandle[0]);
  EXPECT_EQ(session_cmd.ObjectGet.ulGetMode, 2u);
  const auto member_cmd = fake.SentOf<tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD>().at(0);
  EXPECT_EQ(member_cmd.SubObjectIdGet.hObject.aulHandle[0], side_b.hRtpSession.aulHandle[0]);
  EXPECT_EQ(member_cmd.SubObjectIdGet.ulGetMode, 2u);
  EXPECT_EQ(member_cmd.SubObjectIdGet.ulSubObjectId, side_b.ulRtpMemberId);

  EXPECT_EQ(stats.stats.NumMember, 2u);
  EXPECT_EQ(stats.stats.SessionStartTime, 150u);
  EXPECT_EQ(stats.stats.ErrRtcpPktInvalidCnt, 9u);
  EXPECT_EQ(stats.local_stats.ReceivedPktCnt[0], 1u);
  EXPECT_EQ(stats.local_stats.ReceivedPktCnt[1], 2u);
  EXPECT_EQ(stats.local_stats.ReceivedByteCnt[1], 300u);
  EXPECT_EQ(stats.local_stats.SenderStats.SenderSsrc, 0u) << "what is not read is zero, not stale";
  EXPECT_EQ(stats.remote_stats.RoundTripTime, 0u);

  char box[96];
  std::snprintf(box, sizeof box, "+-- RTP SESSION STATISTICS (%08x-%08x-%08x) ----------------------\n",
                side_b.hRtpSession.aulHandle[0], side_b.hRtpSession.aulHandle[1],
                side_b.hRtpSession.aulHandle[2]);
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, box));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "| SessionStartTime     : 150 (in 10 ms)\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "| ReceivedPktCnt             : 4294967298\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "|  NTPTimestamp              : 0x0000bbbb0000aaaa\n"));
  EXPECT_TRUE(log.Contains(ZLQTC_LOGLEVEL_STATS, "|  RemoteSenderSsrc          : 0x00001234\n"));

  // Only the member command is refused; the session command before it succeeds. A refusal by the
  // module gives 1, while an id that names no session gives -1, as checked further down.
  fake.FailTo(cOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CID, cOCTVC1_GENERIC_RC_HANDLE_INVALID);
  EXPECT_EQ(zlqtc_rtp_get_status(s.codec_rtp_session_idx, ZLQTC_RTP_SESSION_A, &stats), 1);
  EXPECT_TRUE(log.Contains(
      ZLQTC_LOGLEVEL_ERROR,
      "Error: tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD failed (Side "
      "A-CodecID-ZLQTC_CODEC_PCMU Iana=0), rc = 0x0a000005 (cOCTVC1_GENERIC_RC_HANDLE_INVALID)\n"));

  EXPECT_EQ(Free(s.codec_rtp_session_idx), 0);
  fake.ClearSent();
  std::memset(&stats, 0x5A, sizeof stats);
  EXPECT_EQ(zlqtc_rtp_get_status(s.codec_rtp_session_idx, ZLQTC_RTP_SESSION_B, &stats), -1);
  EXPECT_EQ(stats.stats.NumMember, 0u) << "the record is zeroed even when no session answers";
  // The lower half is in range for no purpose here: module part 0 already rules the id out. The
  // empty record below covers this call and the one on the freed session, so neither reached the
  // module.
  EXPECT_EQ(zlqtc_rtp_get_status(0x0000FFFF, ZLQTC_RTP_SESSION_B, &stats), -1) << "module part 0";
  EXPECT_TRUE(fake.sent().empty());
}

TEST_F(SessionFree, SanityCheckNamesWhatIsLeft) {
  AddModules(1);
  const zlqtc_codec_reply_t s = Create(PcmuToG729());
  // One module with a session count plus one slot in use make 2; each of the two has its own log
  // line.
  EXPECT_EQ(zlqtc_all_free_sanity_check(), 2);
  EXPECT_TRUE(
      log.Contains(ZLQTC_LOGLEVEL_DEBUG,
                   "zlqtc_all_free_sanity_check(): [00-1a-2b-3c-4d-01] AppCtx 1 - Current Sessions = 1\n"));
  EXPECT_TRUE(log.Contains(
      ZLQTC_LOGLEVEL_ERROR,
      "zlqtc_all_free_sanity_check(): [00-1a-2b-3c-4d-01] AppCtx (idx=1) - Rtp Session 1 Active\n"));
  EXPECT_EQ(Free(s.codec_rtp_session_idx), 0);
}

}  // namespace
