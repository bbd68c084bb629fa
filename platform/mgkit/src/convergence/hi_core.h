// The TCP/UDP convergence layer (ENTHI) as one object: what its manager
// configured, and its sockets, which carry the H.248 layer's servers and
// connections. The layer's C entry points reach the process's one
// (hiLayer()); everything else is handed it.
#pragma once

#include <map>

#include "convergence/transport/transport.h"
#include "mgkit/lhi.h"
#include "system/mutex.h"

namespace mgkit {

struct HiSap {
  HiSapCfg cfg{};
  bool bound = false;
};

// What the manager configured.
struct HiState {
  Mutex mu;
  bool genDone GUARDED_BY(mu) = false;
  HiGenCfg gen GUARDED_BY(mu){};
  std::map<SpId, HiSap> saps GUARDED_BY(mu);
  bool usta GUARDED_BY(mu) = true;  // alarms enabled
  bool trc GUARDED_BY(mu) = false;  // traces enabled
  bool dbg GUARDED_BY(mu) = false;  // debug prints (none in the stand-in)
  const Pst& lmPst() const REQUIRES(mu) { return gen.lmPst; }
};

class HiLayer : tpt::TransportMonitor {
 public:
  HiLayer();
  HiLayer(const HiLayer&) = delete;
  HiLayer& operator=(const HiLayer&) = delete;

  HiState& state() { return state_; }
  tpt::Transport& transport() { return transport_; }

  // The H.248 layer binds its transport SAP to SAP spId: false when it is
  // not configured.
  bool bindSap(SpId spId);
  void unbindSap(SpId spId);
  // Forgets all its configuration and closes every socket (a new start, or
  // the task's end).
  void reset();
  // An alarm with the caller's record, when the manager has alarms on.
  // It takes state().mu: never called with it held.
  S16 alarm(const HiUsta& usta) EXCLUDES(state_.mu);

 private:
  // A socket that does not open, or fails once open, is the layer's to
  // report: after the request or event in hand (deferred).
  void openFailed(const tpt::ServerSpec& spec, int err) override;
  void serverFailed(const tpt::ServerSpec& spec, int err) override;
  void socketAlarm(SpId sap, U16 event, int err);

  HiState state_;
  tpt::Transport transport_;  // after state_: its thread raises alarms
};

// The alarm cause (LHI_CAUSE_...) of a socket's errno.
U16 hiSocketCause(int err);

// The process's convergence layer, for its C entry points.
HiLayer& hiLayer();

}  // namespace mgkit
