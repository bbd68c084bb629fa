// The binary codec's entry points: a whole MegacoMessage, its
// authentication header, version, mId and body, and the transactions.
#include <cstddef>
#include <cstring>

#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_mid.h"
#include "h248/codec/mgco_codec.h"
#include "h248/codec/text_scanner.h"
#include "mgkit/mgco_utl.h"

namespace mgkit::codec {

namespace {

using namespace ber;

// Versions the records carry.
constexpr U32 kMinVersion = 1;
// Decoder and encoder both test this limit, so raising it opens both directions at once.
constexpr U32 kMaxVersion = 2;
// The version field's own range.
constexpr U32 kMaxVersionField = 99;
// Exact size of the index and sequence number fields; be32 and put32 handle just this many octets.
constexpr size_t kAuthFieldOctets = 4;
// Bounds in octets for the authentication data, applied alike when reading and when writing.
constexpr size_t kMinAuthData = 12;
constexpr size_t kMaxAuthData = 32;
// Record bytes a byte of BER takes: most messages fit the first chunk.
constexpr size_t kFirstChunkPerWireByte = 20;

// These are the context tags of the Transaction CHOICE, not the record types (MGT_TXN...).
// readTransaction takes the last one as the highest valid tag.
enum : U32 { kTxnRequest = 0, kTxnPending = 1, kTxnReply = 2, kTxnResponseAck = 3 };

// The first octet is widened before its shift, since a value of 0x80 or more moved up 24 bits
// would not fit a signed int. Octets 00 00 01 02 give 258.
U32 be32(const U8* b) { return static_cast<U32>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]; }

// Inverse of be32: the shifts run 24, 16, 8, 0, so 258 becomes 00 00 01 02.
void put32(U8* b, U32 v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<U8>(v >> (24 - 8 * i));
}

// AuthenticationHeader { secParmIndex [0], seqNum [1], ad [2] }
bool readAuthHeader(Reader& r, const Tlv& t, MgMgcoAuthHdr* out) {
  Fields f(r, t);
  Tlv spi, sn, ad;
  // Equal lower and upper bounds force exactly four octets, which be32 relies on below.
  if (!f.req(0, &spi) || !readOctets(r, spi, kAuthFieldOctets, kAuthFieldOctets) || !f.req(1, &sn) ||
      !readOctets(r, sn, kAuthFieldOctets, kAuthFieldOctets) || !f.req(2, &ad) ||
      !readString(r, ad, &out->ad, kMinAuthData, kMaxAuthData) || !f.done())
    return false;
  // Presence is set after every field has passed, so a header that fails is not marked as there.
  present(out->pres);
  present(out->spi, be32(r.bytes(spi)));
  present(out->sn, be32(r.bytes(sn)));
  return true;
}

bool writeAuthHeader(Encoder& e, const MgMgcoAuthHdr& a) {
  // Applies the reader's length limits and refuses a present length without data, before the scope
  // is opened.
  if (!a.spi.pres || !a.sn.pres || !a.ad.pres || !a.ad.val || a.ad.len < kMinAuthData || a.ad.len > kMaxAuthData)
    return e.refuse("authentication header incomplete");
  Scope s(e.w, ctxCons(0));
  U8 b[kAuthFieldOctets];
  put32(b, a.spi.val);
  e.w.octets(ctx(0), b, sizeof b);
  // The buffer is reused, so the index has to be written out before the sequence number overwrites
  // it.
  put32(b, a.sn.val);
  e.w.octets(ctx(1), b, sizeof b);
  e.w.string(ctx(2), a.ad);
  return true;
}

// ---- transactions ----

bool readTransactionId(Reader& r, Fields& f, MgMgcoTransId* out) {
  Tlv id;
  if (!f.req(0, &id) || !readTkn(r, id, out)) return false;
  // From here on the reader knows which transaction it is in, so a later fault can be tied to this
  // id. readTransaction ends this state after a success.
  r.inTransaction(out->val);
  return true;
}

// TransactionRequest { transactionId [0], actions [1] }
bool readRequest(Reader& r, const Tlv& t, MgMgcoTxnReq* out) {
  Fields f(r, t);
  Tlv actions;
  if (!readTransactionId(r, f, &out->transId)) return false;
  // Placed after the id so that it covers the remaining fields and the actions, and not a failure
  // to read the id itself.
  InPart part(r, kSyntaxErrorInTransaction);
  if (!f.req(1, &actions) || !f.done()) return false;
  present(out->pres);
  // An empty list is let through as zero here so that the next line can report it as a syntax
  // fault, not as something the records cannot carry.
  if (!readList(r, actions, &out->al.num, &out->al.actns, IfEmpty::Zero, readActionRequest)) return false;
  return out->al.num.val > 0 || r.failAt(actions, "transaction without actions");
}

// TransactionReply { transactionId [0], immAckRequired [1],
// transactionResult [2] CHOICE { transactionError [0], actionReplies [1] } }
bool readReply(Reader& r, const Tlv& t, MgMgcoTxnReply* out) {
  Fields f(r, t);
  Tlv ack, w, res;
  if (!readTransactionId(r, f, &out->transId)) return false;
  // The field is a NULL: its being there is the whole message, so the record keeps just a presence
  // flag.
  if (f.opt(1, &ack)) {
    if (!readNull(r, ack)) return false;
    present(out->immAck);
  }
  // The result is a CHOICE, so field [2] is a wrapper and inner() takes out the element whose tag
  // tells which arm it is.
  if (!f.req(2, &w) || !f.done() || !r.inner(w, &res)) return false;
  present(out->pres);
  if (res.cls != kContext || res.tag > 1) return r.notCarried(res, "transaction result the records do not carry");
  if (res.tag == 0) {
    present(out->type, static_cast<U8>(MGT_TXNREPLY_ERR));
    return readErrorDescriptor(r, res, &out->u.err);
  }
  present(out->type, static_cast<U8>(MGT_TXNREPLY_ACTIONS));
  // The arm's own tag stands in place of the SEQUENCE tag, so res itself is the list to read.
  return readList(r, res, &out->u.arl.num, &out->u.arl.repl, IfEmpty::NotCarried, readActionReply);
}

// TransactionAck { firstAck [0], lastAck [1] }
bool readAck(Reader& r, const Tlv& t, MgMgcoTxnAck* out) {
  if (!expect(r, t, kTagSequence, true)) return false;
  Fields f(r, t);
  Tlv first, last;
  if (!f.req(0, &first) || !readTkn(r, first, &out->first)) return false;
  // Without a last id, out->last stays absent and the entry names a single transaction.
  if (f.opt(1, &last) && !readTkn(r, last, &out->last)) return false;
  present(out->pres);
  return f.done();
}

// Transaction CHOICE { transactionRequest [0], transactionPending [1],
// transactionReply [2], transactionResponseAck [3] }
bool readTransaction(Reader& r, const Tlv& t, MgMgcoTxn* out) {
  if (t.cls != kContext || t.tag > kTxnResponseAck) return r.notCarried(t, "transaction the records do not carry");
  bool ok = false;
  switch (t.tag) {
    case kTxnRequest:
      present(out->type, static_cast<U8>(MGT_TXNREQ));
      ok = readRequest(r, t, &out->u.req);
      break;
    case kTxnPending: {
      present(out->type, static_cast<U8>(MGT_TXNPEND));
      Fields f(r, t);
      // Pending holds nothing but the id, so done() follows at once. The presence flag is set even
      // on failure, which does no harm because readTransactions resets a record that did not read.
      ok = readTransactionId(r, f, &out->u.pend.transId) && f.done();
      present(out->u.pend.pres);
      break;
    }
    case kTxnReply:
      present(out->type, static_cast<U8>(MGT_TXNREPLY));
      ok = readReply(r, t, &out->u.reply);
      break;
    // Higher tags were refused above, so this can only be the acknowledgement, whose element is
    // directly the list of ranges.
    default:
      present(out->type, static_cast<U8>(MGT_TXNRSPACK));
      ok = readList(r, t, &out->u.rspAck.num, &out->u.rspAck.acks, IfEmpty::NotCarried, readAck);
      break;
  }
  // Done on success only. After a failure the reader stays in the transaction until
  // readTransactions has taken the fault.
  if (ok) r.outOfTransaction();
  return ok;
}

// What a transaction element that did not read was.
FaultIn kindOf(const Tlv& t) {
  // The numbers mean a transaction kind only in the context class; a universal tag 2, for
  // instance, is not a reply.
  if (t.cls != kContext) return FaultIn::Message;
  switch (t.tag) {
    case kTxnRequest:
      return FaultIn::Request;
    case kTxnPending:
      return FaultIn::Pending;
    case kTxnReply:
      return FaultIn::Reply;
    case kTxnResponseAck:
      return FaultIn::ResponseAck;
    default:
      return FaultIn::Message;  // no transaction the records carry
  }
}

// The transactions of a message, each on its own (H.248.1 section 8.3):
// one that does not read is left out, its fault kept in broken, and its
// element's length tells where the next starts.
bool readTransactions(Reader& r, const Tlv& list, MgMgcoTxnLst* out, std::vector<CodecError>* broken) {
  // n counts the elements on the wire and kept those that read. If the second of three fails, the
  // first goes to slot 0, the third to slot 1, broken gains one fault and num becomes 2.
  size_t n = 0;
  if (!r.count(list, &n)) return false;
  if (n == 0) return r.failAt(list, "message without transactions");
  out->txns = r.arena().elements<MgMgcoTxn>(n);
  if (!out->txns) return r.noMemory(list.at);
  Items items(r, list);
  Tlv t;
  U16 kept = 0;
  for (size_t i = 0; i < n; ++i) {
    // Without the next element's bounds there is no place to resume, so this fails the whole list
    // and not one transaction.
    if (!items.next(&t)) return false;
    MgMgcoTxn* txn = out->txns[kept];
    if (readTransaction(r, t, txn)) {
      ++kept;
      continue;
    }
    // The same reader goes on to the next element, and the entry point tests r.ok() at the end, so
    // the fault must be taken here and not left standing.
    broken->push_back(r.takeFault(kindOf(t)));
    *txn = MgMgcoTxn{};  // its records stay in the memory list
  }
  // kept may be 0 when every transaction failed; that still counts as a read message, with the
  // faults in broken.
  present(out->num, kept);
  return true;
}

// Each case returns, so the refusal at the end is reached only by a type without a case. The ids
// and counts tested here are checked before the transaction's scope is opened.
bool writeTransaction(Encoder& e, const MgMgcoTxn& t) {
  if (!t.type.pres) return e.refuse("transaction missing");
  switch (t.type.val) {
    case MGT_TXNREQ: {
      const MgMgcoTxnReq& q = t.u.req;
      if (!q.transId.pres) return e.refuse("transaction without an id");
      if (!q.al.num.pres || q.al.num.val == 0) return e.refuse("transaction without actions");
      Scope s(e.w, ctxCons(kTxnRequest));
      e.w.uint(ctx(0), q.transId.val);
      return writeEach(e, ctxCons(1), q.al.num, q.al.actns, [&](const MgMgcoActionReq& a) { return writeActionRequest(e, a); });
    }
    case MGT_TXNPEND: {
      if (!t.u.pend.transId.pres) return e.refuse("pending without an id");
      Scope s(e.w, ctxCons(kTxnPending));
      e.w.uint(ctx(0), t.u.pend.transId.val);
      return true;
    }
    case MGT_TXNREPLY: {
      const MgMgcoTxnReply& p = t.u.reply;
      if (!p.transId.pres || !p.type.pres || p.type.val > MGT_TXNREPLY_ACTIONS) return e.refuse("reply incomplete");
      Scope s(e.w, ctxCons(kTxnReply));
      e.w.uint(ctx(0), p.transId.val);
      if (p.immAck.pres) e.w.null(ctx(1));
      // Wrapper for the result CHOICE; the error or the action replies go inside it under a tag of
      // their own.
      Scope res(e.w, ctxCons(2));
      if (p.type.val == MGT_TXNREPLY_ERR) return writeErrorDescriptor(e, ctxCons(0), p.u.err);
      return writeEach(e, ctxCons(1), p.u.arl.num, p.u.arl.repl, [&](const MgMgcoActnReply& a) { return writeActionReply(e, a); });
    }
    case MGT_TXNRSPACK:
      // The list takes the transaction's tag directly, with no scope around it, matching how
      // readTransaction passes its element to readList.
      return writeEach(e, ctxCons(kTxnResponseAck), t.u.rspAck.num, t.u.rspAck.acks, [&](const MgMgcoTxnAck& a) {
        if (!a.first.pres) return e.refuse("acknowledgement without a first id");
        Scope s(e.w, kSequenceId);
        e.w.uint(ctx(0), a.first.val);
        if (a.last.pres) e.w.uint(ctx(1), a.last.val);
        return true;
      });
  }
  return e.refuse("transaction of a type with no wire form");
}

// Message { version [0], mId [1], messageBody [2] CHOICE { messageError
// [0], transactions [1] } }. A version the records do not carry fails
// once the mId is read, so that its sender is known.
bool readMessage(Reader& r, const Tlv& t, MgMgcoMsg* msg, std::vector<CodecError>* broken) {
  Fields f(r, t);
  Tlv ver, midw, mid, bodyw, body;
  U32 v = 0;
  // Version 3 passes this range, so the mId is still read before the version error below; 100
  // fails here, with no mId known.
  if (!f.req(0, &ver) || !readUint(r, ver, kMaxVersionField, &v)) return false;
  if (!f.req(1, &midw) || !r.inner(midw, &mid) || !readMidText(r, mid, &msg->mid)) return false;
  if (v < kMinVersion || v > kMaxVersion) return r.fail(kVersionError, ver.at, "versions 1 and 2 only");
  present(msg->ver, static_cast<U8>(v));
  if (!f.req(2, &bodyw) || !f.done() || !r.inner(bodyw, &body)) return false;
  if (body.cls != kContext || body.tag > 1) return r.notCarried(body, "message body the records do not carry");
  if (body.tag == 0) {
    present(msg->body.type, static_cast<U8>(MGT_ERRDESC));
    if (!readErrorDescriptor(r, body, &msg->body.u.err)) {
      // A broken error body does not fail the message: the fault is recorded, the body is emptied
      // and the mId and version are kept.
      broken->push_back(r.takeFault(FaultIn::ErrorBody));
      msg->body = MgMgcoMsgBody{};  // nothing of it is told
    }
    return true;
  }
  present(msg->body.type, static_cast<U8>(MGT_TXN));
  return readTransactions(r, body, &msg->body.u.tl, broken);
}

}  // namespace

