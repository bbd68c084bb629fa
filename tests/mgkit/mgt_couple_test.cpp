// The H.248 layer's user interface on both couplings: packed through the
// tasks (selector 0) and by direct call (selector 1) deliver the same
// primitives, answer the same way and follow the same ownership rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "mgkit/mg_layer.h"
#include "mgkit/testing/mg_stub.h"
#include "mgkit/ssi.h"
#include "app_hooks.h"
#include "testsupport/mgt_builders.h"
#include "user_hooks.h"

namespace {

using mgkit_test::UpCall;

// The two SAP ids differ, so an id taken from the wrong side of the interface fails the
// comparisons below.
constexpr SuId kSu = 3;
constexpr SpId kSp = 5;

// What the layer took, as its observer saw it.
struct Taken {
  Event event;
  SpId spId;
  // Holds the count for an audit request, and stays 0 for events the switch in observe does not
  // name, such as a bind.
  U32 transId;
  std::string mid;
};
std::mutex takenMu;
std::condition_variable takenCv;
std::vector<Taken> taken;  // guarded by takenMu

// The event decides what arg points to, so each cast must match its case. Ids are copied out and
// no pointer is kept, because the sender may free or reuse the structure afterwards.
void observe(const Pst*, Event event, SpId spId, const void* arg) {
  Taken t{event, spId, 0, {}};
  switch (event) {
    case EVTMGTMGCOTXNREQ: {
      auto* m = static_cast<const MgMgcoMsg*>(arg);
      t.transId = mgtest::txnIdOf(m);
      t.mid = mgtest::midOf(m);
      break;
    }
    case EVTMGTMGCOCMDREQ:
      t.transId = static_cast<const MgMgcoCommand*>(arg)->transId.val;
      break;
    case EVTMGTMGCOERRREQ:
      t.transId = static_cast<const MgMgcoInd*>(arg)->transId.val;
      break;
    case EVTMGTMGCOUPDCNTXTREQ:
      t.transId = static_cast<const MgMgcoUpdateCntxt*>(arg)->transId.val;
      break;
    case EVTMGTMGCOAXNREQ:
      t.transId = static_cast<const MgMgcoCtxt*>(arg)->transId.val;
      break;
    case EVTMGTCNTRLREQ:
      t.transId = static_cast<const MgMgtCntrl*>(arg)->transId.val;
      break;
    case EVTMGTAUDREQ:
      // The count stands in for a transaction id, so that an audit can be checked in the same
      // numbered row as the other requests.
      t.transId = static_cast<const MgMgtAudit*>(arg)->count;
      break;
    default:
      break;
  }
  {
    // The lock ends with this block, before the notify, so a woken waiter does not run straight
    // into a mutex that is still held.
    std::lock_guard<std::mutex> lock(takenMu);
    taken.push_back(t);
  }
  takenCv.notify_all();
}

// Waits until at least n requests were taken since the last clearTaken, counting those already
// there, and gives false after ten seconds. n is a total, not a number of further requests.
bool waitTaken(std::size_t n) {
  std::unique_lock<std::mutex> lock(takenMu);
  return takenCv.wait_for(lock, std::chrono::seconds(10), [n] { return taken.size() >= n; });
}

class Coupling : public ::testing::TestWithParam<Selector> {
 protected:
  void SetUp() override {
    ASSERT_EQ(SInit(), ROK);
    // Both tasks run for the direct coupling too: a looped transaction comes up on the layer's own
    // task whatever the selector is.
    startTask(ENTMG, mgActvInit, mgActvTsk);
    startTask(ENTMU, nullptr, mgkit_test::userActvTsk);
    // The stub's settings, the recorded up-calls and the taken list outlive a test. Leftovers from
    // the one before would satisfy this one's waits too early.
    mgStubReset();
    mgStubObserve(observe);
    mgkit_test::clearUpCalls();
    mgkit_test::setUserRefuses(false);
    clearTaken();
  }
  void TearDown() override {
    ASSERT_EQ(SDeInit(), ROK);
    mgStubReset();
  }

