// State of the stand-in H.248 layer as its management sees it: the
// general configuration, upper and transport SAPs, peers and servers.
// What is open and who is heard, the exchange knows.
#pragma once

#include <map>

#include "mgkit/lmg.h"
#include "system/mutex.h"

namespace mgkit {

struct MgSsap {
  MgSSAPCfg cfg{};
  U8 state = LMG_SAP_UBND_DIS;
};

struct MgTsap {
  MgTSAPCfg cfg{};
  U8 state = LMG_SAP_UBND_DIS;
  MgDnsSts dns{};
};

struct MgPeer {
  MgGcpEntCfg cfg{};
};

struct MgServer {
  MgTptSrvCfg cfg{};
};

struct MgState {
  Mutex mu;
  bool genDone GUARDED_BY(mu) = false;
  MgGenCfg gen GUARDED_BY(mu){};
  std::map<SpId, MgSsap> ssaps GUARDED_BY(mu);
  std::map<SuId, MgTsap> tsaps GUARDED_BY(mu);
  std::map<U32, MgPeer> peers GUARDED_BY(mu);
  std::map<U16, MgServer> servers GUARDED_BY(mu);
  bool usta GUARDED_BY(mu) = true;  // alarms enabled
  bool trc GUARDED_BY(mu) = false;  // traces enabled
  bool dbg GUARDED_BY(mu) = false;  // debug prints (none here)
  const Pst& lmPst() const REQUIRES(mu) { return gen.sm; }

  // The state an upper SAP's binding leaves it in, as its manager sees it
  // (when it configured it); false for a SAP it did not.
  bool setSsapState(SpId spId, U8 state) EXCLUDES(mu) {
    MutexLock lock(mu);
    auto it = ssaps.find(spId);
    if (it == ssaps.end()) return false;
    it->second.state = state;
    return true;
  }
};

}  // namespace mgkit
