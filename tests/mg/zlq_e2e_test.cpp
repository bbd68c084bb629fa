// The library end to end through its public calls: start, configuration
// and control of the three layers, the H.248 layer's status, a bind, a
// received transaction and a sent reply, the application's control and
// audit of its request, and stop.
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "mgkit/mgt.h"
#include "mgkit/mgco_utl.h"
#include "mgkit/wire_status.h"
#include "socket_peer.h"
#include "stack_setup.h"
#include "testsupport/mgt_builders.h"

namespace {

using namespace mgtest;

constexpr U32 kRequestId = 4711;

// What the application's transaction callback saw.
std::mutex seenMu;
U32 receivedId = 0;  // guarded by seenMu
std::atomic<int> received{0};

U32 firstTxnId(const MgMgcoMsg* msg, U8 type) {
  const MgMgcoTxnLst& tl = msg->body.u.tl;
  if (msg->body.type.val != MGT_TXN || tl.num.val == 0 || tl.txns[0]->type.val != type) return 0;
  return type == MGT_TXNREQ ? tl.txns[0]->u.req.transId.val : tl.txns[0]->u.reply.transId.val;
}

void onTxn(Pst*, SuId suId, MgMgcoMsg* msg) {
  if (suId == kUserSap) {
    std::lock_guard<std::mutex> lock(seenMu);
    receivedId = firstTxnId(msg, MGT_TXNREQ);
  }
  ++received;
  cmFreeMem(msg);  // the application owns it
}

// A message with one transaction of the given type, as event memory.
MgMgcoMsg* transaction(U8 type, U32 id) {
  Mem mem{0, 0};
  Ptr evnt = nullptr;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), MG_MAXBLKSIZE, &mem, &evnt) != ROK) return nullptr;
  auto* msg = static_cast<MgMgcoMsg*>(evnt);
  Ptr txns = nullptr;
  Ptr txn = nullptr;
  if (cmGetMem(&msg->memCp, sizeof(MgMgcoTxn*), &txns) != ROK ||
      cmGetMem(&msg->memCp, sizeof(MgMgcoTxn), &txn) != ROK) {
    cmFreeMem(msg);
    return nullptr;
  }
  msg->pres.pres = PRSNT_NODEF;
  msg->ver = {PRSNT_NODEF, 1};
  msg->body.type = {PRSNT_NODEF, MGT_TXN};
  msg->body.u.tl.num = {PRSNT_NODEF, 1};
  msg->body.u.tl.txns = static_cast<MgMgcoTxn**>(txns);
  auto* t = static_cast<MgMgcoTxn*>(txn);
  msg->body.u.tl.txns[0] = t;
  t->type = {PRSNT_NODEF, type};
  if (type == MGT_TXNREQ) {
    t->u.req.pres.pres = PRSNT_NODEF;
    t->u.req.transId = {PRSNT_NODEF, id};
  } else {
    t->u.reply.pres.pres = PRSNT_NODEF;
    t->u.reply.transId = {PRSNT_NODEF, id};
  }
  return msg;
}

// Transactions the H.248 layer took from its user.
std::atomic<U32> sentReplyId{0};
void observe(const Pst*, Event event, SpId spId, const void* arg) {
  if (event == EVTMGTMGCOTXNREQ && spId == kMgSap)
    sentReplyId = firstTxnId(static_cast<const MgMgcoMsg*>(arg), MGT_TXNREPLY);
}

template <typename Cond>
bool eventually(Cond cond) {
  for (int i = 0; i < 2000 && !cond(); ++i) usleep(1000);
  return cond();
}

