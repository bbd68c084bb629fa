// Transactions the transaction layer makes itself, as records on the
// stack: a Pending, a TransactionResponseAck of one id, a reply with an
// error descriptor. Each is valid while it lives and is not copied.
#pragma once

#include "mgkit/mgco.h"

namespace mgkit::txn {

struct PendingTxn {
  explicit PendingTxn(U32 id);
  PendingTxn(const PendingTxn&) = delete;
  PendingTxn& operator=(const PendingTxn&) = delete;
  MgMgcoTxn txn{};
};

struct AckTxn {
  explicit AckTxn(U32 id);
  AckTxn(const AckTxn&) = delete;
  AckTxn& operator=(const AckTxn&) = delete;
  MgMgcoTxn txn{};
  MgMgcoTxnAck item{};
  MgMgcoTxnAck* items[1] = {&item};
};

// text: a string that outlives the record (a literal).
struct ErrorReplyTxn {
  ErrorReplyTxn(U32 id, U16 code, const char* text);
  ErrorReplyTxn(const ErrorReplyTxn&) = delete;
  ErrorReplyTxn& operator=(const ErrorReplyTxn&) = delete;
  MgMgcoTxn txn{};
};

// An error descriptor with code and text (text: as for ErrorReplyTxn).
MgMgcoErrDesc errorDescriptor(U16 code, const char* text);

}  // namespace mgkit::txn
