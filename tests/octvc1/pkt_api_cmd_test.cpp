// Commands end to end over the fake transport, the test playing the module:
// execute and asynchronous send, response matching, timers, rejects,
// events and data, and termination of waiting callers.
#include <cstring>
#include <future>
#include <thread>

#include "zlq_wire/byte_order.h"
#include "octosal.h"
#include "testsupport/module_frames.h"
#include "pkt_api_fixture.h"

namespace {

using namespace octvc1;
using namespace modulesim;

// Byte offset of the transaction id, the second word of the message header. It applies to a bare
// message as it stands and to a frame after adding kMsg.
constexpr size_t kMsgHeaderTid = 4;

// Builds the module's refusal of a command: a 32-byte message, the 24-byte header plus two words.
// The first word is the transaction the module expected, the second the type and id word of the
// refused command. 0xE0000000 sets all three type bits, which marks a supervisory message.
Bytes Reject(const Bytes& cmd, uint32_t expected_tid) {
  Bytes f = Response(cmd, 0, 32, cOCTVC1_MSG_TYPE_SUPERVISORY);
  StoreBe32(&f[kMsg + 8], 0xE0000000u | cOCTVC1_CTRL_MSG_MODULE_REJECT_SPV_CID);
  StoreBe32(&f[kMsg + 24], expected_tid);
  StoreBe32(&f[kMsg + 28], LoadBe32(&cmd[kMsg + 8]));
  return f;
}

// Lays out 14 bytes of Ethernet header, one packet word, the 28-byte F header and then the event,
// which starts at 46. The event's claimed length is separate from the bytes that really follow, so
// a test can make the two disagree.
Bytes EventFrame(uint32_t event_len, uint32_t bytes_after_f) {
  Bytes f(18 + 28 + bytes_after_f, 0x33);
  std::memcpy(&f[0], fake::kLocalMac, 6);
  std::memcpy(&f[6], kModuleMac, 6);
  f[12] = 0x52;
  f[13] = 0x00;
  // The top byte holds packet format 6 and the low bits the length counted from this word on. With
  // 100 bytes after the F header that is 4 + 28 + 100 = 132, in a frame of 146.
  StoreBe32(&f[14], (6u << 24) | (4 + 28 + bytes_after_f));
  StoreBe32(&f[18 + 24], 1);  // sub-type: event
  StoreBe32(&f[46], event_len);
  StoreBe32(&f[50], 0x00044001);
  return f;
}

// The parameters keep a raw pointer into the caller's buffer, so the buffer must outlive them and
// must not be resized in between.
tOCTVC1_PKT_API_INST_RECV_PARMS RecvParms(uint32_t mask, uint32_t timeout_ms, Bytes* buf) {
  tOCTVC1_PKT_API_INST_RECV_PARMS r{};
  r.PktRcvMask = mask;
  r.ulTimeoutMs = timeout_ms;
  r.pPayload = buf->data();
  r.ulMaxPayloadLength = static_cast<tOCT_UINT32>(buf->size());
  return r;
}

class PktApiCmdTest : public PktApiTest {
 protected:
  void SetUp() override {
    PktApiTest::SetUp();
    // Shortens the wait of commands that expect no response, so a test that receives without a
    // limit still ends after about 30 ms.
    parms_.ulNoResponseCmdTimeoutMs = 30;
  }
  // Brings up the instance, one connection and one session, in the order in which each needs the
  // one before. Tests change parms_ before calling this, since the settings are handed over in
  // Init.
  void Open() {
    Init();
    tOCTVC1_PKT_API_CNCT_OPEN_PARMS p{};
    std::memcpy(p.abyRemoteMac, kModuleMac, 6);
    ASSERT_EQ(OctVc1PktApiCnctOpen(inst_, &p), 0u);
    cnct_ = p.pConnection;
    sess_ = OpenSess(cnct_);
  }
  tOCT_UINT32 Execute(Bytes* cmd, Bytes* rsp, tOCT_UINT32 timeout_ms = 0,
                      tOCTVC1_PKT_API_CMD_EXECUTE_PARMS* out = nullptr) {
    // The initialiser goes by position: timeout, command, response capacity, received length,
    // response buffer and two more zeros. A changed field order in the structure would mix these
    // up.
    tOCTVC1_PKT_API_CMD_EXECUTE_PARMS p{
        timeout_ms, cmd->data(), static_cast<tOCT_UINT32>(rsp->size()), 0, rsp->data(), 0, 0};
    tOCT_UINT32 rc = OctVc1PktApiSessCmdExecute(sess_, &p);
    // Copied out on failure too, so a test can look at the received length after a timeout or a
    // truncation.
    if (out) *out = p;
    return rc;
  }
  // Sends a command asynchronously on `sess`; the frame the module got.
  Bytes SendAsync(tPOCTVC1_PKT_API_SESS sess, uint32_t cmd_id) {
    Bytes cmd = Command(24, cmd_id);
    // A timeout of 0 leaves the choice to the library, which takes the instance's own timer for an
    // ordinary command.
    tOCTVC1_PKT_API_CMD_SEND_PARMS p{0, nullptr, cmd.data()};
    EXPECT_EQ(OctVc1PktApiSessCmdSend(sess, &p), 0u);
    return wire_.Next();
  }
  // The module side: answers the next command with `rc` and `length` bytes.
  std::thread Answer(uint32_t rc, uint32_t length) {
    // The arguments are captured by value because the thread outlives this call. The caller has to
    // join the thread before it is destroyed or assigned again.
    return std::thread([this, rc, length] {
      Bytes cmd = wire_.Next();
      if (!cmd.empty()) wire_.Send(Response(cmd, rc, length));
    });
  }
  // What the statistics of the instance, the connection or the session
  // say; cleared after reading when `clear`.
  struct Figures {
    // One shape for all three levels, so a single loop can check them. The functions below fill it
    // by position, which makes the field order matter.
    const char* what;
    uint32_t open_cncts, open_sessions, sent, recv, lowest, highest;
  };
  Figures InstFigures(bool clear) {
    tOCTVC1_PKT_API_INST_STATS_PARMS s{};
    s.fClear = clear;
    EXPECT_EQ(OctVc1PktApiInstStats(inst_, &s), 0u);
    return {"instance",          s.ulOpenConnectionCnt, s.ulOpenSessionCnt,    s.ulTotalPktSentCnt,
            s.ulTotalPktRecvCnt, s.ulLowestRoundTripMs, s.ulHighestRoundTripMs};
  }
  // The connection has no count of open connections, so that figure is a plain 0.
  Figures CnctFigures(bool clear) {
    tOCTVC1_PKT_API_CNCT_STATS_PARMS s{};
    s.fClear = clear;
    EXPECT_EQ(OctVc1PktApiCnctStats(cnct_, &s), 0u);
    return {"connection",          0,
            s.ulOpenSessionCnt,    s.ulTotalPktSentCnt,
            s.ulTotalPktRecvCnt,   s.ulLowestRoundTripMs,
            s.ulHighestRoundTripMs};
  }
  // A session has neither open count; both are 0 here, and the expected values in the statistics
  // test allow for that.
  Figures SessFigures(bool clear) {
    tOCTVC1_PKT_API_SESS_STATS_PARMS s{};
    s.fClear = clear;
    EXPECT_EQ(OctVc1PktApiSessStats(sess_, &s), 0u);
    return {"session", 0, 0, s.ulPktSentCnt, s.ulPktRecvCnt, s.ulLowestRoundTripMs, s.ulHighestRoundTripMs};
  }
  // Reads without clearing, so it can be called several times in a test without disturbing the
  // counters.
  tOCTVC1_PKT_API_INST_STATS_PARMS Stats() {
    tOCTVC1_PKT_API_INST_STATS_PARMS s{};
    OctVc1PktApiInstStats(inst_, &s);
    return s;
  }
  tPOCTVC1_PKT_API_CNCT cnct_ = nullptr;
  tPOCTVC1_PKT_API_SESS sess_ = nullptr;
};

TEST_F(PktApiCmdTest, ExecuteStampsAndMatches) {
  Open();
  Bytes rsp(64);
  for (uint32_t tid = 0; tid < 3; ++tid) {
    // Built anew in each round, because the library stamps the caller's buffer: the R bit set by
    // the first send would otherwise still be there in the second.
    Bytes cmd = Command(28, 0x0011001D);
    std::promise<Bytes> sent;
    std::thread module([&] {
      Bytes frame = wire_.Next();
      // Set even when no frame arrived, so the get() below returns an empty frame, which the size
      // check reports, instead of throwing.
      sent.set_value(frame);
      if (!frame.empty()) wire_.Send(Response(frame, 0, 40));
    });
    tOCTVC1_PKT_API_CMD_EXECUTE_PARMS p{};
    EXPECT_EQ(Execute(&cmd, &rsp, 0, &p), 0u);
    // The join comes before the first ASSERT: leaving the test with a running std::thread would
    // end the whole program.
    module.join();
    Bytes frame = sent.get_future().get();
    ASSERT_EQ(frame.size(), kMsg + 28);
    EXPECT_EQ(LoadBe32(&frame[kMsg + 4]), tid);
    EXPECT_EQ(LoadBe32(&frame[kMsg + 12]), sess_->hSession.load());
    // The user word on the wire carries the library's own queue tag in native order, in place of
    // the caller's value. The module sends it back, and the library puts 0x12345678 in the
    // response again.
    EXPECT_EQ(LoadNative32(&frame[kMsg + 20]), 5u);  // the tag: the first synchronous queue
    // Only the first command of a session carries the R bit; transaction ids count up from 0.
    bool first = tid == 0;
    EXPECT_EQ((LoadBe32(&frame[kMsg + 8]) & cOCTVC1_MSG_R_BIT) != 0, first);
    EXPECT_EQ((LoadBe32(&cmd[8]) & cOCTVC1_MSG_R_BIT) != 0, first);  // the caller's buffer too
    EXPECT_EQ(p.ulRcvRspLength, 40u);
    EXPECT_EQ(LoadNative32(&rsp[20]), 0x12345678u);  // the caller's word restored
    EXPECT_EQ(LoadBe32(&rsp[4]), tid);
  }
  tOCTVC1_PKT_API_SESS_STATS_PARMS s{};
  OctVc1PktApiSessStats(sess_, &s);
  EXPECT_EQ(s.ulPktSentCnt, 3u);
  EXPECT_EQ(s.ulPktRecvCnt, 3u);
}

// Two commands answered after 20 and 40 ms: the counters and round trips
// of the instance, the connection and the session, then their clearing.
TEST_F(PktApiCmdTest, StatisticsCountRealTrafficAndClearKeepsOpenCounts) {
  Open();
  Bytes rsp(64);
  // Upper bound for the round trips. It is measured around the whole call, so it cannot be shorter
  // than what the library measured inside.
  uint32_t longest_wait = 0;
  for (uint32_t delay_ms : {20u, 40u}) {
    // The delay is captured by value, while the rest is shared by reference; the join below keeps
    // those references valid.
    std::thread module([&, delay_ms] {
      Bytes cmd = wire_.Next();
      OctOsalSleepMs(nullptr, delay_ms);
      if (!cmd.empty()) wire_.Send(Response(cmd, 0, 24));
    });
    Bytes cmd = Command(24, 0x00110001);
    uint32_t start = OctOsalGetTimeMs(nullptr);
    tOCTVC1_PKT_API_CMD_EXECUTE_PARMS p{};
    EXPECT_EQ(Execute(&cmd, &rsp, 0, &p), 0u);
    uint32_t waited = PktApiInstCalcElapsedTimeMs(OctOsalGetTimeMs(nullptr), start);
    module.join();
    EXPECT_GE(p.ulRoundTripMs, delay_ms);
    EXPECT_LE(p.ulRoundTripMs, waited);
    longest_wait = std::max(longest_wait, waited);
  }
  // The entries are evaluated in order, so the instance is cleared before the connection and the
  // session are read. These must still show their two packets: each level has its own counters,
  // and a clear at one does not reach the others.
  const Figures before[] = {InstFigures(true), CnctFigures(true), SessFigures(true)};
  const Figures after[] = {InstFigures(false), CnctFigures(false), SessFigures(false)};
  // The last 0 is the filler from SessFigures, not a closed session.
  const uint32_t open_sessions[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    const Figures& f = before[i];
    EXPECT_EQ(f.sent, 2u) << f.what;
    EXPECT_EQ(f.recv, 2u) << f.what;
    EXPECT_GE(f.lowest, 20u) << f.what;
    // The two delays of 20 and 40 ms are there to make the lowest and the highest round trip
    // differ, so one stored in the place of the other is noticed.
    EXPECT_LT(f.lowest, f.highest) << f.what;
    EXPECT_GE(f.highest, 40u) << f.what;
    EXPECT_LE(f.highest, longest_wait) << f.what;
    // A clear keeps only the open counts.
    const Figures& g = after[i];
    EXPECT_EQ(g.open_sessions, open_sessions[i]) << g.what;
    EXPECT_EQ(g.sent + g.recv + g.lowest + g.highest, 0u) << g.what;
  }
  EXPECT_EQ(InstFigures(false).open_cncts, 1u);
}

TEST_F(PktApiCmdTest, ResponseLongerThanTheBuffer) {
  Open();
  Bytes cmd = Command(24, 0x00110001);
  // 16 bytes less than the 300-byte answer.
  Bytes rsp(284);
  std::thread module = Answer(0, 300);
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS p{};
  EXPECT_EQ(Execute(&cmd, &rsp, 0, &p), cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE);
  module.join();
  // The length reported is that of the whole response, not the 284 bytes copied, so a caller can
  // tell how much is lacking.
  EXPECT_EQ(p.ulRcvRspLength, 300u);
  // The last byte of the buffer is filled too: the part that fits is delivered in full.
  EXPECT_EQ(rsp[283], 0x77);
  // The thread variable is used again, which works only because it was joined first; assigning to
  // a running std::thread ends the program.
  module = Answer(0x00120005, 300);
  EXPECT_EQ(Execute(&cmd, &rsp), 0x00120005u);  // the module's own result wins
  module.join();
}

TEST_F(PktApiCmdTest, TimerEndsTheWaitAndLateResponsesAreCounted) {
  Open();
  Bytes cmd = Command(24, 0x00110001);
  Bytes rsp(64);
  tOCTVC1_PKT_API_CMD_EXECUTE_PARMS p{};
  // Nobody plays the module here, so only the 30 ms timer can end the call.
  EXPECT_EQ(Execute(&cmd, &rsp, 30, &p), cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(p.ulRcvRspLength, 0u);
  Bytes sent = wire_.Next();
  ASSERT_FALSE(sent.empty());
  ASSERT_TRUE(wire_.Send(Response(sent, 0, 24)));
  // Someone receiving dispatches it: too late.
  Bytes buf(64);
  // The late answer is dispatched and counted but not handed out, so the receiver sees just its
  // own timeout.
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 100, &buf);
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(Stats().ulTotalPktTimeoutCnt, 1u);
  EXPECT_EQ(Stats().ulTotalPktLateRspCnt, 1u);
  // The free packet is back: the next execute is served.
  std::thread module = Answer(0, 24);
  EXPECT_EQ(Execute(&cmd, &rsp), 0u);
  module.join();
}

TEST_F(PktApiCmdTest, AsyncNoResponseCommandCompletesWithSuccess) {
  Open();
  Bytes reset = Command(24, 0x0011401C);
  // The address of wire_ serves only as a recognisable context value; it is compared below and
  // never followed.
  tOCTVC1_PKT_API_CMD_SEND_PARMS send{0, &wire_, reset.data()};
  ASSERT_EQ(OctVc1PktApiSessCmdSend(sess_, &send), 0u);
  Bytes buf(64);
  // Receives without a limit, so the call returns only because the command completes by itself
  // when its 30 ms timer runs out.
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 0xFFFFFFFFu, &buf);
  ASSERT_EQ(OctVc1PktApiInstRecv(inst_, &r), 0u);
  EXPECT_EQ(r.RcvPktType, cOCTVC1_PKT_API_RCV_PKT_TYPE_RSP);
  EXPECT_EQ(r.Info.Rsp.ulReturnCode, 0u);
  EXPECT_EQ(r.Info.Rsp.ulCmdId, 0x0011401Cu);
  EXPECT_EQ(r.Info.Rsp.pUserCmdContext, &wire_);
  EXPECT_EQ(r.pSession, sess_);
  // The expiry is the normal end of such a command and must not appear as a timeout.
  EXPECT_EQ(Stats().ulTotalPktTimeoutCnt, 0u);
}

