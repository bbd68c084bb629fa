// Encoding H.248 text: the entry point, the output helpers, and the message,
// transaction, action and command levels.
#include "h248/codec/text_encoder.h"

#include <array>
#include <memory>

#include "h248/codec/mgco_codec.h"
#include "h248/codec/text_decoder.h"
#include "h248/codec/version_rules.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec {

namespace {

// The text is written here first: a bound check and a copy a write, then one
// copy out. A message of the most the decoder reads, per thread, made when
// the thread first encodes: a thread that never does costs nothing.
char* textBuffer() {
  // One buffer serves all encodeText() calls on a thread. Its content lasts only until the next
  // call, which is why the result is copied out before returning.
  thread_local std::unique_ptr<char[]> buffer;
  // Not zeroed: every byte is written before it is read.
  if (!buffer) buffer.reset(new char[text::kMaxTextMessageBytes + text::Encoder::kSlack]);
  return buffer.get();
}

// The MID last found good: a sender writes its own MID again and again.
constexpr size_t kMidCache = 80;
// Only a MID that passed isMidText() is stored here. A length of 0 means nothing is stored yet.
// Being per thread, the pair needs no lock.
thread_local char tMid[kMidCache];
thread_local size_t tMidLen = 0;

bool knownMid(std::string_view mid) {
  // The test of tMidLen keeps an empty MID from matching an empty cache; it goes on to isMidText()
  // like any other new one.
  if (mid.size() == tMidLen && tMidLen && std::memcmp(mid.data(), tMid, tMidLen) == 0) return true;
  if (!text::isMidText(mid)) return false;
  // A good MID of more than 80 bytes is still accepted, but it is checked anew each time and
  // leaves the stored one in place.
  if (mid.size() <= kMidCache) {
    std::memcpy(tMid, mid.data(), mid.size());
    tMidLen = mid.size();
  }
  return true;
}

}  // namespace

bool encodeText(const MgMgcoMsg& msg, std::string* out, CodecError* err) {
  // The error is reset before anything can return, so a null out gives false with a default error,
  // and success leaves no old error behind.
  if (err) *err = CodecError{};
  if (!out) return false;
  out->clear();
  char* buffer = textBuffer();
  // The end given to the encoder leaves out the slack. A single character put when cur_ equals
  // end_ therefore still lands inside the buffer, and the next write or written() finds the
  // overrun.
  text::Encoder e(buffer, buffer + text::kMaxTextMessageBytes);
  try {
    e.message(msg);
    // written() makes the last bound check and may throw, so it belongs inside the try. As out is
    // filled only here, a message refused halfway leaves it empty.
    out->assign(e.written());
    return true;
  } catch (const text::Failure& f) {
    // Only Failure becomes a false return; other exceptions, such as std::bad_alloc from the
    // string, pass on to the caller.
    text::fillError(err, f);
  }
  return false;
}

