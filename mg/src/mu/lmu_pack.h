// Packing of the user layer's management messages (the LMU interface):
// the stack manager packs requests and unpacks confirms, the user layer the
// other way round. Library-internal: applications go through zlq_cfg_mu and
// zlq_cntrl_mu.
#pragma once

#include "zlq_mg/zlq_lmu.h"

extern "C" {

/* Requests, stack manager to user layer. */
S16 cmPkLmuCfgReq(Pst* pst, MuMngmt* cfg);
S16 cmPkLmuCntrlReq(Pst* pst, MuMngmt* cntrl);
S16 cmUnpkLmuCfgReq(LmuCfgReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmuCntrlReq(LmuCntrlReq func, Pst* pst, Buffer* mBuf);

/* Confirms, user layer to stack manager. */
S16 cmPkLmuCfgCfm(Pst* pst, MuMngmt* cfm);
S16 cmPkLmuCntrlCfm(Pst* pst, MuMngmt* cfm);
S16 cmUnpkLmuCfgCfm(LmuCfgCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmuCntrlCfm(LmuCntrlCfm func, Pst* pst, Buffer* mBuf);

/* The SAP fields of a configuration. */
S16 cmPkMuSAPCfg(MuSAP_t* sap, Buffer* mBuf);
S16 cmUnpkMuSapCfg(MuSAP_t* sap, Buffer* mBuf);

/* Not implemented: packers post nothing and return 0; the unpackers of the
 * status request, status confirm and alarm call their handler with a zeroed
 * block, the other three call none; all release the message. */
S16 cmPkLmuStaReq(Pst* pst, MuMngmt* sta);
S16 cmPkLmuStsReq(Pst* pst, Action action, MuMngmt* sts);
S16 cmPkLmuStaInd(Pst* pst, MuMngmt* usta);
S16 cmPkLmuStaCfm(Pst* pst, MuMngmt* cfm);
S16 cmPkLmuStsCfm(Pst* pst, MuMngmt* cfm);
S16 cmPkLmuTrcInd(Pst* pst, MuMngmt* trc);
S16 cmUnpkLmuStaReq(LmuStaReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmuStsReq(LmuStsReq func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmuStaInd(LmuStaInd func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmuStaCfm(LmuStaCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmuStsCfm(LmuStsCfm func, Pst* pst, Buffer* mBuf);
S16 cmUnpkLmuTrcInd(LmuTrcInd func, Pst* pst, Buffer* mBuf);

}  // extern "C"
