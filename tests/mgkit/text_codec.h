// Decoding and encoding H.248 text in tests: a decoded message that frees
// itself, and short accessors into the records.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"

namespace textcodec {

using mgkit::codec::CodecError;

struct MsgFree {
  void operator()(MgMgcoMsg* m) const { mgUtlDelMgMgcoMsg(m); }
};
using MsgPtr = std::unique_ptr<MgMgcoMsg, MsgFree>;

inline MsgPtr decode(std::string_view text, CodecError* err = nullptr) {
  CodecError e;
  MsgPtr m(mgkit::codec::decodeText(reinterpret_cast<const U8*>(text.data()), text.size(), err ? err : &e));
  return m;
}

// The encoding of msg, or "error <code>: <text>".
inline std::string encode(const MgMgcoMsg& msg, CodecError* err = nullptr) {
  CodecError e;
  std::string out;
  if (!mgkit::codec::encodeText(msg, &out, err ? err : &e))
    return "error " + std::to_string((err ? err : &e)->code);
  return out;
}

inline std::string str(const TknStrOSXL& t) {
  return t.pres && t.val ? std::string(reinterpret_cast<const char*>(t.val), t.len) : std::string("<absent>");
}

// The first transaction, action, command of a message, as the tests write them.
inline MgMgcoTxn& txn(MgMgcoMsg& m, U16 i = 0) { return *m.body.u.tl.txns[i]; }
inline MgMgcoActionReq& action(MgMgcoMsg& m, U16 i = 0) { return *txn(m).u.req.al.actns[i]; }
inline MgMgcoCommandReq& command(MgMgcoMsg& m, U16 i = 0) { return *action(m).cl.cmds[i]; }
inline MgMgcoActnReply& actionReply(MgMgcoMsg& m, U16 i = 0) { return *txn(m).u.reply.u.arl.repl[i]; }
inline MgMgcoCmdReply& commandReply(MgMgcoMsg& m, U16 i = 0) {
  return *actionReply(m).repErrSet.reply.cl.repl[i];
}
inline MgMgcoAmmDesc& descriptor(MgMgcoMsg& m, U16 i = 0) { return *command(m).cmd.u.mod.dl.descs[i]; }

}  // namespace textcodec