// The timer a command gets, read from its waiting packet.
TEST_F(PktApiCmdTest, TimeoutChosenFromCommandFlags) {
  struct Case {
    // With flag processing on, the flag bits in the id outrank the time asked for: 0x8000 in
    // 0x0011800F gives 300000 ms and 0x4000 in 0x0011401C gives 30, though both ask for 20.
    // Otherwise a nonzero request is used as it is, and 0 means the instance's 5000.
    tOCT_UINT32 flags_on, cmd_id, asked_ms, expected_ms;
  } cases[] = {
      {1, 0x0011800F, 20, 300000},  // long command
      {1, 0x0011401C, 20, 30},      // no response expected
      {1, 0x00110001, 20, 20},      // the caller's
      {1, 0x00110001, 0, 5000},     // the instance's
      {0, 0x0011800F, 20, 20},      // flags ignored
      {0, 0x0011401C, 0, 5000},
  };
  for (const Case& c : cases) {
    // The setting is handed over at init, so each case opens an instance of its own and terminates
    // it at the end of the round.
    parms_.ulCmdFlagsProcessingEnableFlag = c.flags_on;
    Open();
    Bytes cmd = Command(24, c.cmd_id);
    tOCTVC1_PKT_API_CMD_SEND_PARMS send{c.asked_ms, nullptr, cmd.data()};
    ASSERT_EQ(OctVc1PktApiSessCmdSend(sess_, &send), 0u);
    // Looks into the queue directly: the packet at the head of the ready list is the command just
    // sent, and no waiting is needed to learn its timer.
    tPKTAPI_PKT_INF* waiting = inst_->paPktQ[kQueueAsyncCmd].aQueue[kListReady].pPktHead;
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->ulTimeoutMs, c.expected_ms) << std::hex << c.cmd_id << " flags " << c.flags_on;
    // The command is still unanswered, so the termination has to be a forced one.
    tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
    ASSERT_EQ(OctVc1PktApiInstTerm(inst_, &force), 0u);
    // Takes the sent frame off the wire, so that it is not left over for the next case.
    wire_.Next();
  }
}