  // Gives each entity a system task of its own, in the order register, create, attach. A failed
  // ASSERT here leaves only this helper; SetUp goes on with the failure recorded.
  static void startTask(Ent ent, ActvInit init, ActvTsk actv) {
    SSTskId id = 0;
    ASSERT_EQ(SRegTTsk(ent, 0, TTNORM, PRIOR0, init, actv), ROK);
    ASSERT_EQ(SCreateSTsk(0, &id), ROK);
    ASSERT_EQ(SAttachTTsk(ent, 0, id), ROK);
  }

  static void clearTaken() {
    std::lock_guard<std::mutex> lock(takenMu);
    taken.clear();
  }

  bool packed() const { return GetParam() == 0; }

  // The user's post toward the layer.
  Pst down() const {
    Pst p{};
    p.srcEnt = ENTMU;
    p.dstEnt = ENTMG;
    p.selector = GetParam();
    return p;
  }

  // Each primitive down, by packer or handler as the coupling says.
  S16 bindReq(SuId su, SpId sp) {
    Pst p = down();
    return packed() ? cmPkMgtBndReq(&p, su, sp) : MgUiMgtBndReq(&p, su, sp);
  }
  S16 txnReq(SpId sp, MgMgcoMsg* m) {
    Pst p = down();
    return packed() ? cmPkMgtMgcoTxnReq(&p, sp, m) : MgUiMgtMgcoTxnReq(&p, sp, m);
  }
  S16 errReq(SpId sp, MgMgcoInd* e) {
    Pst p = down();
    return packed() ? cmPkMgtMgcoErrReq(&p, sp, e) : MgUiMgtMgcoErrReq(&p, sp, e);
  }
  S16 cntrlReq(SpId sp, MgMgtCntrl* c) {
    Pst p = down();
    return packed() ? cmPkMgtCntrlReq(&p, sp, c) : MgUiMgtCntrlReq(&p, sp, c);
  }

  // Brings the SAP pair to the bound state that the traffic tests start from. Both records are
  // emptied at the end, so later calls to waitUpCalls and waitTaken count from zero without the
  // bind and its confirm.
  void bound() {
    ASSERT_EQ(bindReq(kSu, kSp), ROK);
    ASSERT_TRUE(mgkit_test::waitUpCalls(1));
    ASSERT_EQ(mgkit_test::upCalls()[0].status, CM_BND_OK);
    mgkit_test::clearUpCalls();
    clearTaken();
  }

  // Up-calls of a packed coupling run on the receiving task, of a direct
  // one on the thread that delivered them.
  void expectThread(const UpCall& c) {
    if (packed()) {
      EXPECT_NE(c.thread, std::this_thread::get_id());
    } else {
      EXPECT_EQ(c.thread, std::this_thread::get_id());
    }
  }
};

TEST_P(Coupling, BindIsAnsweredAsTheLayerIsTold) {
  // Each bind is taken before the next answer is set.
  const MgStubAnswer answers[] = {MGSTUB_ACCEPT, MGSTUB_REFUSE, MGSTUB_SILENT, MGSTUB_LATE, MGSTUB_ACCEPT};
  for (std::size_t i = 0; i < 5; ++i) {
    mgStubAnswerBinds(answers[i]);
    // Each SAP id stands for one answer: 1 is accepted, 2 refused, 3 left silent, 4 answered late,
    // 5 accepted.
    auto sap = static_cast<S16>(i + 1);
    ASSERT_EQ(bindReq(sap, sap), ROK);
    ASSERT_TRUE(waitTaken(i + 1));
  }
  // Only binds 1, 2 and 5 are confirmed at once, so three up-calls are due. The exact size check
  // then shows that 3 and 4 added none.
  ASSERT_TRUE(mgkit_test::waitUpCalls(3));
  auto calls = mgkit_test::upCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].suId, 1);
  EXPECT_EQ(calls[0].status, CM_BND_OK);
  EXPECT_EQ(calls[1].suId, 2);
  EXPECT_EQ(calls[1].status, CM_BND_NOK);
  EXPECT_EQ(calls[2].suId, 5);
  for (const UpCall& c : calls) expectThread(c);
  EXPECT_TRUE(mgStubBound(1));
  EXPECT_FALSE(mgStubBound(2));
  EXPECT_FALSE(mgStubBound(3));
  EXPECT_FALSE(mgStubBound(4));

  mgkit_test::clearUpCalls();
  // Only bind 4 was held. Its SAP counts as bound once the confirm is released, not from the
  // moment the request was taken.
  EXPECT_EQ(mgStubReleaseLate(), 1);
  ASSERT_TRUE(mgkit_test::waitUpCalls(1));
  calls = mgkit_test::upCalls();
  EXPECT_EQ(calls[0].suId, 4);
  EXPECT_EQ(calls[0].status, CM_BND_OK);
  EXPECT_TRUE(mgStubBound(4));
  EXPECT_EQ(mgStubReleaseLate(), 0) << "the silent bind is never answered";
  EXPECT_FALSE(mgStubBound(3));

  // The packed call reports only that the post went out, since the layer looks at the id later on
  // its own task. The direct call returns the layer's own refusal.
  EXPECT_EQ(bindReq(1, MGSTUB_MAX_SAPS), packed() ? ROK : RFAILED) << "no such provider SAP";
}

