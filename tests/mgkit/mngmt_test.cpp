// Layer management of the kit's stand-in TUCL and H.248 layers: packing of
// the blocks, the layers' answers from their state, answer modes, alarms
// and traces. The layers are called directly and answer by direct call to
// the recording manager of the test hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "app_hooks.h"
#include "manager_hooks.h"
#include "mgkit/hi_layer.h"
#include "mgkit/mg_layer.h"
#include "mgkit/testing/mngmt_hooks.h"
#include "mgkit/ssi.h"
#include "layer_requests.h"

namespace {

using mgkit_test::ManagerCall;
using mgkit_test::managerCalls;

// ---- Packing ----

struct Unpacked {
  int calls = 0;
  Pst pst{};
  // Stays -1 until onSts stores an action; the other handlers leave it alone.
  Action action = -1;
  MgMngmt blk{};
  std::vector<Data> traced;
};
// The handlers are plain functions without a context argument, so they leave their results here.
// SetUp empties it for each test.
Unpacked got;

// Copies the post and the block by value, since the caller's block need not outlive the call.
// onSts and onTrc end here too, so calls goes up once per primitive.
S16 onBlock(Pst* pst, MgMngmt* blk) {
  ++got.calls;
  got.pst = *pst;
  got.blk = *blk;
  return ROK;
}
S16 onSts(Pst* pst, Action action, MgMngmt* blk) {
  got.action = action;
  return onBlock(pst, blk);
}
// Drains what is left behind the block from the front until the message is empty, then frees it:
// the handler owns the rest of a trace.
S16 onTrc(Pst* pst, MgMngmt* blk, Buffer* rest) {
  Data d = 0;
  while (SRemPreMsg(&d, rest) == ROK) got.traced.push_back(d);
  SPutMsg(rest);
  return onBlock(pst, blk);
}

// A queue the packers post to; the test takes the message back out of it.
Buffer* posted = nullptr;
Pst postedPst{};
S16 keepMessage(Pst* pst, Buffer* mBuf) {
  postedPst = *pst;
  // The release store pairs with the acquire load in waitPosted: once the test sees the pointer,
  // postedPst is complete as well. Returning ROK without a free passes the message to the test.
  __atomic_store_n(&posted, mBuf, __ATOMIC_RELEASE);
  return ROK;
}

class Packing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SInit(), ROK);
    // This task stands in for the receiver but does not unpack, so the test can look at the raw
    // message and choose the unpacker and the handler itself.
    ASSERT_EQ(SRegTTsk(0x55, 0, TTNORM, PRIOR0, nullptr, keepMessage), ROK);
    SSTskId id = 0;
    ASSERT_EQ(SCreateSTsk(0, &id), ROK);
    ASSERT_EQ(SAttachTTsk(0x55, 0, id), ROK);
    got = Unpacked{};
    posted = nullptr;
  }
  void TearDown() override { ASSERT_EQ(SDeInit(), ROK); }

  // Polls every millisecond for about two seconds and gives null if nothing came. The exchange
  // empties the slot for the next post. There is one slot, so each message has to be taken before
  // another is posted.
  static Buffer* waitPosted() {
    for (int i = 0; i < 2000 && __atomic_load_n(&posted, __ATOMIC_ACQUIRE) == nullptr; ++i) usleep(1000);
    return std::exchange(posted, nullptr);
  }
};

// Starts from a zeroed block, so members that are not set here have known values when the whole
// block is compared. The transaction id has three different bytes, which shows a wrong byte order.
MgMngmt sample() {
  MgMngmt m{};
  m.hdr.transId = 0x123456;
  m.hdr.elmId = {STGCPENT, 3, 0, 0};
  m.cfm = {LCM_PRIM_NOK, 273};
  m.t.cfg.mgGcpEnt.peerId = 77;
  m.t.cfg.mgGcpEnt.mid = {PRSNT_NODEF, 3, {'a', 'b', 'c'}};
  return m;
}