TEST_F(PktApiCmdTest, CommandsThatDoNotFitAreRefused) {
  Open();
  Bytes rsp(64);
  for (uint32_t length : {1473u, 23u, 0u}) {
    Bytes cmd = Command(length, 0x00110001);
    // The buffer is made larger than any length claimed in the header, so even a library that read
    // that many bytes would stay inside it.
    cmd.resize(std::max<size_t>(cmd.size(), 1500));
    EXPECT_EQ(Execute(&cmd, &rsp), cOCTVC1_PKT_API_RC_BAD_PARAM) << length;
  }
  Bytes no_id = Command(24, 0);
  EXPECT_EQ(Execute(&no_id, &rsp), cOCTVC1_PKT_API_RC_BAD_PARAM);
  // A refused command must not have put anything on the wire.
  EXPECT_TRUE(wire_.Next(50).empty());
  // Every packet is free again.
  for (uint32_t q = kQueueFirstSync; q < inst_->ulPktQCnt; ++q)
    EXPECT_EQ(PktApiPktQueueCountGet(kListFree, &inst_->paPktQ[q]), 1u);
}

TEST_F(PktApiCmdTest, AllSyncPacketsBusy) {
  parms_.ulMaxSyncCmd = 1;
  Open();
  Bytes cmd = Command(24, 0x00110001);
  Bytes rsp(64);
  // The launch policy matters: a deferred call would run only at get(), and no frame would arrive
  // below.
  auto first = std::async(std::launch::async, [&] {
    // The thread works on its own copies, since Execute writes into both buffers while the test
    // uses its own pair.
    Bytes c = cmd, r(64);
    return Execute(&c, &r);
  });
  Bytes sent = wire_.Next();  // the first execute holds the only packet now
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(Execute(&cmd, &rsp), cOCTVC1_PKT_API_RC_INST_SYNC_TOOMANY);
  ASSERT_TRUE(wire_.Send(Response(sent, 0, 24)));
  EXPECT_EQ(first.get(), 0u);
}

