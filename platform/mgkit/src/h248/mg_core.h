// The H.248 layer (ENTMG) as one object. It constructs its parts: what its
// manager configured, the users bound to its SAPs, its exchange (on the
// convergence layer's transport, with the kit's codecs and a steady
// clock), and its thread's serving of the sockets. It is the exchange's layer
// above: what the exchange hands up goes to the user of the peer's SAP, its
// alarms to the manager. The layer's C entry points reach the process's
// one (mgLayer()); everything else is handed it.
#pragma once

#include "convergence/hi_core.h"
#include "h248/exchange/exchange.h"
#include "h248/mg_state.h"
#include "h248/mg_thread.h"
#include "h248/mg_up.h"
#include "h248/txn/clock.h"
#include "h248/user_saps.h"

namespace mgkit {

class MgLayer : exchange::ExchangeUp {
 public:
  // lower: the convergence layer, whose transport SAPs it binds and whose
  // sockets carry its exchange.
  explicit MgLayer(HiLayer& lower);
  MgLayer(const MgLayer&) = delete;
  MgLayer& operator=(const MgLayer&) = delete;

  MgState& state() { return state_; }
  UserSaps& users() { return users_; }
  UpToUsers& up() { return up_; }
  LayerThread& thread() { return thread_; }
  exchange::Exchange& exchange() { return exchange_; }
  HiLayer& lower() { return lower_; }

  // The layer's task starts: no SAP bound, no configuration.
  void start();
  // Forgets all its configuration; its servers close, its peers and
  // transactions are gone (a new start, or the task's end).
  void reset();
  // The same with state().mu held (a shutdown its manager asks for).
  void forget();
  // An alarm with the caller's record, when the manager has alarms on.
  // It takes state().mu: never called with it held.
  S16 alarm(const MgUsta& usta) EXCLUDES(state_.mu);
  // A trace indication with the caller's record and bytes, when the
  // manager has traces on; likewise.
  S16 trace(const MgTrc& trc, const Data* bytes, MsgLen len) EXCLUDES(state_.mu);

 private:
  void transactionUp(SpId sap, MgMgcoMsg* msg) override;
  void transactionStatus(SpId sap, U32 peerId, U32 transId, U16 code, const char* why) override;
  void peerStatus(SpId sap, U32 peerId, U16 status, U16 cause) override;
  void serverAlarm(const MgTptSrvSta& sta) override;
  void logLine(const std::string& line) override;
  void pduTrace(const MgTrc& trc, const U8* bytes, std::size_t len) override;

  HiLayer& lower_;
  MgState state_;
  UserSaps users_;
  LayerThread thread_;
  UpToUsers up_;
  txn::SteadyClock clock_;
  exchange::Exchange exchange_;  // last: it calls the parts above
};

// The process's H.248 layer, for its C entry points.
MgLayer& mgLayer();

}  // namespace mgkit
