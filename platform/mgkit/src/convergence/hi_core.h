// The TCP/UDP convergence layer (ENTHI) as one object: what its manager
// configured, and its sockets, which carry the H.248 layer's servers and
// connections. The layer's C entry points reach the process's one
// (hiLayer()); everything else is handed it.
#pragma once

#include <map>
#include <mutex>

#include "convergence/transport/transport.h"
#include "mgkit/lhi.h"

namespace mgkit {

struct HiSap {
  HiSapCfg cfg{};
  bool bound = false;
};

// What the manager configured.
struct HiState {
  std::mutex mu;
  bool genDone = false;        // guarded by mu
  HiGenCfg gen{};              // guarded by mu
  std::map<SpId, HiSap> saps;  // guarded by mu
  bool usta = true;            // guarded by mu: alarms enabled
  bool trc = false;            // guarded by mu: traces enabled
  bool dbg = false;            // guarded by mu: debug prints (none in the stand-in)
  const Pst& lmPst() const { return gen.lmPst; }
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
  // An alarm with the caller's record, when the manager has alarms on;
  // state().mu must not be held.
  S16 alarm(const HiUsta& usta);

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
