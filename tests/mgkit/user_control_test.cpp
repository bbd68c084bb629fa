// The user's control and audit requests through the H.248 layer's user
// interface, with a peer socket: each is carried out on the exchange and
// confirmed with what became of it, or refused with the reason.
#include <unistd.h>

#include "layer_fixture.h"

namespace exchangetest {
namespace {

const std::string kSubtract = "{ Context = - { Subtract = ROOT } }";

// The first up-call of the event among all so far, waiting for it.
UpCall firstOf(Event event) {
  for (int waited = 0; waited < 2000; waited += 10) {
    for (const UpCall& c : mgkit_test::upCalls()) {
      if (c.event == event) return c;
    }
    ::usleep(10000);
  }
  ADD_FAILURE() << "no up-call of event " << event;
  return {};
}

class UserControlTest : public LayerTest {
 protected:
  // The user's control, and its confirm.
  UpCall control(MgMgtCntrl c, SpId sap = kSap) {
    mgkit_test::clearUpCalls();
    Pst pst = userPost();
    EXPECT_EQ(MgUiMgtCntrlReq(&pst, sap, &c), ROK);
    return firstOf(EVTMGTCNTRLCFM);
  }
  UpCall endRequest(U32 id, std::optional<U32> peer = std::nullopt) {
    MgMgtCntrl c{};
    c.action = MGT_CNTRL_END_TXN;
    c.transId = {PRSNT_NODEF, id};
    if (peer) c.peerId = {PRSNT_NODEF, *peer};
    return control(c);
  }
  // The user's audit of type; its confirm, whose transId is the count.
  UpCall audit(U8 type) {
    mgkit_test::clearUpCalls();
    MgMgtAudit a{};
    a.type = type;
    Pst pst = userPost();
    EXPECT_EQ(MgUiMgtAuditReq(&pst, kSap, &a), ROK);
    return firstOf(EVTMGTAUDCFM);
  }
  static void expectDone(const UpCall& cfm) {
    EXPECT_EQ(cfm.status, LCM_PRIM_OK);
    EXPECT_EQ(cfm.reason, LCM_REASON_NOT_APPL);
  }
};

TEST_F(UserControlTest, TheUserCountsAndEndsItsRequestsAndEndsTheAssociation) {
  start();
  ASSERT_EQ(userSends("Transaction = 0 " + kSubtract), ROK);
  ASSERT_EQ(userSends("Transaction = 0 " + kSubtract), ROK);
  ASSERT_TRUE(peerGets());
  ASSERT_TRUE(peerGets());
  peerSends("Transaction = 5 " + kSubtract);
  upCalls(2);  // heard, and its request

  UpCall cfm = audit(MGT_AUDIT_TXN_OUT);
  expectDone(cfm);
  EXPECT_EQ(cfm.transId, 2u) << "ours awaiting replies";
  cfm = audit(MGT_AUDIT_TXN_IN);
  expectDone(cfm);
  EXPECT_EQ(cfm.transId, 1u) << "the peer's awaiting ours";

  cfm = endRequest(1);
  expectDone(cfm);
  EXPECT_EQ(cfm.transId, 1u) << "the request's record comes back";
  cfm = endRequest(1, kPeerId);
  EXPECT_EQ(cfm.status, LCM_PRIM_NOK);
  EXPECT_EQ(cfm.reason, LMG_REASON_NO_SUCH_TXN) << "ended already";
  EXPECT_EQ(audit(MGT_AUDIT_TXN_OUT).transId, 1u);

  MgMgtCntrl end{};
  end.action = MGT_CNTRL_END_ASSOC;
  expectDone(control(end));
  UpCall lost = firstOf(EVTMGTSTAIND);
  EXPECT_EQ(lost.status, MGT_STA_PEER_DOWN);
  EXPECT_EQ(audit(MGT_AUDIT_TXN_OUT).transId, 0u);
  EXPECT_EQ(audit(MGT_AUDIT_TXN_IN).transId, 1u) << "its request still awaits the user's reply";
}

// What the layer does not do, or cannot find, is refused with a reason,
// and nothing is done.
TEST_F(UserControlTest, WhatCannotBeDoneIsRefusedWithTheReason) {
  start();
  ASSERT_EQ(userSends("Transaction = 0 " + kSubtract), ROK);
  ASSERT_TRUE(peerGets());
  const struct {
    const char* what;
    U8 action, subAction;
    TknU32 transId, peerId;
    Reason reason;
  } cases[] = {
      {"no such action", 0, 0, {PRSNT_NODEF, 1}, {}, LCM_REASON_INVALID_ACTION},
      {"past the last action", MGT_CNTRL_END_ASSOC + 1, 0, {PRSNT_NODEF, 1}, {}, LCM_REASON_INVALID_ACTION},
      {"a sub-action", MGT_CNTRL_END_TXN, SATRC, {PRSNT_NODEF, 1}, {}, LCM_REASON_INVALID_SUBACTION},
      {"no transaction", MGT_CNTRL_END_TXN, 0, {}, {}, LCM_REASON_INVALID_PAR_VAL},
      {"transaction 0", MGT_CNTRL_END_TXN, 0, {PRSNT_NODEF, 0}, {}, LCM_REASON_INVALID_PAR_VAL},
      {"no such peer", MGT_CNTRL_END_TXN, 0, {PRSNT_NODEF, 1}, {PRSNT_NODEF, 99}, LCM_REASON_PEERCFG_NOT_DONE},
      {"no such peer to end", MGT_CNTRL_END_ASSOC, 0, {}, {PRSNT_NODEF, 99}, LCM_REASON_PEERCFG_NOT_DONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MgMgtCntrl cntrl{};
    cntrl.action = c.action;
    cntrl.subAction = c.subAction;
    cntrl.transId = c.transId;
    cntrl.peerId = c.peerId;
    UpCall cfm = control(cntrl);
    EXPECT_EQ(cfm.status, LCM_PRIM_NOK);
    EXPECT_EQ(cfm.reason, c.reason);
  }
  for (U8 type : {0, MGT_AUDIT_TXN_IN + 1, 255}) {
    UpCall cfm = audit(type);
    EXPECT_EQ(cfm.status, LCM_PRIM_NOK) << int(type);
    EXPECT_EQ(cfm.reason, LCM_REASON_INVALID_PAR_VAL);
    EXPECT_EQ(cfm.transId, 0u) << "no count";
  }
  EXPECT_EQ(audit(MGT_AUDIT_TXN_OUT).transId, 1u) << "the request is untouched";
  EXPECT_EQ(firstOf(EVTMGTAUDCFM).status, LCM_PRIM_OK);

  // A SAP the user is not bound to: refused at once, nothing confirmed.
  MgMgtCntrl end{};
  end.action = MGT_CNTRL_END_ASSOC;
  mgkit_test::clearUpCalls();
  Pst pst = userPost();
  EXPECT_EQ(MgUiMgtCntrlReq(&pst, kSap + 1, &end), RFAILED);
  ::usleep(50000);
  EXPECT_TRUE(mgkit_test::upCalls().empty());
}

}  // namespace
}  // namespace exchangetest
