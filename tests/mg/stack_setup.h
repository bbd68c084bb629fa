// The library started and configured through its public calls, as an
// application does it: the TUCL, the H.248 layer with a peer and a server,
// the user layer with one SAP bound to the H.248 layer's. Each part can be
// left out, to see what the application is told without it.
#pragma once

#include <gtest/gtest.h>

#include "mgkit/testing/mg_stub.h"
#include "mngmt_blocks.h"

namespace mgtest {

constexpr SuId kUserSap = 0;
constexpr SpId kMgSap = 0;
constexpr U32 kPeerId = 1;

struct StackSetup {
  bool peer = true;  // the controller at 127.0.0.1:peerPort
  U16 peerPort = 2944;
  U16 serverPort = 0;    // 0: the system chooses
  bool bindTsap = true;  // opens the server
  bool bindUserSap = true;
  Selector userSel = 0;  // how the user SAP's sends go down
};

// Starts the four tasks and configures them as setup says.
inline void startStack(zlq_mg_event_interface_t& t, const StackSetup& setup = {}) {
  ASSERT_EQ(zlq_mg_init_gen(&t), 0);
  mgStubReset();
  EXPECT_EQ(zlq_mg_init_sm(), 0);
  EXPECT_EQ(zlq_mg_init_tucl(), 0);
  EXPECT_EQ(zlq_mg_init_mg(), 0);
  EXPECT_EQ(zlq_mg_init_mu(), 0);

  Pst hi = toLayer(ENTHI, 0);
  HiMngmt hiGen = hiGenCfg(0);
  ASSERT_EQ(zlq_cfg_tucl(&hi, &hiGen), LCM_PRIM_OK);
  HiMngmt hiSap = hiSapCfg(0);
  ASSERT_EQ(zlq_cfg_tucl(&hi, &hiSap), LCM_PRIM_OK);

  Pst mg = toLayer(ENTMG, 0);
  MgMngmt cfg = mgGenCfg(0);
  ASSERT_EQ(zlq_cfg_mg(&mg, &cfg), LCM_PRIM_OK);
  cfg = mgSsapCfg(kMgSap);
  ASSERT_EQ(zlq_cfg_mg(&mg, &cfg), LCM_PRIM_OK);
  cfg = mgTsapCfg(0, 0);
  ASSERT_EQ(zlq_cfg_mg(&mg, &cfg), LCM_PRIM_OK);
  if (setup.peer) {
    cfg = mgPeerCfg(kPeerId, kMgSap, "<mgc>:2944");
    cfg.t.cfg.mgGcpEnt.port = setup.peerPort;
    ASSERT_EQ(zlq_cfg_mg(&mg, &cfg), LCM_PRIM_OK);
  }
  cfg = mgServerCfg(0, 0, setup.serverPort);
  ASSERT_EQ(zlq_cfg_mg(&mg, &cfg), LCM_PRIM_OK);
  if (setup.bindTsap) {
    auto bindTsap = cntrl<MgMngmt>(STTSAP, 0, ABND_ENA);
    ASSERT_EQ(zlq_cntrl_mg(&mg, &bindTsap), LCM_PRIM_OK);
  }

  Pst mu = toLayer(ENTMU, 0);
  MuMngmt muGen = muBlock(STGEN);
  muGen.t.cfg.nmbSap = MAX_MG_SAPS;
  ASSERT_EQ(zlq_cfg_mu(&mu, &muGen), LCM_PRIM_OK);
  MuMngmt muSap = muBlock(STSSAP);
  muSap.t.sapCfg.ssapId = kUserSap;
  muSap.t.sapCfg.spId = kMgSap;
  muSap.t.sapCfg.dstProcId = static_cast<ProcId>(zlq_get_procId());
  muSap.t.sapCfg.dstEnt = ENTMG;
  muSap.t.sapCfg.selector = setup.userSel;
  ASSERT_EQ(zlq_cfg_mu(&mu, &muSap), LCM_PRIM_OK);
  if (setup.bindUserSap) {
    MuMngmt bind = muBlock(STSSAP, kUserSap);
    bind.t.cntrl.action = ABND_ENA;
    ASSERT_EQ(zlq_cntrl_mu(&mu, &bind), LCM_PRIM_OK);
  }
}

// Stops it again; no management call may have timed out on the way.
inline void stopStack() {
  EXPECT_EQ(zlq_mg_free_mu(), 0);
  EXPECT_EQ(zlq_mg_free_mg(), 0);
  EXPECT_EQ(zlq_mg_free_tucl(), 0);
  EXPECT_EQ(zlq_mg_free_sm(), 0);
  EXPECT_EQ(zlq_mg_free_gen(), 0);
  EXPECT_FALSE(logHas(takeLog(), ZLQ_LOGLEVEL_CRIT, "timed out"));
}

}  // namespace mgtest
