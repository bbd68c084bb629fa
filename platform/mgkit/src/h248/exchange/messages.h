// Messages the exchange makes around transactions: one transaction of the
// application's message on its own, the layer's own transactions, and the
// error reply to a message that does not decode.
#pragma once

#include <string>
#include <string_view>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco.h"

namespace mgkit::exchange {

// The header our messages to a peer carry when the application's gives
// none: the MID (canonical text) and the version.
struct OwnHeader {
  std::string mid;
  U8 version = 1;
};

// A message holding one transaction, sharing header and transaction with
// their owners; valid while they are. What the header leaves out, own
// gives (kept here).
class OneTxnMessage {
 public:
  OneTxnMessage(const MgMgcoMsg* header, MgMgcoTxn* txn, OwnHeader own);
  OneTxnMessage(const OneTxnMessage&) = delete;
  OneTxnMessage& operator=(const OneTxnMessage&) = delete;
  const MgMgcoMsg& msg() const { return msg_; }

 private:
  OwnHeader own_;
  MgMgcoMsg msg_{};
  MgMgcoTxn* txns_[1];
};

// A message whose body is an error descriptor (no transaction could be read).
class ErrorMessage {
 public:
  ErrorMessage(OwnHeader own, U16 code, const char* text);
  ErrorMessage(const ErrorMessage&) = delete;
  ErrorMessage& operator=(const ErrorMessage&) = delete;
  const MgMgcoMsg& msg() const { return msg_; }

 private:
  OwnHeader own_;
  MgMgcoMsg msg_{};
};

// Version of a peer's configured protocol version (1 or 2; 0: none of them).
U8 versionOf(U32 configured);

// The MID a message's header carries as written; empty when it has none.
std::string_view midOf(const MgMgcoMsg& msg);
// The canonical text of a MID as written, or the text itself when it is
// no MID.
std::string canonicalMidOf(std::string_view written);
// Whose requests a message's are (H.248.1 D.1.1: transaction ids are
// their sender's): its MID's canonical text in lower case, as MIDs are
// compared.
std::string senderOf(const MgMgcoMsg& msg);

// A message of its own holding a copy of msg's header and of its
// transaction txn, in new event memory (charged as the caller's thread
// charges); null when there is no memory.
MgMgcoMsg* copyOfOne(const MgMgcoMsg& msg, const MgMgcoTxn& txn);

}  // namespace mgkit::exchange