TEST_F(Packing, BlocksComeOutAsTheyWentIn) {
  Pst pst{};
  pst.dstEnt = 0x55;
  pst.srcEnt = ENTMG;
  MgMngmt in = sample();

  ASSERT_EQ(cmPkLmgCfgCfm(&pst, &in), ROK);
  Buffer* m = waitPosted();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(postedPst.event, EVTLMGCFGCFM);
  ASSERT_EQ(cmUnpkLmgCfgCfm(onBlock, &postedPst, m), ROK);
  EXPECT_EQ(got.calls, 1);
  // Compares the complete block, not just the members that sample fills.
  EXPECT_EQ(std::memcmp(&got.blk, &in, sizeof in), 0);

  // The action travels beside the block, so it is checked on its own, along with one member to
  // show that it did not shift the block.
  ASSERT_EQ(cmPkLmgStsReq(&pst, NOZEROSTS, &in), ROK);
  ASSERT_EQ(cmUnpkLmgStsReq(onSts, &postedPst, waitPosted()), ROK);
  EXPECT_EQ(got.action, NOZEROSTS);
  EXPECT_EQ(got.blk.t.cfg.mgGcpEnt.peerId, 77u);

  Buffer* traced = nullptr;
  ASSERT_EQ(SGetMsg(0, 0, &traced), ROK);
  const Data pdu[] = {9, 8, 7};
  // The block is unpacked from the front and the traced bytes lie behind it, so onTrc must find
  // exactly 9, 8, 7 in the remainder.
  SAddPstMsgMult(pdu, 3, traced);
  ASSERT_EQ(cmPkLmgTrcInd(&pst, &in, traced), ROK);
  Buffer* trcMsg = waitPosted();
  EXPECT_EQ(postedPst.event, EVTLMGTRCIND);
  ASSERT_EQ(cmUnpkLmgTrcInd(onTrc, &postedPst, trcMsg), ROK);
  EXPECT_EQ(got.traced, (std::vector<Data>{9, 8, 7}));
}

TEST_F(Packing, ADamagedMessageIsReportedFreedAndNotHandled) {
  Pst pst{};
  pst.dstEnt = 0x55;
  HiMngmt in{};
  // Despite its name, cut is the number of bytes that stay: with 8, all but the last 8 are removed
  // from the front. Each value must be below the packed length.
  for (MsgLen cut : {1, 8, 40}) {
    ASSERT_EQ(cmPkLhiCfgReq(&pst, &in), ROK);
    Buffer* m = waitPosted();
    ASSERT_NE(m, nullptr);
    MsgLen len = 0;
    SFndLenMsg(m, &len);
    std::vector<Data> bytes(static_cast<std::size_t>(len - cut));
    SRemPreMsgMult(bytes.data(), len - cut, m);  // keep only the last cut bytes
    mgkit_test::clearConsole();
    EXPECT_NE(cmUnpkLhiCfgReq([](Pst*, HiMngmt*) -> S16 { return ROK + 7; }, &postedPst, m), ROK);
    auto lines = mgkit_test::consoleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("Unpacking failure"), std::string::npos);
  }
  U32 avail = 0;
  mgkit_test::clearConsole();
  // The test frees none of the three damaged messages, so a count of zero shows that the unpacker
  // released each one when it failed.
  SRegInfoShow(0, &avail);
  EXPECT_NE(mgkit_test::consoleLines().at(0).find("region 0: 0 messages"), std::string::npos);
}

// ---- The layers' answers ----