TEST_F(PktApiCmdTest, TwoExecutesServedByOneReceiver) {
  Open();
  auto run = [&] {
    Bytes c = Command(24, 0x00110001), r(64);
    return Execute(&c, &r);
  };
  auto a = std::async(std::launch::async, run);
  auto b = std::async(std::launch::async, run);
  Bytes one = wire_.Next(), two = wire_.Next();
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  // The answers go out in reverse order, so whichever caller takes a frame off the wire, the
  // result has to reach the one whose command it answers.
  ASSERT_TRUE(wire_.Send(Response(two, 0, 24)));
  ASSERT_TRUE(wire_.Send(Response(one, 0, 24)));
  EXPECT_EQ(a.get(), 0u);
  EXPECT_EQ(b.get(), 0u);
}

TEST_F(PktApiCmdTest, EightExecutesAnsweredInReverseOrderAndTheNinthRefused) {
  Open();
  std::vector<std::future<std::pair<tOCT_UINT32, uint32_t>>> runs;
  for (uint32_t i = 0; i < 8; ++i) {
    // i is captured by value because the loop moves on while the thread runs. It gives each
    // command its own id, 0x00110001 to 0x00110008.
    runs.push_back(std::async(std::launch::async, [this, i] {
      Bytes c = Command(24, 0x00110001 + i), r(64);
      tOCT_UINT32 rc = Execute(&c, &r);
      return std::make_pair(rc, LoadBe32(&r[8]) & cOCTVC1_MSG_ID_MASK);  // the answer it got
    }));
  }
  std::vector<Bytes> sent;
  // Once all eight frames are out, every synchronous packet is in use, and the ninth execute can
  // be tried without a race.
  for (int i = 0; i < 8; ++i) {
    sent.push_back(wire_.Next());
    ASSERT_FALSE(sent.back().empty());
  }
  Bytes cmd = Command(24, 0x00110001), rsp(64);
  EXPECT_EQ(Execute(&cmd, &rsp), cOCTVC1_PKT_API_RC_INST_SYNC_TOOMANY);
  for (auto it = sent.rbegin(); it != sent.rend(); ++it) ASSERT_TRUE(wire_.Send(Response(*it, 0, 24)));
  for (uint32_t i = 0; i < 8; ++i) {
    auto [rc, answered_id] = runs[i].get();
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(answered_id, 0x00110001 + i);  // each caller got its own answer
  }
}

TEST_F(PktApiCmdTest, LateAnswerNeverReachesTheNextCommand) {
  Open();
  Bytes cmd = Command(24, 0x00110001);
  Bytes rsp(64);
  EXPECT_EQ(Execute(&cmd, &rsp, 30), cOCTVC1_PKT_API_RC_TIMEOUT);
  Bytes late = wire_.Next();
  ASSERT_FALSE(late.empty());
  auto next = std::async(std::launch::async, [&] {
    Bytes c = Command(24, 0x00110002), r(64);
    tOCT_UINT32 rc = Execute(&c, &r);
    return std::make_pair(rc, LoadBe32(&r[kMsgHeaderTid]));
  });
  Bytes current = wire_.Next();
  ASSERT_FALSE(current.empty());
  // The timed-out command was transaction 0 and the current one is 1. The queue tag alone would
  // match the late answer to the new command, so the transaction id has to be compared as well.
  ASSERT_TRUE(wire_.Send(Response(late, 0, 24)));  // same queue tag, earlier transaction
  ASSERT_TRUE(wire_.Send(Response(current, 0, 24)));
  auto [rc, tid] = next.get();
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(tid, 1u);
  EXPECT_EQ(Stats().ulTotalPktLateRspCnt, 1u);
}

