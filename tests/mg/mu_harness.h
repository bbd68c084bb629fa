// The user layer with the stand-in H.248 layer below it and a test task
// in the stack manager's place: requests go to the user layer's task as
// LMU messages, its confirms come back to the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "catch_task.h"
#include "mg_test_app.h"
#include "mgkit/testing/mg_stub.h"
#include "mu/mu_layer.h"

namespace mutest {

constexpr Ent kManager = 0x52;  // stands in for the stack manager

struct Confirm {
  Event event = 0;
  MuMngmt blk{};
};

inline Confirm& lastConfirm() {
  static Confirm c;
  return c;
}
inline S16 keepConfirm(Pst* pst, MuMngmt* blk) {
  lastConfirm() = Confirm{pst->event, *blk};
  return ROK;
}

class MuHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    zlq_mg_event_interface_t t = table();
    ASSERT_EQ(zlq_mg_init_gen(&t), 0);
    mgStubReset();
    manager_ = std::make_unique<mgtest::CatchTask>(kManager);
    ASSERT_TRUE(manager_->ok());
    ASSERT_EQ(zlq_mg_init_mg(), 0);
    ASSERT_EQ(zlq_mg_init_mu(), 0);
    mgtest::takeLog();
  }
  void TearDown() override {
    zlq_mg_free_mu();
    zlq_mg_free_mg();
    manager_.reset();
    mgStubReset();
    ASSERT_EQ(zlq_mg_free_gen(), 0);
  }

  // The application's callbacks; tests of indications replace the mg group.
  virtual zlq_mg_event_interface_t table() { return mgtest::table(); }

  static Pst toUserLayer() {
    Pst pst{};
    pst.dstEnt = ENTMU;
    pst.srcEnt = kManager;
    return pst;
  }

  // The next confirm at the manager; none when nothing came.
  std::optional<Confirm> confirm() {
    mgtest::Caught c = manager_->next();
    if (c.mBuf == nullptr) return std::nullopt;
    S16 ret = c.pst.event == EVTLMUCFGCFM ? cmUnpkLmuCfgCfm(keepConfirm, &c.pst, c.mBuf)
                                          : cmUnpkLmuCntrlCfm(keepConfirm, &c.pst, c.mBuf);
    if (ret != ROK) return std::nullopt;
    return lastConfirm();
  }

  static MuMngmt sapCfg(SuId suId, SpId spId, Selector selector, U32 transId) {
    MuMngmt cfg{};
    cfg.hdr.elmId.elmnt = STSSAP;
    cfg.hdr.transId = transId;
    cfg.t.sapCfg.ssapId = suId;
    cfg.t.sapCfg.spId = spId;
    cfg.t.sapCfg.dstEnt = ENTMG;
    cfg.t.sapCfg.selector = selector;
    return cfg;
  }

  static MuMngmt control(S16 elmnt, S16 sap, U8 action, U32 transId) {
    MuMngmt c{};
    c.hdr.elmId.elmnt = elmnt;
    c.hdr.elmId.elmntInst1 = sap;
    c.hdr.transId = transId;
    c.t.cntrl.action = action;
    return c;
  }

  // Sends a request to the user layer and returns the confirm's status.
  std::optional<U16> request(MuMngmt blk, bool cfg) {
    Pst pst = toUserLayer();
    EXPECT_EQ(cfg ? cmPkLmuCfgReq(&pst, &blk) : cmPkLmuCntrlReq(&pst, &blk), ROK);
    auto c = confirm();
    if (!c) return std::nullopt;
    EXPECT_EQ(c->blk.hdr.transId, blk.hdr.transId);
    return c->blk.cfm.status;
  }

  // The general configuration, then the SAP's.
  void configure(SuId suId, SpId spId, Selector selector) {
    MuMngmt gen{};
    gen.hdr.elmId.elmnt = STGEN;
    ASSERT_EQ(request(gen, true), LCM_PRIM_OK);
    ASSERT_EQ(request(sapCfg(suId, spId, selector, 100 + suId), true), LCM_PRIM_OK);
  }
  void bind(SuId suId) {
    ASSERT_EQ(request(control(STSSAP, suId, ABND_ENA, 200 + suId), false), LCM_PRIM_OK);
  }

  static S16 bndState(SuId suId) {
    MuSapCb_t& sap = muData.sap[static_cast<std::size_t>(suId)];
    zlq::MutexLock hold(sap.lock);
    return sap.st.bndState;
  }

  static bool logged(const std::vector<mgtest::LogLine>& log, int level, const std::string& text) {
    for (const auto& line : log) {
      if (line.first == level && line.second == text) return true;
    }
    return false;
  }

  std::unique_ptr<mgtest::CatchTask> manager_;
};

}  // namespace mutest