class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    hiActvInit(ENTHI, 0, 0, PWR_UP);  // a fresh start of both layers
    mgActvInit(ENTMG, 0, 0, PWR_UP);
    mgkit_test::clearManagerCalls();
  }

  // Gives a copy of the newest manager call. With none recorded it fails the test and returns an
  // empty call, as back() on an empty vector is undefined.
  static ManagerCall last() {
    auto calls = managerCalls();
    EXPECT_FALSE(calls.empty());
    return calls.empty() ? ManagerCall{} : calls.back();
  }

  // Builds a request block, lets fill change it, passes it to the layer and reads the confirm.
  // This relies on the answer coming within the call: if the layer keeps quiet, last() returns the
  // confirm of an earlier request.
  template <typename M>
  static CmStatus layer(S16 elmnt, S16 inst, void (*fill)(M&), U8 kind) {
    auto m = mgkit_test::requestBlock<M>(elmnt, inst);
    if (fill != nullptr) fill(m);
    mgkit_test::request(m, kind);
    return last().cfm;
  }
  static CmStatus hi(S16 elmnt, S16 inst, void (*fill)(HiMngmt&), U8 kind = TCFG) {
    return layer(elmnt, inst, fill, kind);
  }
  static CmStatus mg(S16 elmnt, S16 inst, void (*fill)(MgMngmt&), U8 kind = TCFG) {
    return layer(elmnt, inst, fill, kind);
  }

  static void hiGen(HiMngmt& m) {
    // Four SAPs means ids 0 to 3, so the test below has 4 refused as out of range.
    m.t.cfg.hiGen.numSaps = 4;
    m.t.cfg.hiGen.lmPst = mgkit_test::toManager(ENTHI);
  }
  static void mgGen(MgMngmt& m) {
    // The values go in by position, so a member added to MgGenCfg ahead of the end would shift
    // those behind it. The manager's post comes last.
    m.t.cfg.genCfg = MgGenCfg{4, 4, 2, 2, 100, 4, 0, 100, 1500, 0, mgkit_test::toManager(ENTMG)};
  }
};

bool sameStatus(CmStatus a, CmStatus b) { return a.status == b.status && a.reason == b.reason; }
constexpr CmStatus kOk{LCM_PRIM_OK, 0};
CmStatus nok(U16 reason) { return {LCM_PRIM_NOK, reason}; }

// The steps build on each other: general configuration first, then SAP 2, then the bind from the
// other layer. Moving one changes the reason that the layer gives.
TEST_F(Layers, TuclAnswersFromItsState) {
  EXPECT_TRUE(sameStatus(hi(STTSAP, 0, nullptr), nok(LCM_REASON_GENCFG_NOT_DONE)));
  EXPECT_EQ(last().pst.dstEnt, ENTSM) << "before its manager post the reply goes back";
  EXPECT_TRUE(sameStatus(hi(STGEN, 0, [](HiMngmt& m) { m.t.cfg.hiGen.lmPst.selector = 2; }),
                         nok(LCM_REASON_INVALID_PAR_VAL)));
  EXPECT_TRUE(sameStatus(hi(STGEN, 0, hiGen), kOk));
  EXPECT_TRUE(sameStatus(hi(99, 0, nullptr), nok(LCM_REASON_INVALID_ELMNT)));
  EXPECT_TRUE(
      sameStatus(hi(STTSAP, 0, [](HiMngmt& m) { m.t.cfg.hiSap.spId = 4; }), nok(LCM_REASON_INVALID_SAP)));
  EXPECT_TRUE(sameStatus(hi(STTSAP, 0, [](HiMngmt& m) { m.t.cfg.hiSap.spId = 2; }), kOk));
  // Configuration names the SAP inside the block, as spId, while a status request names it by the
  // instance in the header.
  EXPECT_TRUE(sameStatus(hi(STTSAP, 2, nullptr, TSSTA), kOk));
  EXPECT_EQ(last().hi.t.ssta.sapSta.state, HI_ST_UBND);

  // The H.248 layer binds its transport SAP to TUCL SAP 2.
  EXPECT_TRUE(sameStatus(mg(STGEN, 0, mgGen), kOk));
  EXPECT_TRUE(sameStatus(mg(STTSAP, 0, [](MgMngmt& m) { m.t.cfg.tSAP.spId = 2; }), kOk));
  EXPECT_TRUE(sameStatus(mg(
                             STTSAP, 0, [](MgMngmt& m) { m.t.cntrl.action = ABND_ENA; }, TCNTRL),
                         kOk));
  // The control request went to the H.248 layer, but its effect is read from TUCL: SAP 2, unbound
  // above, is now bound.
  EXPECT_TRUE(sameStatus(hi(STTSAP, 2, nullptr, TSSTA), kOk));
  EXPECT_EQ(last().hi.t.ssta.sapSta.state, HI_ST_BND);
  // Id 3 is within the four SAPs but was not configured, and gets the same reason as an id out of
  // range.
  EXPECT_TRUE(sameStatus(hi(STTSAP, 3, nullptr, TSSTA), nok(LCM_REASON_INVALID_SAP)));
}