// A module that rejects every copy cannot keep the command waiting past the
// deadline it had when it was first sent.
TEST_F(PktApiCmdTest, EndlessRejectsEndAtTheFirstDeadline) {
  Open();
  std::atomic<bool> done{false};
  std::atomic<int> rejects{0};
  // Bounds the module's loop, so a library that kept re-sending forever would fail the check below
  // instead of hanging the test.
  constexpr int kGiveUp = 200000;
  std::thread module([&] {
    while (!done && rejects < kGiveUp) {
      // The short wait lets the thread notice `done` soon after the frames stop.
      Bytes f = wire_.Next(20);
      if (f.empty()) continue;
      // Names the transaction just received as the expected one, so the refused range is that one
      // command. A re-send takes a new transaction id, which the next reject then names.
      wire_.Send(Reject(f, LoadBe32(&f[kMsg + 4])));
      ++rejects;
    }
  });
  Bytes cmd = Command(24, 0x00110001), rsp(64);
  EXPECT_EQ(Execute(&cmd, &rsp, 100), cOCTVC1_PKT_API_RC_TIMEOUT);
  done = true;
  module.join();
  EXPECT_LT(rejects.load(), kGiveUp);  // it ended while the module still refused
  // Makes sure that the module did refuse something, as the timeout alone would also come from a
  // silent module.
  EXPECT_GT(rejects.load(), 0);
}

TEST_F(PktApiCmdTest, ResponseFromAnEarlierSessionIsInvalid) {
  Open();
  Bytes cmd = Command(24, 0x00110001);
  tOCTVC1_PKT_API_CMD_SEND_PARMS send{0, nullptr, cmd.data()};
  ASSERT_EQ(OctVc1PktApiSessCmdSend(sess_, &send), 0u);
  // Keeps the frame of the first session, whose handle the answer repeats after that session is
  // closed.
  Bytes old = wire_.Next();
  tOCTVC1_PKT_API_SESS_CLOSE_PARMS close{0};
  ASSERT_EQ(OctVc1PktApiSessClose(sess_, &close), 0u);
  // The new session is on the same connection, so only the session handle tells the old answer
  // from a current one.
  sess_ = OpenSess(cnct_);
  auto exec = std::async(std::launch::async, [&] {
    Bytes c = Command(24, 0x00110001), r(64);
    return Execute(&c, &r);
  });
  Bytes current = wire_.Next();
  ASSERT_TRUE(wire_.Send(Response(old, 0, 24)));  // names the closed session
  ASSERT_TRUE(wire_.Send(Response(current, 0, 24)));
  EXPECT_EQ(exec.get(), 0u);
  // An answer for a closed session counts as invalid, unlike a late one for a session that is
  // still open.
  EXPECT_EQ(Stats().ulTotalPktInvalidCnt, 1u);
}

TEST_F(PktApiCmdTest, RejectResendsTheRefusedCommands) {
  Open();
  std::vector<Bytes> sent;
  for (int i = 0; i < 3; ++i) {
    Bytes cmd = Command(24, 0x00120028 + i);
    tOCTVC1_PKT_API_CMD_SEND_PARMS send{0, nullptr, cmd.data()};
    ASSERT_EQ(OctVc1PktApiSessCmdSend(sess_, &send), 0u);
    sent.push_back(wire_.Next());
  }
  // The module expected transaction 1 and refuses 2: commands 1 and 2 again.
  ASSERT_TRUE(wire_.Send(Reject(sent[2], 1)));
  Bytes buf(64);
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 0, &buf);  // one round
  // A re-send completes nothing, so the receiver still gets its timeout.
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  // The receiver re-sent them itself: it had nobody to wake, least of all itself.
  pollfd wake{static_cast<fake::Handle*>(inst_->hTransportLoopback)->read_fd, POLLIN, 0};
  // Polls without waiting; 0 means that there is no wake-up in the loopback.
  EXPECT_EQ(poll(&wake, 1, 0), 0);
  for (uint32_t i : {1u, 2u}) {
    Bytes again = wire_.Next();
    ASSERT_EQ(again.size(), kMsg + 24);
    EXPECT_EQ(LoadBe32(&again[kMsg + 8]) & cOCTVC1_MSG_ID_MASK, 0x00120028u + i);
    // Every re-sent command carries the R bit, though neither of the two was the first of its
    // session.
    EXPECT_NE(LoadBe32(&again[kMsg + 8]) & cOCTVC1_MSG_R_BIT, 0u);
    // Transactions 0 to 2 are used up, so command 1 goes out again as 3 and command 2 as 4.
    EXPECT_EQ(LoadBe32(&again[kMsg + 4]), 2 + i);  // new transaction ids
  }
  EXPECT_TRUE(wire_.Next(50).empty());
  // One reject counts once, however many commands it sends again.
  EXPECT_EQ(Stats().ulTotalPktRejectCnt, 1u);
}

TEST_F(PktApiCmdTest, EventsQueueUntilReadAndOverflowIsCounted) {
  Open();
  Bytes buf(256);
  tOCTVC1_PKT_API_INST_RECV_PARMS r =
      RecvParms(cOCTVC1_PKT_API_RCV_MASK_DATA, 0, &buf);  // dispatches without reading events
  // Nine events against room for eight: the last one is dropped and counted, and the eight before
  // it stay queued.
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(wire_.Send(EventFrame(40, 100)));
    EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  }
  EXPECT_EQ(Stats().ulTotalPktDropEventCnt, 1u);
  EXPECT_EQ(Stats().ulTotalPktRecvEventCnt, 8u);
  r.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_EVENT;
  ASSERT_EQ(OctVc1PktApiInstRecv(inst_, &r), 0u);
  EXPECT_EQ(r.RcvPktType, cOCTVC1_PKT_API_RCV_PKT_TYPE_EVENT);
  EXPECT_EQ(r.ulRcvPayloadLength, 40u);  // the event's length, not the frame's
  EXPECT_EQ(r.Info.Evt.ulEvtId, 0x00044001u);
  EXPECT_EQ(r.pConnection, cnct_);
  // The payload starts at the event header, whose first word is the length; the library has left
  // it in network order.
  EXPECT_EQ(LoadBe32(&buf[0]), 40u);
}

