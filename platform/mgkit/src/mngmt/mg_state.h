// State of the stand-in H.248 layer as its management sees it: the
// general configuration, upper and transport SAPs, peers and servers.
#pragma once

#include <map>
#include <mutex>
#include <optional>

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

// Whether it is open, and where, the wire knows.
struct MgServer {
  MgTptSrvCfg cfg{};
};

struct MgLayer {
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
};

MgLayer& mgLayer();
// The layer forgets all its configuration (a new start).
void mgResetLayer();

// For the user interface: an upper SAP's configuration while it has one,
// and its state.
std::optional<MgSSAPCfg> mgSsapCfg(SpId spId);
bool mgSetSsapState(SpId spId, U8 state);

// Records of the layer's state; mu must be held.
CmStatus mgFillStatus(MgLayer& l, MgMngmt& cfm);
CmStatus mgFillStatistics(MgLayer& l, Action action, MgMngmt& cfm);

// The layer's alarm of a server that did not open or failed; mu must not
// be held.
void mgRaiseServerAlarm(const MgTptSrvSta& sta);

}  // namespace mgkit
