// The user layer's management: SAP configuration, bind state machine,
// control actions, confirms to the manager, and SAP ids out of range.
#include "mu_harness.h"

namespace {

using mutest::Confirm;
using mutest::MuHarness;
using MuMgmt = MuHarness;

constexpr int kErr = ZLQ_LOGLEVEL_ERROR;
constexpr Selector kPacked = 0;
constexpr Selector kDirect = 1;

// A confirm that proves the ones before it were all seen: the user layer
// handles its messages in order.
constexpr U32 kMarkId = 0xFEED;
// A repeated general configuration is still accepted and leaves pending binds alone, so the marker
// can be sent in the middle of a test.
MuMngmt marker() {
  MuMngmt gen{};
  gen.hdr.elmId.elmnt = STGEN;
  gen.hdr.transId = kMarkId;
  return gen;
}

TEST_F(MuMgmt, GeneralAndSapConfigurationAreAccepted) {
  EXPECT_EQ(request(marker(), true), LCM_PRIM_OK);
  EXPECT_EQ(request(sapCfg(3, 7, kPacked, 11), true), LCM_PRIM_OK);
  EXPECT_EQ(bndState(3), LMU_UNBND);
  MuSapCb_t& sap = muData.sap[3];
  // bndState takes this same lock, so it is called before the hold begins.
  zlq::MutexLock hold(sap.lock);
  EXPECT_EQ(sap.st.suId, 3);
  EXPECT_EQ(sap.st.spId, 7);
  EXPECT_EQ(sap.st.liPst.dstEnt, ENTMG);
  EXPECT_EQ(sap.st.liPst.srcEnt, ENTMU);
}

TEST_F(MuMgmt, BindOnBothCouplingsEndsBoundWithThePositiveConfirm) {
  configure(1, 4, kPacked);
  configure(2, 5, kDirect);
  for (SuId su : {1, 2}) {
    // Ids 301 and 302 differ from the 101 and 102 that configure() used, so request() would notice
    // a confirm left over from the configuration.
    auto c = request(control(STSSAP, su, ABND_ENA, 300 + su), false);
    EXPECT_EQ(c, LCM_PRIM_OK) << "sap " << su;
    EXPECT_EQ(bndState(su), LMU_BND);
  }
  EXPECT_TRUE(mgStubBound(4));
  EXPECT_TRUE(mgStubBound(5));
}

TEST_F(MuMgmt, RefusedBindIsConfirmedNegativelyWithItsOwnIdThenRebinds) {
  configure(0, 0, kPacked);
  mgStubAnswerBinds(MGSTUB_REFUSE);
  mgtest::takeLog();
  // request() itself compares the ids, so this also checks that the negative confirm carries 0x77.
  EXPECT_EQ(request(control(STSSAP, 0, ABND_ENA, 0x77), false), LCM_PRIM_NOK);
  // A refusal leaves the SAP waiting instead of returning it to LMU_UNBND; the next bind request
  // must be accepted from this state.
  EXPECT_EQ(bndState(0), LMU_WAIT_BNDCFM);
  EXPECT_TRUE(logged(mgtest::takeLog(), kErr, "Bind Confirm FAILED \n"));
  mgStubAnswerBinds(MGSTUB_ACCEPT);
  EXPECT_EQ(request(control(STSSAP, 0, ABND_ENA, 0x78), false), LCM_PRIM_OK);
  EXPECT_EQ(bndState(0), LMU_BND);
  // Binding a bound SAP again is allowed too; reconfiguring unbinds it.
  EXPECT_EQ(request(control(STSSAP, 0, ABND_ENA, 0x79), false), LCM_PRIM_OK);
  configure(0, 0, kPacked);
  EXPECT_EQ(bndState(0), LMU_UNBND);
}

TEST_F(MuMgmt, TwoBindsPendingAtOnceEachGetTheirOwnAnswer) {
  // Direct calls: both binds have reached the layer once the marker is confirmed.
  configure(5, 1, kDirect);
  configure(6, 2, kDirect);
  mgStubAnswerBinds(MGSTUB_LATE);
  Pst pst = toUserLayer();
  MuMngmt first = control(STSSAP, 5, ABND_ENA, 0x501);
  MuMngmt second = control(STSSAP, 6, ABND_ENA, 0x602);
  // Sent without request(), which would look for a confirm that cannot come before the release.
  ASSERT_EQ(cmPkLmuCntrlReq(&pst, &first), ROK);
  ASSERT_EQ(cmPkLmuCntrlReq(&pst, &second), ROK);
  // request() takes the next confirm and compares its id, so an early bind confirm would be caught
  // here in the marker's place.
  EXPECT_EQ(request(marker(), true), LCM_PRIM_OK) << "no bind confirm before the layer's";
  EXPECT_EQ(mgStubReleaseLate(), 2);
  auto a = confirm();
  auto b = confirm();
  ASSERT_TRUE(a && b);
  // Id and SAP are checked as a pair: 0x501 belongs to SAP 5 and 0x602 to SAP 6. A layer that kept
  // just one pending id would mix them up.
  EXPECT_EQ(a->blk.hdr.transId, 0x501u);
  EXPECT_EQ(a->blk.hdr.elmId.elmntInst1, 5);
  EXPECT_EQ(b->blk.hdr.transId, 0x602u);
  EXPECT_EQ(b->blk.hdr.elmId.elmntInst1, 6);
  EXPECT_EQ(a->blk.cfm.status, LCM_PRIM_OK);
  EXPECT_EQ(b->blk.cfm.status, LCM_PRIM_OK);
  EXPECT_EQ(bndState(5), LMU_BND);
  EXPECT_EQ(bndState(6), LMU_BND);
}

TEST_F(MuMgmt, UnansweredBindLeavesTheSapWaitingAndSendsNothing) {
  configure(2, 2, kDirect);  // the layer has the bind before the marker is handled
  mgStubAnswerBinds(MGSTUB_SILENT);
  Pst pst = toUserLayer();
  MuMngmt bindReq = control(STSSAP, 2, ABND_ENA, 0x22);
  ASSERT_EQ(cmPkLmuCntrlReq(&pst, &bindReq), ROK);
  MuMngmt mark = marker();
  ASSERT_EQ(cmPkLmuCfgReq(&pst, &mark), ROK);
  auto c = confirm();
  ASSERT_TRUE(c);
  // The marker was queued behind the bind, so finding it first means that the bind produced no
  // confirm.
  EXPECT_EQ(c->blk.hdr.transId, kMarkId) << "no confirm for the bind";
  EXPECT_EQ(bndState(2), LMU_WAIT_BNDCFM);
  mgStubAnswerBinds(MGSTUB_ACCEPT);
  EXPECT_EQ(request(control(STSSAP, 2, ABND_ENA, 0x23), false), LCM_PRIM_OK) << "a new bind works";
}

TEST_F(MuMgmt, ControlRefusalsAndTheirReports) {
  configure(4, 4, kPacked);
  bind(4);
  // One refused request. With a null log the refusal must produce no ERROR line at all, while
  // lines of other levels may appear.
  struct Case {
    MuMngmt req;
    const char* log;  // expected ERROR line, or none
  };
  // SAP 4 is configured and bound, SAP 9 is never configured. The transaction ids 1 to 8 also name
  // the failing row in the test output.
  const Case cases[] = {
      {control(STSSAP, 9, ABND_ENA, 1), "Bind request on unconfigured SAP\n"},
      {control(STSSAP, 4, AUBND_DIS, 2), "AUBND_DIS: NOT IMPLEMENTED"},
      {control(STSSAP, 9, ADEL, 3), nullptr},
      {control(STSSAP, 4, 99, 4), "Invalid Control Action[99]\n"},
      {control(STGEN, 0, AENA, 5), nullptr},
      {control(STGEN, 0, ADISIMM, 6), nullptr},
      {control(STGEN, 0, ABND_ENA, 7), "MuMiLmuCntrlReq : ACTION NOT IMPLEMENTED"},
      {control(55, 0, ABND_ENA, 8), "Invalid Control Event Type[76]\n"},
  };
  for (const Case& k : cases) {
    // Drops the lines of the previous row, so that a report can only match the request that caused
    // it.
    mgtest::takeLog();
    EXPECT_EQ(request(k.req, false), LCM_PRIM_NOK) << k.req.hdr.transId;
    auto log = mgtest::takeLog();
    if (k.log != nullptr) {
      EXPECT_TRUE(logged(log, kErr, k.log)) << k.log;
    } else {
      for (const auto& line : log) EXPECT_NE(line.first, kErr) << line.second;
    }
  }
  EXPECT_EQ(bndState(4), LMU_BND) << "the refused unbind leaves the SAP bound";
}

TEST_F(MuMgmt, DeleteUnbindsAtTheLayerAndForgetsTheSap) {
  configure(8, 3, kDirect);  // the unbind is done when the delete is confirmed
  bind(8);
  // Makes sure the bind exists at the layer first; otherwise the later check that it is gone would
  // prove nothing.
  ASSERT_TRUE(mgStubBound(3));
  mgtest::takeLog();
  EXPECT_EQ(request(control(STSSAP, 8, ADEL, 0x88), false), LCM_PRIM_OK);
  EXPECT_TRUE(logged(mgtest::takeLog(), ZLQ_LOGLEVEL_INFO, "ADEL request for suId[8]  "));
  // Zero is also what the tests expect of a SAP that was never configured, as opposed to LMU_UNBND
  // after a configuration.
  EXPECT_EQ(bndState(8), 0);
  EXPECT_FALSE(mgStubBound(3));
  // The SAP is now unknown, so a second delete and a bind are both refused until it is configured
  // again.
  EXPECT_EQ(request(control(STSSAP, 8, ADEL, 0x89), false), LCM_PRIM_NOK);
  EXPECT_EQ(request(control(STSSAP, 8, ABND_ENA, 0x8A), false), LCM_PRIM_NOK);
}

TEST_F(MuMgmt, BindConfirmsOutsideAPendingBindChangeNothing) {
  configure(1, 1, kDirect);
  mgtest::takeLog();
  Pst pst = toUserLayer();
  // Called on the test's own thread, so the refusal is visible as a return value without waiting
  // for a message.
  EXPECT_EQ(MuLiMgtBndCfm(&pst, 1, CM_BND_OK), RFAILED);  // configured, not waiting
  EXPECT_EQ(bndState(1), LMU_UNBND);
  EXPECT_EQ(MuLiMgtBndCfm(&pst, 2, CM_BND_OK), RFAILED);
  EXPECT_TRUE(logged(mgtest::takeLog(), kErr, "Bind Confirm on unconfigured sap\n"));
  // A stray bind confirm would be queued ahead of the marker's and fail the id comparison in
  // request().
  EXPECT_EQ(request(marker(), true), LCM_PRIM_OK) << "and no confirm went out";
}

TEST_F(MuMgmt, SapIdsOutsideTheTableAreRefusedEverywhere) {
  // Without the general configuration a SAP would be refused for that reason, and its range check
  // would not be what is tested.
  ASSERT_EQ(request(marker(), true), LCM_PRIM_OK);
  // Just below the table, the first index past its end, and the largest S16.
  for (S16 bad : {S16(-1), S16(MAX_MG_SAPS), S16(32767)}) {
    mgtest::takeLog();
    EXPECT_EQ(request(sapCfg(bad, 0, kPacked, 1), true), LCM_PRIM_NOK) << bad;
    for (U8 action : {U8(ABND_ENA), U8(ADEL), U8(AUBND_DIS)})
      EXPECT_EQ(request(control(STSSAP, bad, action, 2), false), LCM_PRIM_NOK) << bad;
    Pst pst = toUserLayer();
    EXPECT_EQ(MuLiMgtBndCfm(&pst, bad, CM_BND_OK), RFAILED) << bad;
    auto log = mgtest::takeLog();
    // For -1 the configuration report must read "invalid sap[-1]" with a newline; logged()
    // compares whole lines, not parts.
    const std::string sap = "[" + std::to_string(bad) + "]\n";
    EXPECT_TRUE(logged(log, kErr, "MuMiLmuCfgReq: invalid sap" + sap));
    EXPECT_TRUE(logged(log, kErr, "MuMiLmuCntrlReq: invalid sap" + sap));
    EXPECT_TRUE(logged(log, kErr, "MU BndCfm: invalid sap" + sap));
  }
  // The layer's task still answers after all the refused ids.
  EXPECT_EQ(request(marker(), true), LCM_PRIM_OK);
}

// As in the other layers: a SAP only after the general configuration,
// which its refusal names (8), and then accepted.
TEST_F(MuMgmt, ASapBeforeTheGeneralConfigurationIsRefused) {
  Pst pst = toUserLayer();
  MuMngmt sap = sapCfg(3, 7, kPacked, 11);
  mgtest::takeLog();
  // Sent by hand because request() returns only the status, and the reason is needed here too.
  ASSERT_EQ(cmPkLmuCfgReq(&pst, &sap), ROK);
  auto c = confirm();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->blk.cfm.status, LCM_PRIM_NOK);
  EXPECT_EQ(c->blk.cfm.reason, LCM_REASON_GENCFG_NOT_DONE);
  EXPECT_TRUE(logged(mgtest::takeLog(), kErr, "MuMiLmuCfgReq: sap[3] before the general configuration\n"));
  EXPECT_EQ(bndState(3), 0) << "left unconfigured";
  EXPECT_EQ(request(marker(), true), LCM_PRIM_OK);
  // The very same block is accepted now, so the earlier refusal depended on the order alone.
  EXPECT_EQ(request(sap, true), LCM_PRIM_OK);
  EXPECT_EQ(bndState(3), LMU_UNBND);
}