TEST_P(Coupling, ReceivedTrafficReachesTheUserUnchanged) {
  bound();
  mgtest::Arena arena;
  MgMgcoCommand cmd = mgtest::command(arena, 78, MGT_MODIFY);
  MgMgtSta sta{};
  sta.status = 3;
  sta.transId = mgtest::u32(81);
  // A transaction that is taken belongs to its receiver, so it is not freed here. The command and
  // the status are only lent: they are locals of this test, and the command's body lives in the
  // arena.
  ASSERT_EQ(mgStubInjectTxn(kSp, mgtest::newTxnMsg("[10.0.0.7]:2944", 77)), ROK);
  ASSERT_EQ(mgStubInjectCmd(kSp, &cmd), ROK);
  ASSERT_EQ(mgStubInjectUpdCtxt(kSp, mgtest::newEvent<MgMgcoUpdateCntxt>(79)), ROK);
  ASSERT_EQ(mgStubInjectTxnSta(kSp, mgtest::newEvent<MgMgcoInd>(80)), ROK);
  ASSERT_EQ(mgStubInjectSta(kSp, &sta), ROK);
  ASSERT_TRUE(mgkit_test::waitUpCalls(5));
  auto calls = mgkit_test::upCalls();
  const Event events[] = {EVTMGTMGCOTXNIND, EVTMGTMGCOCMDIND, EVTMGTMGCOUPDCNTXTIND, EVTMGTMGCOTXNSTAIND,
                          EVTMGTSTAIND};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(calls[i].event, events[i]);
    EXPECT_EQ(calls[i].suId, kSu);
    // Ids were given in the order of injection, 77 for the transaction up to 81 for the status, so
    // this checks order and content together.
    EXPECT_EQ(calls[i].transId, 77 + i);
    expectThread(calls[i]);
  }
  EXPECT_EQ(calls[0].mid, "[10.0.0.7]:2944");
  // The user hook records the command's type as the status of a command indication, and the status
  // value itself for a status indication.
  EXPECT_EQ(calls[1].status, MGT_MODIFY) << "the command's body came along";
  EXPECT_EQ(calls[4].status, 3);
}

