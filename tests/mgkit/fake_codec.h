// A stand-in for the text codec in the exchange's tests: transactions without
// actions, one a line, after a header line "MEGACO/<v> <mid>":
//   T <id>             a request
//   P <id> [IA] [E <code>] [A <n>]  a reply, asking for an ack, with an
//                      error, with n empty action replies (each written
//                      100 bytes wide: past 655 no message holds them)
//   PN <id>            a Pending
//   K <first>[-<last>] a TransactionResponseAck
//   E <code>           an error for the whole message (alone after the header)
// Read a transaction at a time: a line of a known kind with more after it
// ("T 13 ?") is that transaction broken (400, with its id when a number
// follows the kind; "T 13 ?422": the code of its part that did not read);
// a line of no known kind is a fault of the message, and what follows it
// is not read; no header line, no message.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "h248/exchange/codecs.h"
#include "mgkit/mgco_values.h"
#include "testsupport/mgco_builder.h"

namespace faketext {

using mgkit::codec::CodecError;
using mgkit::codec::FaultIn;

inline bool number(const std::string& s, U32* out) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = static_cast<U32>(std::stoul(s));
  return true;
}

inline CodecError fault(FaultIn in, bool hasId = false, U32 id = 0) {
  CodecError e;
  e.code = 400;
  e.text = "Syntax error in message";
  e.in = in;
  e.hasTransId = hasId;
  e.transId = id;
  return e;
}

// Whether the words of a line are a whole transaction; *in its kind.
inline bool readLine(const std::vector<std::string>& w, FaultIn* in) {
  U32 n = 0;
  if (w[0] == "T" || w[0] == "PN") {
    *in = w[0] == "T" ? FaultIn::Request : FaultIn::Pending;
    return w.size() == 2 && number(w[1], &n);
  }
  if (w[0] == "P") {
    *in = FaultIn::Reply;
    std::size_t k = 2;
    if (k < w.size() && w[k] == "IA") ++k;
    if (k + 1 < w.size() && w[k] == "E" && number(w[k + 1], &n)) k += 2;
    if (k + 1 < w.size() && w[k] == "A" && number(w[k + 1], &n)) k += 2;
    return w.size() >= 2 && number(w[1], &n) && k == w.size();
  }
  if (w[0] == "K") {
    *in = FaultIn::ResponseAck;
    const auto dash = w.size() == 2 ? w[1].find('-') : std::string::npos;
    return w.size() == 2 && number(w[1].substr(0, dash), &n) &&
           (dash == std::string::npos || number(w[1].substr(dash + 1), &n));
  }
  if (w[0] == "E") {
    *in = FaultIn::ErrorBody;
    return w.size() == 2 && number(w[1], &n);
  }
  *in = FaultIn::Message;
  return false;
}

inline MgMgcoMsg* decode(const U8* data, std::size_t len, std::vector<CodecError>* broken) {
  broken->clear();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), len));
  std::string line;
  std::string version, mid;
  if (!std::getline(in, line)) {
    broken->push_back(fault(FaultIn::Message));
    return nullptr;
  }
  std::istringstream head(line);
  if (!(head >> version >> mid) || version.rfind("MEGACO/", 0) != 0 || version.size() != 8) {
    broken->push_back(fault(FaultIn::Message));
    return nullptr;
  }
  std::vector<std::vector<std::string>> lines;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    FaultIn kind = FaultIn::Message;
    if (readLine(w, &kind)) {
      lines.push_back(w);
      continue;
    }
    U32 id = 0;
    const bool hasId = kind != FaultIn::Message && w.size() >= 2 && number(w[1], &id);
    broken->push_back(fault(kind, hasId, id));
    U32 part = 0;
    if (w.size() >= 3 && w[2][0] == '?' && number(w[2].substr(1), &part)) broken->back().partCode = static_cast<U16>(part);
    if (kind == FaultIn::Message) break;
  }
  Ptr p = nullptr;
  if (cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, &p) != ROK) return nullptr;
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
  if (lines.empty()) return msg;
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
        U32 actions = 0;
        if (w[k] == "A" && k + 1 < w.size() && number(w[k + 1], &actions)) {
          t->u.reply.type = mgtest::u8(MGT_TXNREPLY_ACTIONS);
          t->u.reply.u.arl.num = mgtest::u16(static_cast<U16>(actions));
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

// A whole message, or null (the records the user sends in tests).
inline MgMgcoMsg* decodeWhole(const U8* data, std::size_t len, CodecError* err) {
  std::vector<CodecError> broken;
  MgMgcoMsg* msg = decode(data, len, &broken);
  if (broken.empty()) return msg;
  mgUtlDelMgMgcoMsg(msg);
  *err = broken.front();
  return nullptr;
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
          if (t.u.reply.type.pres && t.u.reply.type.val == MGT_TXNREPLY_ACTIONS && t.u.reply.u.arl.repl == nullptr) {
            o << " A " << t.u.reply.u.arl.num.val << std::string(100 * std::size_t{t.u.reply.u.arl.num.val}, ' ');
          }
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

inline const mgkit::exchange::Codec kCodec{decode, encode};

}  // namespace faketext
