// RTP statistics of one side of a live session, read from the module and
// printed as two boxes at STATS level.
#include <cstdio>

#include "cmds/cmd_execute.h"
#include "session/session_free.h"
#include "zlqtc/zlqtc_session.h"

namespace {

// Reads the RTP counters of one side of a session from its module, copies part of them to the
// caller and logs them in more detail. The entry point clears the caller's structure, resolves the
// session id without a lock, then takes the module's lock and checks the slot again. With the lock
// held, one command fetches the session-wide figures and a second the local member's, both
// addressed by the handle stored in the side when it was opened. Counter64 joins two-word counters
// for the log only; the caller gets the raw words.
constexpr tOCT_UINT32 kGetModeThisObject = 2;

// A two-word counter (high word first) as one decimal number.
struct Counter64 {
  // The largest 64-bit value has 20 decimal digits, so with the terminating null it takes 21 of
  // the 24 bytes.
  char text[24];
  explicit Counter64(const tOCT_UINT32 (&words)[2]) {
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Words {1, 5} give 4294967296 + 5 = 4294967301.
    const unsigned long long value = (static_cast<unsigned long long>(words[0]) << 32) | words[1];
    std::snprintf(text, sizeof text, "%llu", value);
  }
};

void LogSessionStats(const tOCTVC1_NET_MSG_RTP_SESSION_STATS_RSP& rsp) {
  const tOCTVC1_HANDLE& h = rsp.ObjectGet.hObject;
  ZLQTC_STATS("+-- RTP SESSION STATISTICS (%08x-%08x-%08x) ----------------------\n", h.aulHandle[0],
              h.aulHandle[1], h.aulHandle[2]);
  ZLQTC_STATS("| NumMember            : %u\n", rsp.ulNumMember);
  ZLQTC_STATS("| NumSender            : %u\n", rsp.ulNumSender);
  // The unit is 10 ms, so a printed 500 means 5 seconds.
  ZLQTC_STATS("| SessionStartTime     : %u (in 10 ms)\n", rsp.ulSessionStartTime);
  ZLQTC_STATS("| RxByePktCnt          : %u\n", rsp.ulRxByePktCnt);
  ZLQTC_STATS("| RxSenderJoinCnt      : %u\n", rsp.ulRxSenderJoinCnt);
  ZLQTC_STATS("| RxMemberJoinCnt      : %u\n", rsp.ulRxMemberJoinCnt);
  ZLQTC_STATS("| ErrCollisionCnt      : %u\n", rsp.ulErrCollisionCnt);
  ZLQTC_STATS("| ErrLoopCnt           : %u\n", rsp.ulErrLoopCnt);
  ZLQTC_STATS("| ErrRtcpPktInvalidCnt : %u\n", rsp.ulErrRtcpPktInvalidCnt);
  ZLQTC_STATS("\n");
}

void LogMemberStats(const tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_RSP& rsp) {
  const tOCTVC1_HANDLE& h = rsp.SubObjectIdGet.hObject;
  const tOCTVC1_NET_RTCP_SENDER_STATS& tx = rsp.SenderStats;
  const tOCTVC1_NET_RTCP_RECEIVER_STATS& rx = rsp.ReceiverStats;
  ZLQTC_STATS("+-- RTCP LOCAL MEMBER STATISTICS (%08x-%08x-%08x/%08x) -------\n", h.aulHandle[0],
              h.aulHandle[1], h.aulHandle[2], rsp.SubObjectIdGet.ulSubObjectId);
  // The temporary Counter64 lives until the end of the full expression, so its text is still valid
  // while it is being formatted.
  ZLQTC_STATS("| ReceivedPktCnt             : %s\n", Counter64(rsp.aulReceivedPktCnt).text);
  ZLQTC_STATS("| ReceivedByteCnt            : %s\n", Counter64(rsp.aulReceivedByteCnt).text);
  ZLQTC_STATS("| Sender Statistics\n");
  ZLQTC_STATS("|  SentPktCnt                : %s\n", Counter64(tx.aulSentPktCnt).text);
  ZLQTC_STATS("|  SentByteCnt               : %s\n", Counter64(tx.aulSentByteCnt).text);
  ZLQTC_STATS("|  NTPTimestamp              : 0x%08x%08x\n", tx.aulNtpTimestamp[1], tx.aulNtpTimestamp[0]);
  ZLQTC_STATS("|  SenderSsrc                : 0x%08x\n", tx.ulSenderSsrc);
  ZLQTC_STATS("|  SenderStartTime           : %u ms\n", tx.ulSenderStartTime);
  ZLQTC_STATS("|  SenderReportCnt           : %u\n", tx.ulSenderReportCnt);
  ZLQTC_STATS("|  SenderState               : %u\n", tx.ulSenderState);
  ZLQTC_STATS("|  LastSenderReportTime      : %u ms\n", tx.ulLastSenderReportTime);
  ZLQTC_STATS("|  SsrcChangeCnt             : %u\n", tx.ulSsrcChangeCnt);
  ZLQTC_STATS("| Receiver Statistics\n");
  ZLQTC_STATS("|  HighestSeqNumber          : %u\n", rx.ulHighestSeqNumber);
  ZLQTC_STATS("|  CumulativeLostCnt         : %u\n", rx.ulCumulativeLostCnt);
  ZLQTC_STATS("|  FractionLost              : %u\n", rx.ulFractionLost);
  ZLQTC_STATS("|  InterArrivalJitter        : %u\n", rx.ulInterArrivalJitter);
  ZLQTC_STATS("|  MaxFractionLost           : %u\n", rx.ulMaxFractionLost);
  ZLQTC_STATS("|  MaxInterArrivalJitter     : %u\n", rx.ulMaxInterArrivalJitter);
  ZLQTC_STATS("|  AverageFractionLost       : %u\n", rx.ulAverageFractionLost);
  ZLQTC_STATS("|  AverageInterArrivalJitter : %u\n", rx.ulAverageInterArrivalJitter);
  ZLQTC_STATS("|  ReceiverStartTime         : %u (in 10 ms)\n", rx.ulReceiverStartTime);
  ZLQTC_STATS("|  ReceiverReportCnt         : %u\n", rx.ulReceiverReportCnt);
  ZLQTC_STATS("|  LastReceiverReportTime    : %u (in 10 ms)\n", rx.ulLastReceiverReportTime);
  ZLQTC_STATS("|  RemoteSenderSsrc          : 0x%08x\n", rx.ulRemoteSenderSsrc);
  ZLQTC_STATS("|  AlarmRxThreshold          : 0x%08x\n", rx.ulAlarmRxThreshold);
  ZLQTC_STATS("|  AlarmRxThresholdCnt       : %u\n", rx.ulAlarmRxThresholdCnt);
  ZLQTC_STATS("\n");
}

// Both commands for one side, with the module's lock held; 0 or 1.
int ReadSideStats(tOCTVOCSAMPLES_APP_CTX& ctx, const zlqtc_rtp_profile_t& side, zlqtc_rtp_stats_t& stats) {
  auto session_cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_STATS_CMD>();
  session_cmd.ObjectGet.hObject = side.hRtpSession;
  session_cmd.ObjectGet.ulGetMode = kGetModeThisObject;
  tOCTVC1_NET_MSG_RTP_SESSION_STATS_RSP session_rsp;
  tOCT_UINT32 rc = zlq_execute(&ctx, session_cmd, session_rsp);
  // A failure here skips the member command as well, so the caller's structure keeps the zeros it
  // was given at entry.
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR("Error: tOCTVC1_NET_MSG_RTP_SESSION_STATS_CMD failed (Side %s), rc = 0x%08x (%s)\n",
                side.name, rc, octvc1_rc2string(rc));
    return 1;
  }
  zlqtc_rtp_global_stats_t& g = stats.stats;
  g.NumMember = session_rsp.ulNumMember;
  g.NumSender = session_rsp.ulNumSender;
  g.SessionStartTime = session_rsp.ulSessionStartTime;
  g.RxByePktCnt = session_rsp.ulRxByePktCnt;
  g.RxSenderJoinCnt = session_rsp.ulRxSenderJoinCnt;
  g.RxMemberJoinCnt = session_rsp.ulRxMemberJoinCnt;
  g.ErrCollisionCnt = session_rsp.ulErrCollisionCnt;
  g.ErrLoopCnt = session_rsp.ulErrLoopCnt;
  g.ErrRtcpPktInvalidCnt = session_rsp.ulErrRtcpPktInvalidCnt;
  LogSessionStats(session_rsp);