TEST_P(Coupling, RequestsReachTheLayerUnchangedAndTransactionsLoopBack) {
  bound();
  mgStubLoopback(TRUE);
  mgtest::Arena arena;
  MgMgcoCommand cmd = mgtest::command(arena, 12, MGT_ADD);
  MgMgcoCtxt ctxt{};
  ctxt.transId = mgtest::u32(15);
  MgMgtAudit audit{};
  audit.count = 16;
  Pst p = down();
  // The six requests carry 11 to 16 in the order they are sent, the audit by its count, so entry i
  // of the taken list must show 11 + i.
  ASSERT_EQ(txnReq(kSp, mgtest::newTxnMsg("mg.example", 11)), ROK);
  ASSERT_EQ(packed() ? cmPkMgtMgcoCmdReq(&p, kSp, &cmd) : MgUiMgtMgcoCmdReq(&p, kSp, &cmd), ROK);
  ASSERT_EQ(errReq(kSp, mgtest::newEvent<MgMgcoInd>(13)), ROK);
  MgMgcoUpdateCntxt* upd = mgtest::newEvent<MgMgcoUpdateCntxt>(14);
  ASSERT_EQ(packed() ? cmPkMgtMgcoUpdCtxtReq(&p, kSp, upd) : MgUiMgtMgcoUpdCtxtReq(&p, kSp, upd), ROK);
  ASSERT_EQ(packed() ? cmPkMgtMgcoAxnReq(&p, kSp, &ctxt) : MgUiMgtMgcoAxnReq(&p, kSp, &ctxt), ROK);
  ASSERT_EQ(packed() ? cmPkMgtAuditReq(&p, kSp, &audit) : MgUiMgtAuditReq(&p, kSp, &audit), ROK);
  // When packed, the layer may not have run yet, so this free also demands that the message holds
  // the contents of the update and not a reference to it.
  cmFreeMem(upd);  // sent down, still the sender's
  ASSERT_TRUE(waitTaken(6));
  std::vector<Taken> got;
  {
    std::lock_guard<std::mutex> lock(takenMu);
    got = taken;
  }
  const Event events[] = {EVTMGTMGCOTXNREQ,      EVTMGTMGCOCMDREQ, EVTMGTMGCOERRREQ,
                          EVTMGTMGCOUPDCNTXTREQ, EVTMGTMGCOAXNREQ, EVTMGTAUDREQ};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(got[i].event, events[i]);
    EXPECT_EQ(got[i].spId, kSp);
    EXPECT_EQ(got[i].transId, 11 + i);
  }
  EXPECT_EQ(got[0].mid, "mg.example");

  // The looped transaction and the audit confirm come up, in some order.
  ASSERT_TRUE(mgkit_test::waitUpCalls(2));
  auto calls = mgkit_test::upCalls();
  // Searched by event and not by position: the loop runs on the layer's task while the audit
  // confirm may come from another thread, so either can be first.
  auto txn =
      std::find_if(calls.begin(), calls.end(), [](const UpCall& c) { return c.event == EVTMGTMGCOTXNIND; });
  ASSERT_NE(txn, calls.end());
  EXPECT_EQ(txn->mid, "mg.example");
  EXPECT_EQ(txn->transId, 11u);
  EXPECT_EQ(txn->suId, kSu);
  // This holds for the direct coupling as well, which is why expectThread does not fit here.
  EXPECT_NE(txn->thread, std::this_thread::get_id()) << "looped on the layer's own task";
}

TEST_P(Coupling, ControlAndAuditAreAnsweredAsTheLayerIsTold) {
  bound();
  struct Case {
    MgStubAnswer how;
    U16 status;
    Reason reason;
  };
  // Served, the layer answers itself: it has no peer whose association could end.
  const Case cases[] = {{MGSTUB_ACCEPT, LCM_PRIM_NOK, LCM_REASON_PEERCFG_NOT_DONE}, {MGSTUB_REFUSE, LCM_PRIM_NOK, 1}};
  U32 id = 40;
  for (const Case& k : cases) {
    mgStubAnswerRequests(k.how);
    mgkit_test::clearUpCalls();
    MgMgtCntrl cntrl{};
    cntrl.action = MGT_CNTRL_END_ASSOC;
    // The id is raised before use, so the two cases carry 41 and 42 and a confirm left over from
    // the first cannot pass for the second.
    cntrl.transId = mgtest::u32(++id);
    ASSERT_EQ(cntrlReq(kSp, &cntrl), ROK);
    ASSERT_TRUE(mgkit_test::waitUpCalls(1));
    UpCall c = mgkit_test::upCalls()[0];
    EXPECT_EQ(c.event, EVTMGTCNTRLCFM);
    EXPECT_EQ(c.transId, id);
    EXPECT_EQ(c.status, k.status);
    EXPECT_EQ(c.reason, k.reason);
    expectThread(c);
  }
  mgStubAnswerRequests(MGSTUB_SILENT);
  MgMgtCntrl silent{};
  ASSERT_EQ(cntrlReq(kSp, &silent), ROK);
  // The two cases above and the silent request make three. The wait keeps the switch to late
  // answers from reaching the silent request while it is still queued.
  ASSERT_TRUE(waitTaken(3));
  mgStubAnswerRequests(MGSTUB_LATE);
  mgkit_test::clearUpCalls();
  MgMgtCntrl late{};
  late.transId = mgtest::u32(99);
  ASSERT_EQ(cntrlReq(kSp, &late), ROK);
  // A direct call has been handled when it returns, so its confirm is already held. A packed one
  // may still be in the queue, and releasing now could find nothing.
  if (packed()) {
    // An answered request behind it: once its confirm is up, the late one is held.
    ASSERT_TRUE(waitTaken(4));
    mgStubAnswerRequests(MGSTUB_ACCEPT);
    MgMgtCntrl after{};
    ASSERT_EQ(cntrlReq(kSp, &after), ROK);
    ASSERT_TRUE(mgkit_test::waitUpCalls(1));
    mgkit_test::clearUpCalls();
  }
  EXPECT_TRUE(mgkit_test::upCalls().empty()) << "neither the silent nor the late one answered";
  // Just one confirm is held, the one with id 99; the silent request left nothing to release.
  EXPECT_EQ(mgStubReleaseLate(), 1);
  ASSERT_TRUE(mgkit_test::waitUpCalls(1));
  auto calls = mgkit_test::upCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].transId, 99u);
  EXPECT_EQ(calls[0].status, LCM_PRIM_OK);
}

