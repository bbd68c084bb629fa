// Management requests to the stand-in TUCL and H.248 layers by direct
// call, confirmed by direct call to the recording manager of the hooks.
#pragma once

#include <gtest/gtest.h>

#include "manager_hooks.h"
#include "mgkit/lhi.h"
#include "mgkit/lmg.h"

namespace mgkit_test {

inline Pst fromManager(Ent layer) {
  Pst p{};
  p.srcEnt = ENTSM;
  p.dstEnt = layer;
  p.selector = 1;
  return p;
}

// A layer's manager post: direct calls to the recording manager.
inline Pst toManager(Ent layer) {
  Pst p{};
  p.srcEnt = layer;
  p.dstEnt = ENTSM;
  p.selector = 1;
  return p;
}

template <typename M>
M requestBlock(S16 elmnt, S16 inst = 0) {
  M m{};
  m.hdr.elmId.elmnt = elmnt;
  m.hdr.elmId.elmntInst1 = inst;
  m.hdr.response.selector = 1;
  return m;
}

// Hands m to its layer as a request of kind TCFG, TCNTRL, TSSTA or TSTS
// (statistics read without zeroing them).
inline void request(HiMngmt& m, U8 kind) {
  Pst pst = fromManager(ENTHI);
  if (kind == TCFG) HiMiLhiCfgReq(&pst, &m);
  if (kind == TCNTRL) HiMiLhiCntrlReq(&pst, &m);
  if (kind == TSSTA) HiMiLhiStaReq(&pst, &m);
  if (kind == TSTS) HiMiLhiStsReq(&pst, NOZEROSTS, &m);
}

inline void request(MgMngmt& m, U8 kind) {
  Pst pst = fromManager(ENTMG);
  if (kind == TCFG) MgMiLmgCfgReq(&pst, &m);
  if (kind == TCNTRL) MgMiLmgCntrlReq(&pst, &m);
  if (kind == TSSTA) MgMiLmgStaReq(&pst, &m);
  if (kind == TSTS) MgMiLmgStsReq(&pst, NOZEROSTS, &m);
}

// The last confirm the manager got (alarms may follow it).
inline ManagerCall lastConfirm() {
  auto calls = managerCalls();
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->what.size() > 3 && it->what.compare(it->what.size() - 3, 3, "Cfm") == 0) return *it;
  }
  ADD_FAILURE() << "no confirm";
  return {};
}

}  // namespace mgkit_test
