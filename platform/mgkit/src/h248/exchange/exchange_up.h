// What the exchange tells the layer above it: implemented by the H.248
// layer, which owns the exchange. Called on the thread of the exchange's
// call that caused it, never while the exchange holds its lock, in the
// order it happened.
#pragma once

#include <cstddef>
#include <string>

#include "mgkit/lmg_types.h"
#include "mgkit/mgco.h"

namespace mgkit::exchange {

class ExchangeUp {
 public:
  virtual ~ExchangeUp() = default;
  // A peer's message for the user of upper SAP sap: what is left of it once
  // the transaction layer took its own (repeats, acks, Pendings). Taken.
  virtual void transactionUp(SpId sap, MgMgcoMsg* msg) = 0;
  // A transaction of the user came to an end without a reply: refused
  // (MGT_IND_TXN_REFUSED, why it was: a text that lives as long as the
  // program) or timed out (MGT_IND_TXN_TIMEOUT, why null). peerId 0: no peer.
  virtual void transactionStatus(SpId sap, U32 peerId, U32 transId, U16 code, const char* why) = 0;
  // A peer heard (MGT_STA_PEER_UP) or lost (MGT_STA_PEER_DOWN) for cause.
  virtual void peerStatus(SpId sap, U32 peerId, U16 status, U16 cause) = 0;
  // A server that did not open or failed once open.
  virtual void serverAlarm(const MgTptSrvSta& sta) = 0;
  // A line for the console (a connection ended, a stranger dropped),
  // without a line end: the console ends each line itself.
  virtual void logLine(const std::string& line) = 0;
  // A message sent to or received from a peer while traces are on
  // (Exchange::trace): trc names the event, peer and transport SAP.
  virtual void pduTrace(const MgTrc& trc, const U8* bytes, std::size_t len) = 0;
};

}  // namespace mgkit::exchange