TEST_F(PktApiCmdTest, ReceiveEdges) {
  Open();
  Bytes buf(16);
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(0, 0xFFFFFFFFu, &buf);
  // An empty mask returns at once even with an unlimited timeout, since nothing could ever end the
  // wait.
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);  // nothing asked for
  r.PktRcvMask = cOCTVC1_PKT_API_RCV_MASK_DATA;
  r.ulTimeoutMs = 0;
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  // A data frame longer than the caller's buffer.
  Bytes data = EventFrame(40, 100);
  StoreBe32(&data[18 + 24], 2);  // sub-type 2: data
  ASSERT_TRUE(wire_.Send(data));
  r.ulTimeoutMs = 1000;
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_INST_RSP_TRUNCATE);
  // 28 bytes of F header and 100 after it. As with responses, this is the full length, not the 16
  // bytes that fitted.
  EXPECT_EQ(r.ulRcvPayloadLength, 128u);  // from the F header on
  EXPECT_EQ(r.Info.Data.ulPktFormat, 6u);
  EXPECT_EQ(r.Info.Data.ulPktSubType, 2u);
}

// Frames the dispatcher must drop without harm.
TEST_F(PktApiCmdTest, StrayFramesAreDropped) {
  Open();
  Bytes cmd = Command(24, 0x00110001);
  auto exec = std::async(std::launch::async, [&] {
    Bytes r(64);
    return Execute(&cmd, &r);
  });
  Bytes sent = wire_.Next();
  ASSERT_FALSE(sent.empty());
  Bytes from_nobody = Response(sent, 0, 24);
  // A connection slot that is not in use may hold a null MAC as well, so comparing addresses alone
  // could match this frame to it.
  std::memset(&from_nobody[6], 0, 6);  // null source MAC: no free slot may take it
  Bytes bad_tag = Response(sent, 0, 24);
  StoreNative32(&bad_tag[kMsg + 20], 99);
  Bytes short_frame = Response(sent, 0, 24);
  short_frame.resize(40);
  Bytes other_fifo = Response(sent, 0, 24);
  StoreBe32(&other_fifo[18], 0);
  for (const Bytes& f : {from_nobody, bad_tag, short_frame, other_fifo}) ASSERT_TRUE(wire_.Send(f));
  ASSERT_TRUE(wire_.Send(Response(sent, 0, 24)));
  EXPECT_EQ(exec.get(), 0u);
  // Four frames were sent but three count as invalid: not every dropped frame is an invalid one.
  // The good answer went out last, so all four had been dispatched by the time the execute
  // returned.
  EXPECT_EQ(Stats().ulTotalPktInvalidCnt, 3u);
}

// One malformed frame at a time while a command waits: each is dropped and
// counted invalid, and the command still gets its own answer.
TEST_F(PktApiCmdTest, MalformedFramesAreDroppedAndCounted) {
  Open();
  Bytes cmd = Command(24, 0x00110001);
  tOCTVC1_PKT_API_CMD_SEND_PARMS send{0, nullptr, cmd.data()};
  // An asynchronous send leaves no thread receiving, so each frame below is dispatched by the
  // test's own call and its count can be checked right away.
  ASSERT_EQ(OctVc1PktApiSessCmdSend(sess_, &send), 0u);
  Bytes sent = wire_.Next();
  ASSERT_FALSE(sent.empty());
  const Bytes good = Response(sent, 0, 24);
  // Starts from a fresh copy of the good response each time, so a case has just the one fault it
  // is named after.
  auto damaged = [&](auto change) {
    Bytes f = good;
    change(f);
    return f;
  };
  struct Case {
    const char* what;
    Bytes frame;
  } cases[] = {
      {"ethertype", damaged([](Bytes& f) { f[13] = 0x01; })},
      {"control-protocol bits", damaged([](Bytes& f) { StoreBe32(&f[14], LoadBe32(&f[14]) | 0x800); })},
      {"cut inside the message header", damaged([](Bytes& f) { f.resize(kMsg + 20); })},
      {"octpkt length inside the header", damaged([](Bytes& f) { StoreBe32(&f[14], 4 + 12 + 10); })},
      {"message length below a header", damaged([](Bytes& f) { StoreBe32(&f[kMsg], 12); })},
      {"message length zero", damaged([](Bytes& f) { StoreBe32(&f[kMsg], 0); })},
      {"command type",
       damaged([](Bytes& f) { StoreBe32(&f[kMsg + 8], LoadBe32(&f[kMsg + 8]) & 0x1FFFFFFF); })},
      {"unknown type", damaged([](Bytes& f) {
         StoreBe32(&f[kMsg + 8], (LoadBe32(&f[kMsg + 8]) & 0x1FFFFFFF) | (2u << 29));
       })},
      {"supervisory, not a reject", damaged([](Bytes& f) { StoreBe32(&f[kMsg + 8], 0xE0100002u); })},
      {"reject cut short", damaged([](Bytes& f) { StoreBe32(&f[kMsg + 8], 0xE0100001u); })},
      {"queue tag out of range", damaged([](Bytes& f) { StoreNative32(&f[kMsg + 20], 0xFFFF); })},
      {"session of nobody",
       damaged([](Bytes& f) { StoreBe32(&f[kMsg + 12], LoadBe32(&f[kMsg + 12]) + 0x10000); })},
      {"sender of no connection", damaged([](Bytes& f) { f[11] ^= 0x40; })},
      {"event header cut", damaged([](Bytes& f) {
         // Both lengths agree here, 20 being 4 plus 16, so the fault left is that the F header has
         // 16 of its 28 bytes.
         StoreBe32(&f[14], (6u << 24) | 20);
         f.resize(18 + 16);
       })},
      {"event length below its header", EventFrame(4, 40)},
      {"runt", Bytes(good.begin(), good.begin() + 10)},
  };
  Bytes buf(64);
  for (const Case& c : cases) {
    uint32_t before = Stats().ulTotalPktInvalidCnt;
    ASSERT_TRUE(wire_.Send(c.frame)) << c.what;
    // Asks for responses and events alike, so a bad frame that was accepted as either would be
    // returned in place of the timeout.
    tOCTVC1_PKT_API_INST_RECV_PARMS r =
        RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP | cOCTVC1_PKT_API_RCV_MASK_EVENT, 0, &buf);
    EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT) << c.what;
    EXPECT_EQ(Stats().ulTotalPktInvalidCnt, before + 1) << c.what;
  }
  // The command must still be waiting: the undamaged answer completes it, which none of the bad
  // frames did.
  ASSERT_TRUE(wire_.Send(good));
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 1000, &buf);
  ASSERT_EQ(OctVc1PktApiInstRecv(inst_, &r), 0u);
  EXPECT_EQ(r.Info.Rsp.ulReturnCode, 0u);
  EXPECT_EQ(r.ulRcvPayloadLength, 24u);
}