// Returns a message that the caller must release, or null. A message may come back together with
// faults in broken, so callers have to look at both.
MgMgcoMsg* decodeBinaryPerTransaction(const U8* data, size_t len, std::vector<CodecError>* broken) {
  broken->clear();
  // A null pointer with a length is treated as an empty buffer, so no byte is read through it.
  if (!data && len) len = 0;
  CodecError fault;  // the reader's, outside any transaction
  // Tested before any memory is taken for the message, so an oversized input costs no allocation.
  if (len > kMaxMessageBytes) {
    text::fillError(&broken->emplace_back(), text::Failure{kOverBound, "message over 65535 bytes", kMaxMessageBytes});
    return nullptr;
  }
  MgMgcoMsg* msg = newMessageEvent(len, kFirstChunkPerWireByte);
  if (!msg) {
    text::fillError(&broken->emplace_back(), text::Failure{kOverBound, "no memory for the message", 0});
    return nullptr;
  }
  Reader r(data, msg, &fault, recordBound(len));
  // MegacoMessage { authHeader [0], mess [1] }
  size_t pos = 0;
  Tlv top, x;
  bool ok = r.element(pos, len, &top) && expect(r, top, kTagSequence, true);
  // element() moves pos past the outer SEQUENCE, which must end exactly at the end of the buffer.
  if (ok && pos != len) ok = r.fail(kSyntaxError, pos, "bytes after the message");
  if (ok) {
    Fields f(r, top);
    ok = (!f.opt(0, &x) || readAuthHeader(r, x, &msg->ah)) && f.req(1, &x) && readMessage(r, x, msg, broken) &&
         f.done();
  }
  // Faults inside single transactions were already taken and do not lead here; this one concerns
  // the message as a whole. With the mId read, the partial message is still returned so that its
  // sender is known; otherwise it is released.
  if (!ok || !r.ok()) {
    broken->push_back(r.takeFault(FaultIn::Message));
    if (!msg->mid.pres) {
      mgUtlDelMgMgcoMsg(msg);
      return nullptr;
    }
  }
  present(msg->pres);
  return msg;
}

