// A stand-in for the text codec in the wire's tests: transactions without
// actions, one a line, after a header line "MEGACO/<v> <mid>":
//   T <id>             a request
//   P <id> [IA] [E <code>]  a reply, asking for an ack, with an error
//   PN <id>            a Pending
//   K <first>[-<last>] a TransactionResponseAck
//   E <code>           an error for the whole message (alone after the header)
// Anything else fails with 400, naming the last request id read.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "mgkit/mgco_values.h"
#include "testsupport/mgco_builder.h"
#include "wire/wire_codec.h"

namespace faketext {

inline bool number(const std::string& s, U32* out) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = static_cast<U32>(std::stoul(s));
  return true;
}

inline MgMgcoMsg* decode(const U8* data, std::size_t len, mgkit::codec::CodecError* err) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), len));
  std::string line;
  auto fail = [&](bool hasId, U32 id) -> MgMgcoMsg* {
    err->code = 400;
    err->text = "Syntax error in message";
    err->hasTransId = hasId;
    err->transId = id;
    return nullptr;
  };
  std::string version, mid;
  if (!std::getline(in, line)) return fail(false, 0);
  std::istringstream head(line);
  if (!(head >> version >> mid) || version.rfind("MEGACO/", 0) != 0) return fail(false, 0);
  std::vector<std::vector<std::string>> lines;
  bool hasId = false;
  U32 lastId = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    U32 id = 0;
    const bool known = (w[0] == "T" || w[0] == "P" || w[0] == "PN" || w[0] == "E") && w.size() >= 2 && number(w[1], &id);
    const bool ack = w[0] == "K" && w.size() == 2;
    if (!known && !ack) return fail(hasId, lastId);
    if (w[0] == "T") {
      hasId = true;
      lastId = id;
    }
    lines.push_back(w);
  }
  Ptr p = nullptr;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, &p) != ROK) return fail(false, 0);
  auto* msg = static_cast<MgMgcoMsg*>(p);
  mgtest::Alloc a(&msg->memCp);
  msg->pres = mgtest::pres();
  msg->ver = mgtest::u8(static_cast<U8>(version[7] - '0'));
  msg->mid = a.osxl(mid);
  if (!lines.empty() && lines[0][0] == "E") {
    U32 code = 0;
    number(lines[0][1], &code);
    msg->body.type = mgtest::u8(MGT_ERRDESC);
    msg->body.u.err.pres = mgtest::pres();
    msg->body.u.err.code = mgtest::u16(static_cast<U16>(code));
    return msg;
  }
  msg->body.type = mgtest::u8(MGT_TXN);
  MgMgcoTxn** txns = a.fresh(msg->body.u.tl.num, msg->body.u.tl.txns, static_cast<U16>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& w = lines[i];
    MgMgcoTxn* t = txns[i];
    U32 id = 0;
    if (w[0] == "T") {
      number(w[1], &id);
      t->type = mgtest::u8(MGT_TXNREQ);
      t->u.req.pres = mgtest::pres();
      t->u.req.transId = mgtest::u32(id);
    } else if (w[0] == "P") {
      number(w[1], &id);
      t->type = mgtest::u8(MGT_TXNREPLY);
      t->u.reply.pres = mgtest::pres();
      t->u.reply.transId = mgtest::u32(id);
      for (std::size_t k = 2; k < w.size(); ++k) {
        if (w[k] == "IA") t->u.reply.immAck = mgtest::pres();
        U32 code = 0;
        if (w[k] == "E" && k + 1 < w.size() && number(w[k + 1], &code)) {
          t->u.reply.type = mgtest::u8(MGT_TXNREPLY_ERR);
          t->u.reply.u.err.pres = mgtest::pres();
          t->u.reply.u.err.code = mgtest::u16(static_cast<U16>(code));
        }
      }
    } else if (w[0] == "PN") {
      number(w[1], &id);
      t->type = mgtest::u8(MGT_TXNPEND);
      t->u.pend.pres = mgtest::pres();
      t->u.pend.transId = mgtest::u32(id);
    } else {
      t->type = mgtest::u8(MGT_TXNRSPACK);
      MgMgcoTxnAck* item = a.fresh(t->u.rspAck.num, t->u.rspAck.acks, 1)[0];
      item->pres = mgtest::pres();
      U32 first = 0, last = 0;
      const std::string& r = w[1];
      const auto dash = r.find('-');
      number(r.substr(0, dash), &first);
      item->first = mgtest::u32(first);
      if (dash != std::string::npos && number(r.substr(dash + 1), &last)) item->last = mgtest::u32(last);
    }
  }
  return msg;
}

inline bool encode(const MgMgcoMsg& msg, std::string* out, mgkit::codec::CodecError*) {
  std::ostringstream o;
  o << "MEGACO/" << int(msg.ver.val) << " " << std::string(reinterpret_cast<const char*>(msg.mid.val), msg.mid.len)
    << "\n";
  if (msg.body.type.val == MGT_ERRDESC) {
    o << "E " << msg.body.u.err.code.val << "\n";
  } else {
    for (U16 i = 0; i < msg.body.u.tl.num.val; ++i) {
      const MgMgcoTxn& t = *msg.body.u.tl.txns[i];
      switch (t.type.val) {
        case MGT_TXNREQ:
          o << "T " << t.u.req.transId.val << "\n";
          break;
        case MGT_TXNREPLY:
          o << "P " << t.u.reply.transId.val;
          if (t.u.reply.immAck.pres) o << " IA";
          if (t.u.reply.type.pres && t.u.reply.type.val == MGT_TXNREPLY_ERR) o << " E " << t.u.reply.u.err.code.val;
          o << "\n";
          break;
        case MGT_TXNPEND:
          o << "PN " << t.u.pend.transId.val << "\n";
          break;
        case MGT_TXNRSPACK:
          o << "K " << t.u.rspAck.acks[0]->first.val;
          if (t.u.rspAck.acks[0]->last.pres) o << "-" << t.u.rspAck.acks[0]->last.val;
          o << "\n";
          break;
        default:
          return false;
      }
    }
  }
  *out = o.str();
  return true;
}

inline const mgkit::wire::WireCodec kCodec{decode, encode};

}  // namespace faketext