TEST_P(Coupling, WhatIsNotTakenStaysTheCallersAndNothingLeaks) {
  // Unbound provider SAP: a direct call refuses and the caller keeps the
  // structures (freeing them here must be the only free).
  MgMgcoMsg* msg = mgtest::newTxnMsg("x", 1);
  MgMgcoInd* err = mgtest::newEvent<MgMgcoInd>(2);
  S16 txnRet = txnReq(kSp, msg);
  S16 errRet = errReq(kSp, err);
  if (packed()) {
    EXPECT_EQ(txnRet, ROK) << "posted: taken, the layer drops its copy";
    EXPECT_EQ(errRet, ROK);
  } else {
    EXPECT_EQ(txnRet, RFAILED);
    EXPECT_EQ(errRet, RFAILED);
    mgUtlDelMgMgcoMsg(msg);
    mgUtlDelMgMgcoInd(err);
  }
  // A packed post that cannot be delivered fails, and the caller keeps it.
  Pst nowhere = down();
  // No task is attached under this entity, so the post has no receiver and fails at once in the
  // sender's call.
  nowhere.dstEnt = 0x60;
  msg = mgtest::newTxnMsg("y", 3);
  EXPECT_EQ(cmPkMgtMgcoTxnReq(&nowhere, kSp, msg), RFAILED);
  EXPECT_EQ(mgtest::txnIdOf(msg), 3u) << "still intact";
  mgUtlDelMgMgcoMsg(msg);

  // A user that refuses an indication leaves it with whoever handed it.
  bound();
  mgkit_test::setUserRefuses(true);
  msg = mgtest::newTxnMsg("z", 4);
  S16 inj = mgStubInjectTxn(kSp, msg);
  if (packed()) {
    EXPECT_EQ(inj, ROK) << "the unpacker frees what the user refused";
    // The test must not end before the user's task has had the indication and refused it.
    ASSERT_TRUE(mgkit_test::waitUpCalls(1));
  } else {
    EXPECT_EQ(inj, RFAILED);
    mgUtlDelMgMgcoMsg(msg);
  }
  // The inject call itself refuses an unbound SAP in both couplings, before anything is posted, so
  // the message stays with the test even when packed.
  EXPECT_EQ(mgStubInjectTxn(kSp + 1, nullptr), RFAILED);
  msg = mgtest::newTxnMsg("w", 5);
  EXPECT_EQ(mgStubInjectTxn(kSp + 1, msg), RFAILED) << "unbound SAP";
  mgUtlDelMgMgcoMsg(msg);
}

// Messages of the kit in use, from its memory report.
std::size_t messagesInUse() {
  mgkit_test::clearConsole();
  SRegInfoShow(0, nullptr);
  auto lines = mgkit_test::consoleLines();
  std::size_t n = 0;
  if (lines.empty() || std::sscanf(lines.back().c_str(), "region 0: %zu messages", &n) != 1)
    ADD_FAILURE() << "no memory report";
  return n;
}