TEST_F(Layers, H248AnswersFromItsState) {
  EXPECT_TRUE(sameStatus(mg(STGEN, 0, mgGen), kOk));
  EXPECT_TRUE(sameStatus(mg(STSERVER, 0, [](MgMngmt& m) { m.t.cfg.tptSrvr.tSAPId = 1; }),
                         nok(LMG_REASON_TSAPCFG_NOT_DONE)));
  // The entity below refers to user SAP 1. With that SAP in place, the overlong mid is what
  // remains to be refused.
  EXPECT_TRUE(sameStatus(mg(STSSAP, 0, [](MgMngmt& m) { m.t.cfg.sSAP.sSAPId = 1; }), kOk));
  EXPECT_TRUE(sameStatus(mg(STGCPENT, 0,
                            [](MgMngmt& m) {
                              m.t.cfg.mgGcpEnt.sSAPId = 1;
                              // One more than the longest length allowed, the smallest value that
                              // must fail.
                              m.t.cfg.mgGcpEnt.mid.len = LMG_MAX_MID_LEN + 1;
                            }),
                         nok(LMG_REASON_INVALID_MID)));
  // The same transport SAP that the first server request lacked. Its spId is not set here, and so
  // it points to TUCL SAP 0.
  EXPECT_TRUE(sameStatus(mg(STTSAP, 0, [](MgMngmt& m) { m.t.cfg.tSAP.tSAPId = 1; }), kOk));
  EXPECT_TRUE(sameStatus(mg(STSERVER, 0,
                            [](MgMngmt& m) {
                              m.t.cfg.tptSrvr.srvId = 6;
                              m.t.cfg.tptSrvr.tSAPId = 1;
                              m.t.cfg.tptSrvr.tptAddr.type = CM_TPTADDR_IPV4;
                              m.t.cfg.tptSrvr.tptAddr.u.ipv4TptAddr.port = 2944;
                            }),
                         kOk));
  EXPECT_TRUE(sameStatus(mg(STSERVER, 6, nullptr, TSSTA), kOk));
  // Configuring a server does not open it; that takes the control request below.
  EXPECT_EQ(last().mg.t.ssta.s.mgTptSrvSta.state, LMG_SRV_CLOSED);
  EXPECT_EQ(last().mg.t.ssta.s.mgTptSrvSta.tptAddr.u.ipv4TptAddr.port, 2944);
  // TUCL SAP 0 is not configured: the bind is refused and the server stays closed.
  EXPECT_TRUE(sameStatus(mg(
                             STTSAP, 1, [](MgMngmt& m) { m.t.cntrl.action = ABND_ENA; }, TCNTRL),
                         nok(LCM_REASON_PEERCFG_NOT_DONE)));
  EXPECT_TRUE(sameStatus(mg(
                             STSERVER, 6, [](MgMngmt& m) { m.t.cntrl.action = AENA; }, TCNTRL),
                         nok(LMG_REASON_SRVROPEN_FAILED)));
  EXPECT_TRUE(sameStatus(mg(STTSAP, 1, nullptr, TSSTA), kOk));
  EXPECT_EQ(last().mg.t.ssta.s.mgTSAPSta.state, LMG_SAP_UBND_DIS);
  // The server is counted from its configuration on, even though it could not be opened.
  EXPECT_EQ(last().mg.t.ssta.s.mgTSAPSta.numServers, 1);
}

