// Records of the transactions the layer makes itself.
#include "h248/txn/txn_own.h"

#include <cstring>

#include "mgkit/mgco_values.h"

namespace mgkit::txn {

// Fills records of transactions in place, without allocating: each constructor sets the
// transaction's type, then the matching member of u, and marks the fields it fills as present.
// ErrorReplyTxn takes its descriptor from errorDescriptor(), and errorText() returns literals,
// which live long enough for it.
PendingTxn::PendingTxn(U32 id) {
  txn.type = {PRSNT_NODEF, MGT_TXNPEND};
  txn.u.pend.pres.pres = PRSNT_NODEF;
  txn.u.pend.transId = {PRSNT_NODEF, id};
}

AckTxn::AckTxn(U32 id) {
  txn.type = {PRSNT_NODEF, MGT_TXNRSPACK};
  txn.u.rspAck.num = {PRSNT_NODEF, 1};
  // acks points at this object's own items, and items[0] at its own item, so a copy would still
  // refer to the source record.
  txn.u.rspAck.acks = items;
  item.pres.pres = PRSNT_NODEF;
  item.first = {PRSNT_NODEF, id};
}

MgMgcoErrDesc errorDescriptor(U16 code, const char* text) {
  MgMgcoErrDesc err{};
  err.pres.pres = PRSNT_NODEF;
  err.code = {PRSNT_NODEF, code};
  if (text != nullptr) {
    err.text.pres = PRSNT_NODEF;
    err.text.len = static_cast<U16>(std::strlen(text));
    err.text.val = reinterpret_cast<U8*>(const_cast<char*>(text));  // read only
  }
  return err;
}

ErrorReplyTxn::ErrorReplyTxn(U32 id, U16 code, const char* text) {
  txn.type = {PRSNT_NODEF, MGT_TXNREPLY};
  txn.u.reply.pres.pres = PRSNT_NODEF;
  txn.u.reply.transId = {PRSNT_NODEF, id};
  txn.u.reply.type = {PRSNT_NODEF, MGT_TXNREPLY_ERR};
  txn.u.reply.u.err = errorDescriptor(code, text);
}

const char* errorText(U16 code) {
  switch (code) {
    case 401:
      return "Protocol Error";
    case 403:
      return "Syntax error in transaction";
    case 406:
      return "Version Not Supported";
    case 422:
      return "Syntax error in action";
    case 442:
      return "Syntax error in command";
    case 500:
      return "Internal Gateway Error";
    case 501:
      return "Not Implemented";
    case 510:
      return "Insufficient Resources";
    // Unlisted codes, such as 400, end up here, so the result is never null.
    default:
      return "Syntax error in message";
  }
}

}  // namespace mgkit::txn