TEST_F(MuMgmt, FirstConfigurationFixesTheManagerPost) {
  configure(0, 0, kPacked);
  // A request from elsewhere is still confirmed to the first manager.
  Pst other = toUserLayer();
  // The catch task listens at kManager, 0x52, so confirm() finds something only if the answer
  // ignores this source.
  other.srcEnt = 0x53;
  MuMngmt cfg = marker();
  ASSERT_EQ(cmPkLmuCfgReq(&other, &cfg), ROK);
  auto c = confirm();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->blk.hdr.transId, kMarkId);
  EXPECT_EQ(c->blk.hdr.entId.ent, ENTMU);
}

TEST_F(MuMgmt, OtherElementsAreRefusedAndUnknownEventsReleased) {
  Pst pst = toUserLayer();
  MuMngmt cfg{};
  cfg.hdr.elmId.elmnt = 42;
  cfg.hdr.transId = 0x42;
  // No general configuration has been made yet, so no manager post is fixed, and the confirm still
  // has to reach the entity that sent the request.
  EXPECT_EQ(MuMiLmuCfgReq(&pst, &cfg), RFAILED);
  auto c = confirm();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->event, EVTLMUCFGCFM);
  EXPECT_EQ(c->blk.cfm.status, LCM_PRIM_NOK);
  EXPECT_EQ(c->blk.cfm.reason, 1);

  Buffer* m = nullptr;
  ASSERT_EQ(SGetMsg(0, 0, &m), ROK);
  pst.event = 0x99;
  mgtest::takeLog();
  ASSERT_EQ(SPstTsk(&pst, m), ROK);
  // The marker is handled after the unknown event, so the report is already in the log when it is
  // read below.
  EXPECT_EQ(request(marker(), true), LCM_PRIM_OK);
  EXPECT_TRUE(logged(mgtest::takeLog(), kErr, "invalid post->event[0x99] in muActvTsk\n"));
  EXPECT_EQ(muActvTsk(nullptr, nullptr), RFAILED);
  EXPECT_EQ(muActvTsk(&pst, nullptr), RFAILED);
}

}  // namespace