TEST_P(Coupling, CarriedCommandsReleaseTheBuffersTheyHold) {
  bound();
  mgtest::Arena arena;
  MgMgcoCommand cmd = mgtest::command(arena, 90, MGT_ADD);
  MgMgcoCommandReq* req = cmd.u.mgCmdInd;
  // Builds the path from the command down to a buffer: one descriptor, one statistics parameter in
  // it, one value in that. A copy or a release that stops short of the last level misses the
  // payload.
  MgMgcoAmmDesc* d = arena.fresh(req->cmd.u.add.dl.num, req->cmd.u.add.dl.descs, 1)[0];
  d->type = mgtest::u8(MGT_STATSDESC);
  MgMgcoStatsPar* sp = arena.fresh(d->u.stats.num, d->u.stats.parms, 1)[0];
  MgMgcoValue* v = arena.fresh(sp->val.num, sp->val.vals, 1)[0];
  v->type = mgtest::u8(4);
  Buffer* payload = nullptr;
  ASSERT_EQ(SGetMsg(0, 0, &payload), ROK);
  ASSERT_EQ(SPkU32(0xCAFE, payload), ROK);
  v->u.buf = TknBuf{1, payload};
  // Taken with the payload already allocated, so the count includes it. An equal count at the end
  // means that the copies are gone and the payload is still there.
  const std::size_t before = messagesInUse();

  ASSERT_EQ(mgStubInjectCmd(kSp, &cmd), ROK);
  Pst p = down();
  ASSERT_EQ(packed() ? cmPkMgtMgcoCmdReq(&p, kSp, &cmd) : MgUiMgtMgcoCmdReq(&p, kSp, &cmd), ROK);
  ASSERT_TRUE(mgkit_test::waitUpCalls(1));
  ASSERT_TRUE(waitTaken(1));
  // The layer's task has dropped its copy once an answered request behind it is up.
  MgMgtCntrl cntrl{};
  ASSERT_EQ(cntrlReq(kSp, &cntrl), ROK);
  // The command's indication is the first up-call and the control confirm the second. The confirm
  // comes behind the indication on the user's side too, so the user is done with its copy as well.
  ASSERT_TRUE(mgkit_test::waitUpCalls(2));
  EXPECT_EQ(messagesInUse(), before) << "every copy's buffer was released";
  SPutMsg(payload);  // the command stayed the sender's
}

INSTANTIATE_TEST_SUITE_P(BothCouplings, Coupling, ::testing::Values(Selector{0}, Selector{1}),
                         [](const auto& info) { return info.param == 0 ? "Packed" : "Direct"; });

// A reference that the message does not own is never followed.
TEST(UserInterfacePacking, ForgedReferencesAreRefused) {
  ASSERT_EQ(SInit(), ROK);
  mgkit_test::clearConsole();
  MgMgcoMsg* victim = mgtest::newTxnMsg("v", 6);
  Buffer* m = nullptr;
  ASSERT_EQ(SGetMsg(0, 0, &m), ROK);
  // The size is that of the pointer, not of the message: these bytes are the bare address of a
  // live message that was never posted.
  Data ref[sizeof victim];
  std::memcpy(ref, &victim, sizeof victim);
  ASSERT_EQ(SAddPreMsgMult(ref, sizeof ref, m), ROK);
  // Unpacking reads from the front, so the SAP id goes in last to be read first, ahead of the
  // reference.
  ASSERT_EQ(SPkS16(kSp, m), ROK);
  Pst pst{};
  pst.event = EVTMGTMGCOTXNREQ;
  // Static, so the lambda can count without a capture; a lambda that captures does not convert to
  // a plain function pointer.
  static int calls = 0;
  EXPECT_NE(cmUnpkMgtMgcoTxnReq([](Pst*, SpId, MgMgcoMsg*) -> S16 { return ++calls, ROK; }, &pst, m), ROK);
  EXPECT_EQ(calls, 0);
  bool reported = false;
  for (const auto& line : mgkit_test::consoleLines())
    reported |= line.find("Unpacking failure") != std::string::npos;
  EXPECT_TRUE(reported);
  // The victim can still be read and is freed below by the test, so the unpacker must neither have
  // changed nor released it.
  EXPECT_EQ(mgtest::txnIdOf(victim), 6u);
  mgUtlDelMgMgcoMsg(victim);
  ASSERT_EQ(SDeInit(), ROK);
}

}  // namespace