TEST(EndToEnd, ConfigureBindReceiveAndReply) {
  zlq_mg_event_interface_t t = table();
  t.mg.zlq_mgco_txn_ind = onTxn;
  startStack(t);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  // The H.248 layer's status shows the bound SAP, its peer and server.
  Pst mg = toLayer(ENTMG, 0);
  MgMngmt sta = block<MgMngmt>(STSSAP, kMgSap);
  MgMngmt cfm{};
  ASSERT_EQ(zlq_sta_mg(&mg, &sta, &cfm), LCM_PRIM_OK);
  EXPECT_EQ(cfm.t.ssta.s.mgSSAPSta.state, LMG_SAP_BND_ENB);
  EXPECT_EQ(cfm.t.ssta.s.mgSSAPSta.numAssocPeer, 1);
  sta = block<MgMngmt>(STSERVER, 0);
  ASSERT_EQ(zlq_sta_mg(&mg, &sta, &cfm), LCM_PRIM_OK);
  EXPECT_EQ(cfm.t.ssta.s.mgTptSrvSta.state, LMG_SRV_OPEN);

  // A peer's request arrives: the stand-in loops a sent transaction back up.
  mgStubLoopback(TRUE);
  ASSERT_EQ(zlq_mgco_send_msg(kUserSap, transaction(MGT_TXNREQ, kRequestId)), ROK);
  ASSERT_TRUE(eventually([] { return received.load() == 1; }));
  {
    std::lock_guard<std::mutex> lock(seenMu);
    EXPECT_EQ(receivedId, kRequestId);
  }

  // The application answers it.
  mgStubLoopback(FALSE);
  mgStubObserve(observe);
  ASSERT_EQ(zlq_mgco_send_msg(kUserSap, transaction(MGT_TXNREPLY, kRequestId)), ROK);
  EXPECT_TRUE(eventually([] { return sentReplyId.load() == kRequestId; }));
  mgStubObserve(nullptr);

  stopStack();
}

// The confirms of the application's controls and audits, in order.
struct Confirm {
  bool audit;
  U16 status;
  Reason reason;
  U32 count;
};
std::mutex confirmsMu;
std::vector<Confirm> confirms;  // guarded by confirmsMu

void onCntrlCfm(Pst*, SuId, MgMgtCntrl* c, Reason reason) {
  std::lock_guard<std::mutex> lock(confirmsMu);
  confirms.push_back({false, c->status, reason, 0});
}
void onAuditCfm(Pst*, SuId, MgMgtAudit* a, Reason reason) {
  std::lock_guard<std::mutex> lock(confirmsMu);
  confirms.push_back({true, a->status, reason, a->count});
}

// The next confirm, waited for.
Confirm nextConfirm(std::size_t* seen) {
  const std::size_t n = ++*seen;
  if (!eventually([n] {
        std::lock_guard<std::mutex> lock(confirmsMu);
        return confirms.size() >= n;
      })) {
    ADD_FAILURE() << "no confirm " << n;
    return {};
  }
  std::lock_guard<std::mutex> lock(confirmsMu);
  return confirms[n - 1];
}

// Through the library's calls: the application counts its request to the
// peer, ends it, and is told why it cannot end it twice.
TEST(EndToEnd, ControlAndAuditActOnTheApplicationsRequests) {
  socktest::Socket peer(AF_INET, SOCK_DGRAM, "127.0.0.1");  // never answers
  ASSERT_NE(peer.port(), 0);
  zlq_mg_event_interface_t t = table();
  t.mg.zlq_mgco_cntrl_cfm = onCntrlCfm;
  t.mg.zlq_mgco_audit_cfm = onAuditCfm;
  startStack(t, {true, peer.port()});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(zlq_mgco_send_msg(kUserSap, newSubtractRootMsg(kRequestId)), ROK);
  ASSERT_TRUE(peer.receive());

  std::size_t seen = 0;
  MgMgtAudit audit{};
  audit.type = MGT_AUDIT_TXN_OUT;
  MgMgtCntrl end{};
  end.action = MGT_CNTRL_END_TXN;
  end.transId = {PRSNT_NODEF, kRequestId};
  ASSERT_EQ(zlq_mgco_send_audit_req(kUserSap, &audit), ROK);
  Confirm c = nextConfirm(&seen);
  EXPECT_TRUE(c.audit);
  EXPECT_EQ(c.status, LCM_PRIM_OK);
  EXPECT_EQ(c.count, 1u) << "the request awaits its reply";

  ASSERT_EQ(zlq_mgco_send_cntrl_req(kUserSap, &end), ROK);
  c = nextConfirm(&seen);
  EXPECT_FALSE(c.audit);
  EXPECT_EQ(c.status, LCM_PRIM_OK);
  ASSERT_EQ(zlq_mgco_send_audit_req(kUserSap, &audit), ROK);
  EXPECT_EQ(nextConfirm(&seen).count, 0u) << "ended";

  ASSERT_EQ(zlq_mgco_send_cntrl_req(kUserSap, &end), ROK);
  c = nextConfirm(&seen);
  EXPECT_EQ(c.status, LCM_PRIM_NOK);
  EXPECT_EQ(c.reason, LMG_REASON_NO_SUCH_TXN);

  stopStack();
}

}  // namespace