// A custom transport that reports more bytes than the buffer it was given.
std::atomic<bool> g_overstate{false};
// Adds the false length only to frames from the module. A loopback handle is known by its
// extra_fd, and its wake-ups, like errors and empty reads, keep their true result.
tOCT_INT32 OverstatingRecv(tPOCT_VOID h, tOCT_UINT32 t, tOCT_UINT8* buf, tOCT_UINT32 max) {
  tOCT_INT32 n = fake::Recv(h, t, buf, max);
  bool is_loopback = static_cast<fake::Handle*>(h)->extra_fd >= 0;
  return n > 0 && !is_loopback && g_overstate ? static_cast<tOCT_INT32>(max + 100) : n;
}

TEST_F(PktApiCmdTest, FrameLongerThanTheBufferIsDroppedAndCounted) {
  parms_.TransportFunc.pfnTransportApiRecv = OverstatingRecv;
  Open();
  Bytes sent = SendAsync(sess_, 0x00110001);
  ASSERT_FALSE(sent.empty());
  Bytes buf(64);
  g_overstate = true;
  ASSERT_TRUE(wire_.Send(Response(sent, 0, 24)));
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 0, &buf);
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  EXPECT_EQ(Stats().ulTotalPktInvalidCnt, 1u);
  // The frame counts as received as well as invalid.
  EXPECT_EQ(Stats().ulTotalPktRecvCnt, 1u);
  // The same answer, honestly reported, still completes the command.
  g_overstate = false;
  ASSERT_TRUE(wire_.Send(Response(sent, 0, 24)));
  r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 1000, &buf);
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), 0u);
}

// A custom transport whose frame sends can be made to fail, by error or
// by sending less than the whole frame; wake-ups always go through.
enum class SendFault { kNone, kError, kShort };
// Global because the transport takes a plain function pointer, which cannot carry the test object.
// TearDown sets it back so that no fault reaches the next test.
std::atomic<SendFault> g_send_fault{SendFault::kNone};
// In the kShort case the frame really goes out, one byte short, so the test finds it on the wire;
// in the kError case nothing is sent.
tOCT_INT32 FaultySend(tPOCT_VOID h, tPOCT_VOID ctx, const tOCT_UINT8* buf, tOCT_UINT32 len) {
  bool is_loopback = static_cast<fake::Handle*>(h)->extra_fd >= 0;
  switch (is_loopback ? SendFault::kNone : g_send_fault.load()) {
    case SendFault::kError:
      return -1;
    case SendFault::kShort:
      return fake::Send(h, ctx, buf, len - 1);
    case SendFault::kNone:
      break;
  }
  return fake::Send(h, ctx, buf, len);
}

class PktApiSendFaultTest : public PktApiCmdTest {
 protected:
  void SetUp() override {
    PktApiCmdTest::SetUp();
    parms_.TransportFunc.pfnTransportApiSend = FaultySend;
  }
  void TearDown() override {
    // Comes before the base TearDown, so that what is sent while closing down goes through.
    g_send_fault = SendFault::kNone;
    PktApiCmdTest::TearDown();
  }
  // Every packet of the command queues is back on its free list.
  void ExpectAllPacketsFree() {
    // The asynchronous queue holds as many packets as responses may be pending, while each
    // synchronous queue has just one.
    EXPECT_EQ(PktApiPktQueueCountGet(kListFree, &inst_->paPktQ[kQueueAsyncCmd]), parms_.ulMaxPendingRsp);
    for (uint32_t q = kQueueFirstSync; q < inst_->ulPktQCnt; ++q)
      EXPECT_EQ(PktApiPktQueueCountGet(kListFree, &inst_->paPktQ[q]), 1u) << "queue " << q;
  }
};

// A command the transport does not take whole: the transport error, its
// packet free again, its transaction id used up, nothing counted as sent.
TEST_F(PktApiSendFaultTest, FailedCommandSend) {
  Open();
  uint32_t tid = 0;
  for (SendFault fault : {SendFault::kError, SendFault::kShort}) {
    // Both ways to send are tried with both faults, four failures in all, so the next good command
    // has to carry transaction id 4.
    for (bool execute : {true, false}) {
      g_send_fault = fault;
      Bytes cmd = Command(24, 0x00110001), rsp(64);
      tOCTVC1_PKT_API_CMD_SEND_PARMS send{0, nullptr, cmd.data()};
      EXPECT_EQ(execute ? Execute(&cmd, &rsp) : OctVc1PktApiSessCmdSend(sess_, &send),
                cOCTVC1_PKT_API_RC_TRANSPORT_ERROR);
      ExpectAllPacketsFree();
      ++tid;
    }
  }
  // Only the two short sends left a frame on the wire. They are removed here, or the module thread
  // would answer one of them.
  wire_.Next(50);  // the short frames
  wire_.Next(50);
  g_send_fault = SendFault::kNone;
  std::promise<uint32_t> sent_tid;
  std::thread module([&] {
    Bytes cmd = wire_.Next();
    // A value is set even without a frame, so a missing command fails the comparison below rather
    // than leaving the future without a result.
    sent_tid.set_value(cmd.empty() ? 0xFFFFFFFFu : LoadBe32(&cmd[kMsg + kMsgHeaderTid]));
    if (!cmd.empty()) wire_.Send(Response(cmd, 0, 24));
  });
  Bytes cmd = Command(24, 0x00110001), rsp(64);
  EXPECT_EQ(Execute(&cmd, &rsp), 0u);
  module.join();
  EXPECT_EQ(sent_tid.get_future().get(), tid);
  tOCTVC1_PKT_API_SESS_STATS_PARMS stats{};
  OctVc1PktApiSessStats(sess_, &stats);
  EXPECT_EQ(stats.ulPktSentCnt, 1u);
  EXPECT_EQ(Stats().ulTotalPktSentCnt, 1u);
}

