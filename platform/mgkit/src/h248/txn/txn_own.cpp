// Records of the transactions the layer makes itself.
#include "h248/txn/txn_own.h"

#include <cstring>

#include "mgkit/mgco_values.h"

namespace mgkit::txn {

PendingTxn::PendingTxn(U32 id) {
  txn.type = {PRSNT_NODEF, MGT_TXNPEND};
  txn.u.pend.pres.pres = PRSNT_NODEF;
  txn.u.pend.transId = {PRSNT_NODEF, id};
}

AckTxn::AckTxn(U32 id) {
  txn.type = {PRSNT_NODEF, MGT_TXNRSPACK};
  txn.u.rspAck.num = {PRSNT_NODEF, 1};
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

}  // namespace mgkit::txn