  auto member_cmd = octvc1::DefaultImage<tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD>();
  member_cmd.SubObjectIdGet.hObject = side.hRtpSession;
  member_cmd.SubObjectIdGet.ulGetMode = kGetModeThisObject;
  // ActivateMember stored this id from the module's reply; the session handle alone would not say
  // which member is meant.
  member_cmd.SubObjectIdGet.ulSubObjectId = side.ulRtpMemberId;
  tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_RSP member_rsp;
  rc = zlq_execute(&ctx, member_cmd, member_rsp);
  // The session-wide figures are already in stats by now, so a return of 1 can come with
  // stats.stats filled and local_stats still zero.
  if (rc != cOCTVC1_RC_OK) {
    ZLQTC_ERROR(
        "Error: tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD failed (Side %s), rc = 0x%08x (%s)\n",
        side.name, rc, octvc1_rc2string(rc));
    return 1;
  }
  // Both words are copied in the module's order, high word first, so a reader has to join them as
  // Counter64 does.
  for (int i = 0; i < 2; ++i) {
    stats.local_stats.ReceivedPktCnt[i] = member_rsp.aulReceivedPktCnt[i];
    stats.local_stats.ReceivedByteCnt[i] = member_rsp.aulReceivedByteCnt[i];
  }
  LogMemberStats(member_rsp);
  return 0;
}

}  // namespace

extern "C" int zlqtc_rtp_get_status(uint32_t session_id, int rtp_a, zlqtc_rtp_stats_t* stats) {
  if (stats == nullptr) return -1;
  *stats = zlqtc_rtp_stats_t{};  // nothing stale is left for the caller to read
  tOCTVOCSAMPLES_APP_CTX* ctx = nullptr;
  tOCTVOCSAMPLES_APP_CTX_RTP_SESSION* slot = nullptr;
  // A bad or unused id gives -1, as does a null stats, while a command that fails on the module
  // gives 1.
  if (zlq_find_session(session_id, &ctx, &slot) != 0) return -1;
  // The lock stays held through both commands, so a free from another thread cannot close the
  // side's handles between them.
  zlq::MutexLock guard(ctx->lock);
  if (slot->init == kZlqSlotFree) return -1;  // freed between the lookup and the lock
  // Any value of rtp_a other than ZLQTC_RTP_SESSION_A selects side B; no value is rejected.
  return ReadSideStats(*ctx, rtp_a == ZLQTC_RTP_SESSION_A ? slot->rtp_a : slot->rtp_b, *stats);
}
