// State of the stand-in H.248 layer as its management sees it: the
// general configuration, upper and transport SAPs, peers and servers.
// What is open and who is heard, the exchange knows.
#pragma once

#include <map>
#include <mutex>

#include "mgkit/lmg.h"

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
  std::mutex mu;
  bool genDone = false;             // guarded by mu
  MgGenCfg gen{};                   // guarded by mu
  std::map<SpId, MgSsap> ssaps;     // guarded by mu
  std::map<SuId, MgTsap> tsaps;     // guarded by mu
  std::map<U32, MgPeer> peers;      // guarded by mu
  std::map<U16, MgServer> servers;  // guarded by mu
  bool usta = true;                 // guarded by mu: alarms enabled
  bool trc = false;                 // guarded by mu: traces enabled
  bool dbg = false;                 // guarded by mu: debug prints (none here)
  const Pst& lmPst() const { return gen.sm; }

  // The state an upper SAP's binding leaves it in, as its manager sees it
  // (when it configured it); false for a SAP it did not. Takes mu.
  bool setSsapState(SpId spId, U8 state) {
    std::lock_guard<std::mutex> lock(mu);
    auto it = ssaps.find(spId);
    if (it == ssaps.end()) return false;
    it->second.state = state;
    return true;
  }
};

}  // namespace mgkit