// A re-send after a reject that the transport refuses completes the
// command at once with the transport error.
TEST_F(PktApiSendFaultTest, FailedResendAfterAReject) {
  Open();
  auto exec = std::async(std::launch::async, [&] {
    Bytes c = Command(24, 0x00110001), r(64);
    return Execute(&c, &r);
  });
  // The first send has to be out before the fault is switched on, or that send would fail instead
  // of the re-send.
  Bytes sent = wire_.Next();
  ASSERT_FALSE(sent.empty());
  g_send_fault = SendFault::kError;
  ASSERT_TRUE(wire_.Send(Reject(sent, LoadBe32(&sent[kMsg + kMsgHeaderTid]))));
  EXPECT_EQ(exec.get(), cOCTVC1_PKT_API_RC_TRANSPORT_ERROR);
  ExpectAllPacketsFree();
  tOCTVC1_PKT_API_SESS_STATS_PARMS stats{};
  OctVc1PktApiSessStats(sess_, &stats);
  EXPECT_EQ(stats.ulPktRejectCnt, 1u);
  EXPECT_EQ(stats.ulPktSentCnt, 1u);  // the first send only
}

// A reject names a range of transaction ids: only the commands of the
// rejected session that still wait in it are re-sent, in order; ids
// answered meanwhile and another session's commands are left alone.
TEST_F(PktApiCmdTest, RejectRangeWithGapsAndAnotherSessionsCommands) {
  parms_.ulMaxSession = 2;
  Open();
  tPOCTVC1_PKT_API_SESS other = OpenSess(cnct_);
  std::vector<Bytes> mine, theirs;
  for (uint32_t i = 0; i < 4; ++i) {
    mine.push_back(SendAsync(sess_, 0x00120000 + i));    // transactions 0..3
    // Each session numbers its transactions from 0, so the ids overlap and only the session handle
    // keeps the two sets apart.
    theirs.push_back(SendAsync(other, 0x00130000 + i));  // the same ids, another session
  }
  Bytes buf(64);
  ASSERT_TRUE(wire_.Send(Response(mine[1], 0, 24)));  // transaction 1 is answered: a gap
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 1000, &buf);
  // Receiving the answer takes transaction 1 off the waiting list before the reject arrives.
  ASSERT_EQ(OctVc1PktApiInstRecv(inst_, &r), 0u);
  // The range is 0 to 2. Transaction 1 is answered and 3 lies outside it, which leaves 0 and 2 to
  // be sent again.
  ASSERT_TRUE(wire_.Send(Reject(mine[2], 0)));  // expected 0, refused 2
  r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 0, &buf);
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  const uint32_t resent_ids[] = {0x00120000, 0x00120002};
  for (uint32_t i = 0; i < 2; ++i) {
    Bytes again = wire_.Next(200);
    ASSERT_EQ(again.size(), kMsg + 24) << i;
    EXPECT_EQ(LoadBe32(&again[kMsg + 8]) & cOCTVC1_MSG_ID_MASK, resent_ids[i]);
    EXPECT_EQ(LoadBe32(&again[kMsg + 12]), sess_->hSession.load());
    // Transactions 0 to 3 are used, so the two re-sends take 4 and 5 in the order of the original
    // commands.
    EXPECT_EQ(LoadBe32(&again[kMsg + kMsgHeaderTid]), 4 + i);
  }
  EXPECT_TRUE(wire_.Next(50).empty());
  // The other session's commands still wait for their own answers.
  ASSERT_TRUE(wire_.Send(Response(theirs[2], 0, 24)));
  r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_RSP, 1000, &buf);
  ASSERT_EQ(OctVc1PktApiInstRecv(inst_, &r), 0u);
  // This command has transaction id 2, inside the rejected range, and yet its first answer is
  // still accepted: the reject did not touch it.
  EXPECT_EQ(r.pSession, other);
  EXPECT_EQ(r.Info.Rsp.ulCmdId, 0x00130002u);
}

// Wake-ups that piled up while nobody received are all read by the next
// round, so they cannot cut later waits short one by one.
TEST_F(PktApiCmdTest, OneRoundDrainsEveryPendingWakeUp) {
  Open();
  auto* loopback = static_cast<fake::Handle*>(inst_->hTransportLoopback);
  for (int i = 0; i < 50; ++i) {
    uint32_t reason = 3;
    // Writes straight into the loopback as a wake-up would, four bytes each. MSG_DONTWAIT makes a
    // full socket fail the check rather than block the test.
    ASSERT_EQ(send(loopback->write_fd, &reason, sizeof reason, MSG_DONTWAIT), 4);
  }
  Bytes buf(64);
  tOCTVC1_PKT_API_INST_RECV_PARMS r = RecvParms(cOCTVC1_PKT_API_RCV_MASK_EVENT, 0, &buf);
  EXPECT_EQ(OctVc1PktApiInstRecv(inst_, &r), cOCTVC1_PKT_API_RC_TIMEOUT);
  pollfd p{loopback->read_fd, POLLIN, 0};
  // Nothing may be left after one round; reading one wake-up per round would leave 49.
  EXPECT_EQ(poll(&p, 1, 0), 0);
}

TEST_F(PktApiCmdTest, TerminationEndsAnExecuteWaitingWithoutLimit) {
  // Ten minutes, so the command timer cannot be what ends the wait.
  parms_.ulCmdTimeoutMs = 600000;
  Open();
  std::atomic<tOCT_UINT32> rc{0};
  std::thread waiter([&] {
    Bytes c = Command(24, 0x00110001), r(64);
    rc = Execute(&c, &r);
  });
  // The termination must wait for this frame, or it could come before the execute has sent its
  // command.
  ASSERT_FALSE(wire_.Next().empty());  // sent: the execute now waits
  tOCTVC1_PKT_API_INST_TERM_PARMS force{1};
  EXPECT_EQ(OctVc1PktApiInstTerm(inst_, &force), 0u);
  // The join makes sure that the result is stored before it is read, and that the waiting caller
  // has left the library.
  waiter.join();
  EXPECT_EQ(rc.load(), cOCTVC1_PKT_API_RC_INST_TERMINATED);
}

}  // namespace