// Runs the per-transaction decoder and has wholeMessage turn its message and list of faults into
// one result and one error.
MgMgcoMsg* decodeBinary(const U8* data, size_t len, CodecError* err) {
  std::vector<CodecError> broken;
  return text::wholeMessage(decodeBinaryPerTransaction(data, len, &broken), broken, err);
}

bool encodeBinary(const MgMgcoMsg& msg, std::string* out, CodecError* err) {
  CodecError scratch;
  // Callers may pass no error record; the scratch one lets the code below write to err without
  // testing it.
  if (!err) err = &scratch;
  *err = CodecError{};
  Encoder e(out, err);
  if (!msg.ver.pres || msg.ver.val < kMinVersion || msg.ver.val > kMaxVersion) {
    text::fillError(err, text::Failure{kVersionError, "versions 1 and 2 only", 0});
    return false;
  }
  // Set before anything is written, because writers further down, such as the multiplex one, ask
  // the encoder whether version 2 is allowed.
  e.version = msg.ver.val;
  bool ok;
  {
    // The block closes the outermost scope before finish() is called below.
    Scope top(e.w, kSequenceId);
    ok = !msg.ah.pres.pres || writeAuthHeader(e, msg.ah);
    if (ok) {
      Scope mess(e.w, ctxCons(1));
      e.w.uint(ctx(0), msg.ver.val);
      {
        // The mId is a CHOICE and needs this wrapper; its block ends before the body so that [2]
        // stands beside it.
        Scope mid(e.w, ctxCons(1));
        ok = writeMidText(e, msg.mid);
      }
      if (ok) {
        Scope body(e.w, ctxCons(2));
        if (!msg.body.type.pres) {
          ok = e.refuse("message without a body");
        } else if (msg.body.type.val == MGT_ERRDESC) {
          ok = writeErrorDescriptor(e, ctxCons(0), msg.body.u.err);
        } else if (msg.body.type.val == MGT_TXN) {
          const MgMgcoTxnLst& tl = msg.body.u.tl;
          // An absent or zero count is refused before the list is opened, as the reader rejects a
          // message without transactions.
          ok = tl.num.pres && tl.num.val > 0 ? writeEach(e, ctxCons(1), tl.num, tl.txns, [&](const MgMgcoTxn& t) {
            return writeTransaction(e, t);
          })
                                             : e.refuse("message without transactions");
        } else {
          ok = e.refuse("message body of an unknown type");
        }
      }
    }
  }
  // Calls such as uint() return no result here, so the encoder's own state is tested besides ok.
  // This and the later failures empty out, leaving no partial message.
  if (!ok || !e.ok()) {
    out->clear();
    return false;
  }
  if (!e.w.finish()) {
    out->clear();
    e.refuse("records nested deeper than the syntax");
    return false;
  }
  if (out->size() > kMaxMessageBytes) {  // as the decoder reads
    out->clear();
    e.tooLong();
    return false;
  }
  return true;
}

}  // namespace mgkit::codec