TEST_F(Layers, AnswerModesAndHeldConfirms) {
  EXPECT_TRUE(sameStatus(mg(STGEN, 0, mgGen), kOk));
  ASSERT_EQ(mgkitTstSetAnswer(ENTMG, MGKIT_ANSWER_NDONE), ROK);
  EXPECT_TRUE(sameStatus(mg(STSSAP, 50, nullptr), {LCM_PRIM_OK_NDONE, 0}));

  ASSERT_EQ(mgkitTstSetAnswer(ENTMG, MGKIT_ANSWER_NONE), ROK);
  // Quiet modes are checked by the number of calls, and the requests are made by hand, since the
  // cfg helper would read the confirm of the request before.
  std::size_t before = managerCalls().size();
  Pst pst = mgkit_test::fromManager(ENTMG);
  auto m = mgkit_test::requestBlock<MgMngmt>(STGEN);
  mgGen(m);
  MgMiLmgCfgReq(&pst, &m);
  EXPECT_EQ(managerCalls().size(), before);

  ASSERT_EQ(mgkitTstSetAnswer(ENTMG, MGKIT_ANSWER_HOLD), ROK);
  // A new id tells the held confirm apart from that of the unanswered request, which used the same
  // block.
  m.hdr.transId = 0xABCD;
  MgMiLmgCfgReq(&pst, &m);
  EXPECT_EQ(managerCalls().size(), before);
  U32 released = 0;
  ASSERT_EQ(mgkitTstReleaseHeld(ENTMG, &released), ROK);
  // One and not two: the request made under MGKIT_ANSWER_NONE was dropped for good, not kept for
  // release.
  EXPECT_EQ(released, 1u);
  EXPECT_EQ(last().transId, 0xABCDu);
  EXPECT_EQ(last().what, "MgCfgCfm");

  // Both arguments are checked: an entity without answer modes and a mode that does not exist are
  // each refused.
  EXPECT_EQ(mgkitTstSetAnswer(ENTMU, MGKIT_ANSWER_OK), RFAILED);
  EXPECT_EQ(mgkitTstSetAnswer(ENTMG, 9), RFAILED);
}

TEST_F(Layers, AlarmsAndTracesAsTheManagerAllows) {
  HiUsta usta{};
  EXPECT_EQ(hiTstRaiseAlarm(&usta), RFAILED);  // no manager post yet
  EXPECT_TRUE(sameStatus(hi(STGEN, 0, hiGen), kOk));
  usta.alarm.event = LHI_EVENT_UBNDREQ;
  ASSERT_EQ(hiTstRaiseAlarm(&usta), ROK);
  EXPECT_EQ(last().what, "HiStaInd");
  EXPECT_EQ(last().hi.t.usta.alarm.event, LHI_EVENT_UBNDREQ);

  HiTrc trc{};
  const Data bytes[] = {1, 2};
  EXPECT_EQ(hiTstRaiseTrace(&trc, bytes, 2), RFAILED);  // traces are off until enabled
  EXPECT_TRUE(sameStatus(hi(
                             STGEN, 0,
                             [](HiMngmt& m) {
                               m.t.cntrl.action = AENA;
                               m.t.cntrl.subAction = SATRC;
                             },
                             TCNTRL),
                         kOk));
  ASSERT_EQ(hiTstRaiseTrace(&trc, bytes, 2), ROK);
  EXPECT_EQ(last().what, "HiTrcInd");
  EXPECT_EQ(last().traced, (std::vector<Data>{1, 2}));
  // Tracing is on by now, so the refusal comes from the missing bytes and not from the switch.
  EXPECT_EQ(hiTstRaiseTrace(&trc, nullptr, 2), RFAILED);
}

}  // namespace