namespace text {

// ---- output ----

namespace {

// "00" "01" ... "99": two digits a division.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    // The pair for i starts at 2 * i: for 42, t[84] is '4' and t[85] is '2'.
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

}  // namespace

void Encoder::num(U32 v) {
  char digits[10];
  char* p = digits + sizeof digits;
  // Digits are laid down from the right end of the array: 12345 stores "45", then "23", and leaves
  // 1 for the code below.
  while (v >= 100) {
    U32 pair = v % 100;
    v /= 100;
    p -= 2;
    p[0] = kDigitPairs[2 * pair];
    p[1] = kDigitPairs[2 * pair + 1];
  }
  // Here v is below 100. Two digits use the table once more; a single one is written alone, so
  // there is no leading zero, and 0 itself gives "0".
  if (v >= 10) {
    p -= 2;
    p[0] = kDigitPairs[2 * v];
    p[1] = kDigitPairs[2 * v + 1];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  // At most ten digits: within the slack.
  if (cur_ > end_) tooLong();
  char* out = cur_;
  while (p < digits + sizeof digits) *out++ = *p++;
  cur_ = out;
}

void Encoder::hex(U32 v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  // Digits come out lowest first and are put in reverse: 0x1f stores 'f', '1' and writes "1f". The
  // body runs once even for 0, which gives "0". There is no padding, and the caller writes the
  // "0x".
  do {
    digits[n++] = kDigits[v & 15];
    v >>= 4;
  } while (v);
  while (n) put(digits[--n]);
}

void Encoder::tooLong() const { fail(kInsufficientResources, "message over 65536 bytes"); }

void Encoder::needVersion2(const char* what) const {
  // Relies on version_, which message() sets from the record before it writes anything. The
  // refusal is "not implemented" rather than a syntax error, as the construct is valid in a later
  // version.
  if (version_ < 2) noTextForm(what);
}

// ---- message ----

void Encoder::message(const MgMgcoMsg& m) {
  if (!m.ver.pres || (m.ver.val != 1 && m.ver.val != 2))
    fail(kVersionNotSupported, "versions 1 and 2 are written");
  // Must come before the body, since needVersion2() decides by it which constructs may be written.
  version_ = m.ver.val;
  // The authentication header, when present, goes in front of the "!/" that starts the message
  // proper.
  if (m.ah.pres.pres) authHeader(m.ah);
  put("!/");
  num(version_);
  put(' ');
  std::string_view mid = bytes(m.mid);
  // The MID is stored as ready text, so it is checked whole and copied as it is, not built by
  // mid().
  if (!knownMid(mid)) invalid("bad MID");
  put(mid);
  put('\n');
  if (!m.body.type.pres) invalid("message without a body");
  switch (m.body.type.val) {
    case MGT_ERRDESC:
      return errorDescriptor(m.body.u.err);
    case MGT_TXN: {
      const MgMgcoTxnLst& tl = m.body.u.tl;
      if (!has(tl.num) || !tl.txns) invalid("message without transactions");
      // A loop of its own instead of list(), because transactions follow each other with no comma
      // between them.
      for (U16 i = 0; i < tl.num.val; ++i) {
        if (!tl.txns[i]) invalid("message without transactions");
        transaction(*tl.txns[i]);
      }
      return;
    }
    default:
      invalid("unknown message body");
  }
}

// authenticationHeader = AuthToken EQUAL SecurityParmIndex COLON SequenceNum COLON AuthData
void Encoder::authHeader(const MgMgcoAuthHdr& ah) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The data must be 12 to 32 bytes, which gives 24 to 64 hex digits. Pointer and length are
  // settled here, before the first byte is written.
  if (!ah.spi.pres || !ah.sn.pres || !ah.ad.pres || !ah.ad.val || ah.ad.len < 12 || ah.ad.len > 32)
    invalid("incomplete authentication header");
  put(Tok::Auth, '=');
  for (U32 v : {ah.spi.val, ah.sn.val}) {
    put("0x");
    // Always eight digits, leading zeros included, unlike hex(): 0x1A becomes "0x0000001A". The
    // colon after each of the two numbers also sets off the data that follows.
    for (int shift = 28; shift >= 0; shift -= 4) put(kDigits[(v >> shift) & 15]);
    put(':');
  }
  put("0x");
  for (U16 i = 0; i < ah.ad.len; ++i) {
    put(kDigits[ah.ad.val[i] >> 4]);
    put(kDigits[ah.ad.val[i] & 15]);
  }
  // Ends the header line, so that "!/" starts on the next one.
  put('\n');
}

// ---- transactions ----

U32 Encoder::transId(const MgMgcoTransId& id) {
  // Only presence is required; an id of 0 is written like any other.
  if (!id.pres) invalid("transaction without an id");
  return id.val;
}

void Encoder::transaction(const MgMgcoTxn& t) {
  if (!t.type.pres) invalid("transaction without a type");
  switch (t.type.val) {
    case MGT_TXNREQ:
      put(Tok::Trans, '=');
      num(transId(t.u.req.transId));
      put('{');
      list(t.u.req.al.num, t.u.req.al.actns, "transaction without actions",
           [&](const MgMgcoActionReq& a) { actionRequest(a); });
      put('}');
      return;
    case MGT_TXNREPLY: {
      const MgMgcoTxnReply& r = t.u.reply;
      put(Tok::Reply, '=');
      num(transId(r.transId));
      put('{');
      // The comma can go out at once because an error or a list of actions must follow; a reply
      // with neither is refused below.
      if (r.immAck.pres) put(Tok::ImmAckRequired, ',');
      if (r.type.pres && r.type.val == MGT_TXNREPLY_ERR)
        errorDescriptor(r.u.err);
      else if (r.type.pres && r.type.val == MGT_TXNREPLY_ACTIONS)
        list(r.u.arl.num, r.u.arl.repl, "reply without actions",
             [&](const MgMgcoActnReply& a) { actionReply(a); });
      else
        invalid("reply without error or actions");
      put('}');
      return;
    }
    case MGT_TXNPEND:
      put(Tok::Pending, '=');
      num(transId(t.u.pend.transId));
      put("{}");
      return;
    case MGT_TXNRSPACK:
      put(Tok::ResponseAck);
      put('{');
      // Each entry is one id or a range: first 5 alone gives "5", first 5 with last 9 gives "5-9".
      // Unlike the other transaction types, this one has no id after its token.
      list(t.u.rspAck.num, t.u.rspAck.acks, "response ack without transactions", [&](const MgMgcoTxnAck& a) {
        num(transId(a.first));
        if (a.last.pres) {
          put('-');
          num(a.last.val);
        }
      });
      put('}');
      return;
    default:
      invalid("no wire form for this transaction type");
  }
}

// ---- actions ----

void Encoder::contextId(const MgMgcoContextId& id) {
  if (!id.type.pres) invalid("context without an id");
  switch (id.type.val) {
    case MGT_CXTID_NULL:
      // The null context has its own sign, '-', and is not written as a number. Only
      // MGT_CXTID_OTHER needs val to be present.
      return put('-');
    case MGT_CXTID_ALL:
      return put('*');
    case MGT_CXTID_CHOOSE:
      return put('$');
    case MGT_CXTID_OTHER:
      if (!id.val.pres) invalid("context without an id");
      return num(id.val.val);
    default:
      invalid("unknown context id type");
  }
}

void Encoder::actionRequest(const MgMgcoActionReq& a) {
  put(Tok::Ctx, '=');
  contextId(a.cxtId);
  put('{');
  // first stays true while nothing stands between the braces, and each later part uses it to
  // decide on a comma. contextProps() reports whether it wrote anything, hence the negation.
  bool first = !contextProps(a.cxtProps);
  if (a.cxtAud.pres.pres) {
    if (!first) put(',');
    first = false;
    put(Tok::ContextAudit, '{');
    bool any = false;
    // The table fixes the order of the items, whatever the record holds: topology, emergency,
    // priority. any handles the commas inside these inner braces, apart from first outside them.
    for (auto [flag, tok] : {std::pair{a.cxtAud.topology.pres, Tok::Topology},
                             std::pair{a.cxtAud.emergency.pres, Tok::Emergency},
                             std::pair{a.cxtAud.priority.pres, Tok::Priority}}) {
      if (!flag) continue;
      if (any) put(',');
      any = true;
      put(tok);
    }
    if (!any) invalid("ContextAudit without items");
    put('}');
  }
  // A count of 0 is treated as no commands, which is fine when properties or an audit were
  // written. The test also keeps list() from refusing the empty list.
  if (has(a.cl.num)) {
    if (!first) put(',');
    first = false;
    list(a.cl.num, a.cl.cmds, "null command", [&](const MgMgcoCommandReq& c) { commandRequest(c); });
  }
  // The check can wait until here, with part of the text already in the buffer, because
  // encodeText() hands out nothing after a Failure.
  if (first) invalid("empty action");
  put('}');
}

bool Encoder::contextProps(const MgMgcoContextProps& p) {
  // The result tells both action methods whether a comma is due before what they write next. It
  // can be false even with the properties marked present, when none of the items is set.
  if (!p.pres.pres) return false;
  bool any = false;
  // To be called just before each item is written: it puts a comma before all but the first, and
  // records that something was written.
  auto item = [&] {
    if (any) put(',');
    any = true;
  };
  if (has(p.tl.num)) {
    item();
    put(Tok::Topology, '{');
    list(p.tl.num, p.tl.descs, "null topology", [&](const MgMgcoTopoDesc& d) { topology(d); });
    put('}');
  }
  if (p.pri.pres) {
    item();
    put(Tok::Priority, '=');
    num(p.pri.val);
  }
  if (p.emergency.pres) {
    item();
    put(Tok::Emergency);
  }
  if (p.emergencyOff.pres) {
    // Checked here, where the item is used, so a version 1 message without it still goes through.
    needVersion2(v2only::kEmergencyOff);
    item();
    put(Tok::EmergencyOff);
  }
  return any;
}

// topologyTriple = terminationA COMMA terminationB COMMA topologyDirection [COMMA eventStream]
void Encoder::topology(const MgMgcoTopoDesc& d) {
  termId(d.from);
  put(',');
  termId(d.to);
  put(',');
  if (!d.dir.pres) invalid("topology without a direction");
  switch (d.dir.val) {
    case MGT_TOPODIR_BOTHWAY:
      put(Tok::Bothway);
      break;
    case MGT_TOPODIR_ISOLATE:
      put(Tok::Isolate);
      break;
    case MGT_TOPODIR_ONEWAY:
      put(Tok::Oneway);
      break;
    default:
      // An unlisted direction is reported as having no text form, not as a syntax error like an
      // absent one.
      noTextForm("unknown topology direction");
  }
  if (d.streamId.pres) {
    // The stream is the one version 2 part of the triple; without it the triple is written alike
    // in both versions.
    needVersion2(v2only::kTopologyStream);
    put(',');
    put(Tok::Stream, '=');
    num(d.streamId.val);
  }
}

void Encoder::actionReply(const MgMgcoActnReply& a) {
  put(Tok::Ctx, '=');
  contextId(a.cxtId);
  put('{');
  const MgMgcoErrCmdRepSet& set = a.repErrSet;
  bool first = true;
  // Two flags must be set, the outer one of the set and the inner one of the part. Reply and error
  // are not exclusive: when both are there, properties come first, then command replies, and the
  // error last.
  if (set.pres.pres && set.reply.pres.pres) {
    first = !contextProps(set.reply.cxt);
    if (has(set.reply.cl.num)) {
      if (!first) put(',');
      first = false;
      list(set.reply.cl.num, set.reply.cl.repl, "null command reply",
           [&](const MgMgcoCmdReply& c) { commandReply(c); });
    }
  }
  if (set.pres.pres && set.err.pres.pres) {
    if (!first) put(',');
    first = false;
    errorDescriptor(set.err);
  }
  // A reply whose flags are set but whose parts wrote nothing ends here too, since first follows
  // what was written and not the flags.
  if (first) invalid("empty action reply");
  put('}');
}

// ---- commands ----

void Encoder::commandRequest(const MgMgcoCommandReq& c) {
  // Both marks may be set, and the order is fixed: "O-W-" and then the command token.
  if (c.opt.pres) put("O-");
  if (c.wild.pres) put("W-");
  const MgMgcoCmd& cmd = c.cmd;
  if (!cmd.type.pres) invalid("command without a type");
  switch (cmd.type.val) {
    case MGT_ADD:
      return ammRequest(Tok::Add, cmd.u.add);
    case MGT_MOVE:
      return ammRequest(Tok::Move, cmd.u.move);
    case MGT_MODIFY:
      return ammRequest(Tok::Modify, cmd.u.mod);
    case MGT_SUB:
      return subAudRequest(Tok::Subtract, cmd.u.sub);
    case MGT_AUDITCAP:
      return subAudRequest(Tok::AuditCap, cmd.u.acap);
    case MGT_AUDITVAL:
      return subAudRequest(Tok::AuditValue, cmd.u.aval);
    case MGT_NTFY:
      // notifyRequest = NotifyToken EQUAL TerminationID LBRKT (observedEventsDescriptor
      //                 [COMMA errorDescriptor]) RBRKT
      put(Tok::Notify);
      // oneTermId() writes the '=' itself, so the token goes out alone here and in the other
      // command methods.
      oneTermId(cmd.u.ntfy.termIdLst);
      put('{');
      observedEvents(cmd.u.ntfy.obs);
      if (cmd.u.ntfy.err.pres.pres) {
        put(',');
        errorDescriptor(cmd.u.ntfy.err);
      }
      return put('}');
    case MGT_SVCCHG:
      return serviceChangeRequest(cmd.u.svc);
    default:
      invalid("unknown command");
  }
}

void Encoder::ammRequest(Tok t, const MgMgcoAmmReq& r) {
  put(t);
  oneTermId(r.termIdLst);
  // An absent count means a command without descriptors, written with no braces at all. A count
  // that is present but 0 goes on to list() and is refused.
  if (!r.dl.num.pres) return;
  put('{');
  list(r.dl.num, r.dl.descs, "empty descriptor list", [&](const MgMgcoAmmDesc& d) {
    // The audit descriptor is taken out here because descriptor() handles only those that commands
    // and audit results have in common.
    if (d.type.pres && d.type.val == MGT_AUDITDESC)
      auditDescriptor(d.u.audit);
    else
      descriptor(d);
  });
  put('}');
}

void Encoder::subAudRequest(Tok t, const MgMgcoSubAudReq& r) {
  put(t);
  oneTermId(r.termIdLst);
  if (!r.audit.pres.pres) {
    // Subtract may go without an audit descriptor, and then ends after the termination id. For the
    // two audit commands it is required.
    if (t != Tok::Subtract) invalid("audit request without an Audit descriptor");
    return;
  }
  put('{');
  auditDescriptor(r.audit);
  put('}');
}

void Encoder::commandReply(const MgMgcoCmdReply& c) {
  if (c.wild.pres) put("W-");
  if (!c.type.pres) invalid("command reply without a type");
  switch (c.type.val) {
    case MGT_ADD:
      return ammsReply(Tok::Add, c.u.add);
    case MGT_MOVE:
      return ammsReply(Tok::Move, c.u.move);
    case MGT_MODIFY:
      return ammsReply(Tok::Modify, c.u.mod);
    case MGT_SUB:
      return ammsReply(Tok::Subtract, c.u.sub);
    case MGT_AUDITCAP:
      return auditReply(Tok::AuditCap, c.u.acap);
    case MGT_AUDITVAL:
      return auditReply(Tok::AuditValue, c.u.aval);
    case MGT_NTFY:
      put(Tok::Notify);
      oneTermId(c.u.ntfy.termIdLst);
      // The braces belong to the error: a plain notify reply ends after its termination id.
      if (c.u.ntfy.err.pres.pres) {
        put('{');
        errorDescriptor(c.u.ntfy.err);
        put('}');
      }
      return;
    case MGT_SVCCHG:
      return serviceChangeReply(c.u.svc);
    default:
      invalid("unknown command reply");
  }
}

void Encoder::ammsReply(Tok t, const MgMgcoAmmsReply& r) {
  put(t);
  oneTermId(r.termIdLst);
  // As in a request, an absent count leaves out the braces, and the reply is just the token and
  // the termination id.
  if (!r.audit.num.pres) return;
  put('{');
  terminationAudit(r.audit);
  put('}');
}

// auditReply = (AuditValueToken / AuditCapToken) (contextTerminationAudit / auditOther)
void Encoder::auditReply(Tok t, const MgMgcoAuditReply& r) {
  put(t);
  if (!r.type.pres) invalid("audit reply without a type");
  switch (r.type.val) {
    case MGT_CXTAUDIT:
      // The two context forms differ in what the braces hold: a list of termination ids, whose
      // braces termIdList() writes itself, or one error descriptor with the braces written here.
      put('=');
      put(Tok::Ctx);
      return termIdList(r.u.cxt);
    case MGT_ERRDESC:
      put('=');
      put(Tok::Ctx, '{');
      errorDescriptor(r.u.err);
      return put('}');
    case MGT_TERMAUDIT:
      // No '=' is put in this case because oneTermId() brings its own; a second one would spoil
      // the text.
      oneTermId(r.u.other.termIdLst);
      if (!r.u.other.audit.num.pres) return;
      put('{');
      terminationAudit(r.u.other.audit);
      return put('}');
    default:
      invalid("unknown audit reply type");
  }
}

}  // namespace text
}  // namespace mgkit::codec
