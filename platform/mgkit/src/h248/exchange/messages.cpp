// Messages the exchange makes around transactions.
#include "h248/exchange/messages.h"

#include "h248/codec/text_syntax.h"
#include "h248/txn/txn_own.h"
#include "mgkit/lmg_types.h"
#include "records/mgco_carry.h"

namespace mgkit::exchange {

namespace {

// The MID is not copied: msg points into own's string, so own must stay alive and unchanged as
// long as msg is used. Both constructors below therefore pass their member own_, not the parameter
// they moved from.
void ownHeader(MgMgcoMsg& msg, const OwnHeader& own) {
  msg.pres.pres = PRSNT_NODEF;
  msg.ver = {PRSNT_NODEF, own.version};
  msg.mid.pres = PRSNT_NODEF;
  msg.mid.len = static_cast<U16>(own.mid.size());
  msg.mid.val = reinterpret_cast<U8*>(const_cast<char*>(own.mid.data()));  // read only
}

}  // namespace

OneTxnMessage::OneTxnMessage(const MgMgcoMsg* header, MgMgcoTxn* txn, OwnHeader own)
    : own_(std::move(own)), txns_{txn} {
  // What the application leaves out, the peer's configuration gives.
  ownHeader(msg_, own_);
  // The header's fields are copied shallowly, so what they point to must outlive this message. A
  // MID that is present but empty counts as left out.
  if (header != nullptr) {
    msg_.ah = header->ah;
    if (header->ver.pres) msg_.ver = header->ver;
    if (header->mid.pres && header->mid.len != 0) msg_.mid = header->mid;
  }
  msg_.body.type = {PRSNT_NODEF, MGT_TXN};
  msg_.body.u.tl.num = {PRSNT_NODEF, 1};
  msg_.body.u.tl.txns = txns_;
}

ErrorMessage::ErrorMessage(OwnHeader own, U16 code, const char* text) : own_(std::move(own)) {
  ownHeader(msg_, own_);
  msg_.body.type = {PRSNT_NODEF, MGT_ERRDESC};
  msg_.body.u.err = txn::errorDescriptor(code, text);
}

// Any other configured value gives 0, which names neither version.
U8 versionOf(U32 configured) {
  switch (configured) {
    case LMG_VER_PROF_MGCO_H248_1_0:
      return 1;
    case LMG_VER_PROF_MGCO_H248_2_0:
      return 2;
    default:
      return 0;
  }
}

// The view points into msg and must not outlive it.
std::string_view midOf(const MgMgcoMsg& msg) {
  if (!msg.mid.pres || msg.mid.val == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(msg.mid.val), msg.mid.len);
}

// A MID that cannot be made canonical is kept as written, so the result is still usable for
// comparison.
std::string canonicalMidOf(std::string_view written) {
  std::string canonical;
  return codec::canonicalMid(written, &canonical) ? canonical : std::string(written);
}

// Lower case makes one sender of MIDs that differ only in case, such as GW1 and gw1.
std::string senderOf(const MgMgcoMsg& msg) {
  std::string sender = canonicalMidOf(midOf(msg));
  for (char& c : sender) c = codec::text::lowerChar(c);
  return sender;
}

MgMgcoMsg* copyOfOne(const MgMgcoMsg& msg, const MgMgcoTxn& txn) {
  MgMgcoMsg one = msg;  // its header; the records below stay msg's
  MgMgcoTxn* list[1] = {const_cast<MgMgcoTxn*>(&txn)};  // read only
  one.body.type = {PRSNT_NODEF, MGT_TXN};
  one.body.u.tl.num = {PRSNT_NODEF, 1};
  one.body.u.tl.txns = list;
  // The copy must be deep, since one points to the local list and to msg's records. From a message
  // with three transactions it holds the header and the chosen one; the caller owns it.
  return deepCopy(&one, Mem{0, 0}, kCarryBlkSize);
}

}  // namespace mgkit::exchange
