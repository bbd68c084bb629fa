// Decoding H.248 text: the entry point, the decoder's memory and scanning
// helpers, and the message, transaction and action levels.
#include "h248/codec/text_decoder.h"

#include <cstring>
#include <optional>

#include "h248/codec/event_arena.h"
#include "h248/codec/mgco_codec.h"
#include "mgkit/mgco_utl.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec {

namespace {

// Record bytes a byte of text takes: most messages fit the first chunk,
// the wordiest ones take one or two more.
constexpr size_t kFirstChunkPerTextByte = 12;

}  // namespace

// A non-null result does not mean success: the message can come back together with faults in
// broken, holding the transactions that did read. Each path that returns null has added a fault
// first, so an empty broken means a complete message. The caller owns what is returned.
MgMgcoMsg* decodeTextPerTransaction(const U8* data, size_t len, std::vector<CodecError>* broken) {
  broken->clear();
  auto refused = [broken](const text::Failure& f) -> MgMgcoMsg* {
    text::fillError(&broken->emplace_back(), f);
    return nullptr;
  };
  if (len > text::kMaxTextMessageBytes) return refused({text::kInsufficientResources, "message over 65536 bytes", 0});
  // A null pointer with length 0 passes here and fails in header() instead, where the first word
  // is missing.
  if (!data && len) return refused({text::kSyntaxError, "no message", 0});
  MgMgcoMsg* msg = newMessageEvent(len, kFirstChunkPerTextByte);
  if (!msg) return refused({text::kInsufficientResources, "no memory for the message", 0});
  // The arena is a local, but the records it carves belong to the message's memory list, so they
  // stay valid after this function returns.
  EventArena arena(&msg->memCp, recordBound(len));
  text::Decoder d(data, len, msg, arena);
  try {
    d.header();
    // Faults inside a transaction or an error body are caught and recorded in body(). What reaches
    // the catch below comes from the header, or from text between transactions.
    d.body(*broken);
    return msg;
  } catch (const text::Failure& f) {
    text::fillError(&broken->emplace_back(), f);
  }
  // For MEGACO/3 the header fails after the mId is stored, so the message goes back with its
  // sender but without ver. header() marks the message present only once the version has passed,
  // hence the mark made here.
  if (msg->mid.pres) {  // its sender is known
    msg->pres.pres = PRSNT_NODEF;
    return msg;
  }
  mgUtlDelMgMgcoMsg(msg);
  return nullptr;
}

bool canonicalMid(std::string_view mid, std::string* out) { return text::canonicalMid(mid, out); }

// All or nothing: one bad transaction discards the others too, and err gets the first fault found.
MgMgcoMsg* decodeText(const U8* data, size_t len, CodecError* err) {
  std::vector<CodecError> broken;
  return text::wholeMessage(decodeTextPerTransaction(data, len, &broken), broken, err);
}

namespace text {

namespace {

const char* phrase(U16 code) {
  switch (code) {
    case kSyntaxError:
      return "Syntax error in message";
    case kVersionNotSupported:
      return "Version not supported";
    case kNotImplemented:
      return "Not implemented";
    case kInsufficientResources:
      return "Insufficient resources";
    // Codes without a phrase here, such as the per-part codes a request sets, read as plain
    // "Error".
    default:
      return "Error";
  }
}

}  // namespace

// Takes over msg: it is either handed back or deleted, so the caller must use only the returned
// pointer.
MgMgcoMsg* wholeMessage(MgMgcoMsg* msg, const std::vector<CodecError>& broken, CodecError* err) {
  if (broken.empty()) {
    if (err) *err = CodecError{};
    return msg;
  }
  mgUtlDelMgMgcoMsg(msg);
  if (err) *err = broken.front();
  return nullptr;
}

// Joins the phrase of the code and the detail: kSyntaxError with "expected MEGACO" gives "Syntax
// error in message: expected MEGACO". The fields in, hasTransId, transId and partCode are left
// alone, for body() and transactionFault() to set afterwards.
void fillError(CodecError* err, const Failure& f) {
  if (!err) return;
  err->code = f.code;
  err->text = phrase(f.code);
  if (f.text && *f.text) {
    err->text += ": ";
    err->text += f.text;
  }
  err->where = f.where;
}

// ---- memory and lists ----

void Decoder::noMemory() const {
  // The arena returns null both when the heap gives nothing and when the records pass their bound;
  // overBound() tells which one to report.
  s_.fail(kInsufficientResources, arena_.overBound() ? "message records over their bound" : "no memory for the message");
}

void Decoder::tooManyItems() const { s_.fail(kInsufficientResources, "list over 1024 items"); }

// Folds case in the copy that str() made, so the input text keeps its spelling.
void Decoder::strLower(TknStrOSXL& t, std::string_view bytes) {
  str(t, bytes);
  for (U16 i = 0; i < t.len; ++i) t.val[i] = static_cast<U8>(lowerChar(static_cast<char>(t.val[i])));
}

// ---- scanning helpers ----

void Decoder::noWord() const { s_.failSyntax(s_.atEnd() ? "message ends too soon" : "unexpected character"); }

void Decoder::tooDeep() const { s_.fail(kInsufficientResources, "nesting over 16 braces"); }

// The position reported is the scanner's offset less the length of run, which is the start of run
// when run is the last text consumed.
U32 Decoder::uint32(std::string_view run) {
  uint32_t v = 0;
  if (!parseDecimal(run, 10, UINT32_MAX, &v))
    s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected a UINT32");
  return v;
}

// The value is checked as well as the length: 70000 has five digits but is over 65535 and is
// refused, so the cast loses nothing.
U16 Decoder::uint16(std::string_view run) {
  uint32_t v = 0;
  if (!parseDecimal(run, 5, 0xFFFF, &v))
    s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected a UINT16");
  return static_cast<U16>(v);
}

// Version = 1*2(DIGIT)
U8 Decoder::version(std::string_view run) {
  uint32_t v = 0;
  if (!parseDecimal(run, 2, 99, &v)) s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected a version");
  return static_cast<U8>(v);
}

void Decoder::needVersion2(const char* what) {
  if (version_ < 2) s_.failSyntax(what);
}

void Decoder::notCarried(const char* what) { s_.fail(kNotImplemented, what); }

// The mark may be a presence field of the record itself, as with p.emergency.pres in
// contextProperty(). One byte then serves both as the duplicate check and as the result.
void Decoder::once(U8& seen, const char* what) {
  if (seen) s_.failSyntax(what);
  seen = 1;
}

// ---- message ----

// megacoMessage = LWSP [authenticationHeader SEP] message
// message = MegacopToken SLASH Version SEP mId SEP messageBody
void Decoder::header() {
  s_.skipLwsp();
  std::string_view run = word();
  // keyword() and not kw(): version_ is still 0 here, and kw() turns a token that came in with a
  // later version into None.
  if (keyword(run) == Tok::Auth) {
    authHeader(msg_->ah);
    if (!s_.skipLwsp()) s_.failSyntax("expected white space after the authentication header");
    run = word();
  }
  // The start line arrives as one run: in "MEGACO/2" the slash is at index 6, with the token
  // before it and the version after it.
  size_t slash = findChar(run, '/');
  if (slash == std::string_view::npos || keyword(run.substr(0, slash)) != Tok::Megacop)
    s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected MEGACO");
  // Kept now because the version is judged only after the mId, when the scanner has moved on. For
  // "MEGACO/3" it is the start of the run plus 7.
  const size_t versionAt = s_.offset() - run.size() + slash + 1;
  U8 v = version(run.substr(slash + 1));
  if (!s_.skipLwsp()) s_.failSyntax("expected white space after the version");
  midText(msg_->mid);
  if (v != 1 && v != 2) s_.failAt(versionAt, kVersionNotSupported, "versions 1 and 2 are read");
  // From here on kw() and needVersion2() go by this value, so it must be set before the body is
  // read.
  version_ = v;
  msg_->pres.pres = PRSNT_NODEF;
  msg_->ver = {PRSNT_NODEF, v};
  if (!s_.skipLwsp()) s_.failSyntax("expected white space after the mId");
}

namespace {

bool isTransaction(Tok t) { return t == Tok::Trans || t == Tok::Reply || t == Tok::Pending || t == Tok::ResponseAck; }

}  // namespace

// messageBody = ( errorDescriptor / transactionList ); the transactions of a
// message are judged one by one (H.248.1 section 8.3).
void Decoder::body(std::vector<CodecError>& broken) {
  // Taken before the keyword is consumed, since skipTransaction() has to start at the
  // transaction's first byte.
  size_t start = s_.offset();
  Tok t = kw(word());
  MgMgcoMsgBody& body = msg_->body;
  if (t == Tok::Error) {
    // Caught here so that the fault can be marked as one of an error body. The header stays good
    // and the message is returned with an empty body.
    try {
      body.type = {PRSNT_NODEF, MGT_ERRDESC};
      errorDescriptor(body.u.err);
      s_.skipLwsp();
      if (!s_.atEnd()) s_.failSyntax("text after the end of the message");
    } catch (const Failure& f) {
      fillError(&broken.emplace_back(), f);
      broken.back().in = FaultIn::ErrorBody;
      body = MgMgcoMsgBody{};  // nothing of it is told
    }
    return;
  }
  body.type = {PRSNT_NODEF, MGT_TXN};
  ListFill<MgMgcoTxn> txns(*this, body.u.tl.num, body.u.tl.txns);
  for (;;) {
    // Thrown outside the try below, so it ends the reading of the body. The transactions already
    // in the list stay there.
    if (!isTransaction(t)) s_.failAt(start, kSyntaxError, "expected a transaction");
    // The element joins the list before it is read, so a failed one has to be taken out again with
    // dropLast(). Going over the list limit fails here, outside the try, and so ends the whole
    // body.
    MgMgcoTxn& txn = *txns.add();
    const int depth = depth_;
    try {
      transaction(t, txn);
    } catch (const Failure& f) {
      // Must come before the resets below, because transactionFault() reads inTransaction_ and
      // part_ as the fault left them.
      broken.push_back(transactionFault(f, t));
      txns.dropLast();
      // The exception skipped the close() and next() calls that count braces down. A fault three
      // braces deep would otherwise leave depth_ at 3, and a few such transactions would use up
      // the nesting limit for the good ones after them.
      depth_ = depth;
      inTransaction_ = false;
      part_ = 0;
      // Goes back to the start of the transaction and not on from the fault, so that the braces
      // are counted from the first one.
      if (!skipTransaction(start)) return;  // the rest cannot be told apart
    }
    if (s_.atEnd()) break;
    start = s_.offset();
    t = kw(word());
  }
}

// transId_ may still hold the number of an earlier transaction; hasTransId says whether it belongs
// to this one. The part code is given only for syntax faults in requests.
CodecError Decoder::transactionFault(const Failure& f, Tok t) const {
  CodecError fault;
  fillError(&fault, f);
  fault.in = t == Tok::Trans     ? FaultIn::Request
             : t == Tok::Reply   ? FaultIn::Reply
             : t == Tok::Pending ? FaultIn::Pending
                                 : FaultIn::ResponseAck;
  fault.hasTransId = inTransaction_;
  fault.transId = transId_;
  if (t == Tok::Trans && f.code == kSyntaxError) fault.partCode = part_;
  return fault;
}

// authenticationHeader = AuthToken EQUAL SecurityParmIndex COLON SequenceNum COLON AuthData
void Decoder::authHeader(MgMgcoAuthHdr& ah) {
  s_.expect('=');
  // Reads "0x" and the digits, and returns the digits alone. The run takes in all letters, so a
  // stray one such as G is consumed with the number and then refused, not left behind as the next
  // item.
  auto hex = [&](size_t minDigits, size_t maxDigits) {
    std::string_view run = s_.runOf(kHex | kAlpha);
    if (run.size() < 2 + minDigits || run.size() > 2 + maxDigits || run[0] != '0' || lowerChar(run[1]) != 'x')
      s_.failSyntax("bad number in the authentication header");
    run.remove_prefix(2);
    for (char c : run)
      if (!is(static_cast<uint8_t>(c), kHex)) s_.failSyntax("bad number in the authentication header");
    return run;
  };
  // Relies on hex() having checked the characters: '7' gives 7, and 'F' is lowered to 'f' and
  // gives 15.
  auto nibble = [](char c) { return static_cast<U8>(c <= '9' ? c - '0' : lowerChar(c) - 'a' + 10); };
  // Eight digits fill the 32 bits exactly; a longer run would shift its first digits out, which is
  // why the callers ask for hex(8, 8).
  auto word32 = [&](std::string_view digits) {
    U32 v = 0;
    for (char c : digits) v = v << 4 | nibble(c);
    return v;
  };
  ah.pres.pres = PRSNT_NODEF;
  ah.spi = {PRSNT_NODEF, word32(hex(8, 8))};
  if (s_.peek() != ':') s_.failSyntax(Scanner::expected(':'));
  s_.advance();
  ah.sn = {PRSNT_NODEF, word32(hex(8, 8))};
  if (s_.peek() != ':') s_.failSyntax(Scanner::expected(':'));
  s_.advance();
  // 24 to 64 digits make 12 to 32 bytes. An odd count within that range is refused next, because
  // the loop below takes digits in pairs.
  std::string_view data = hex(24, 64);
  if (data.size() % 2) s_.failSyntax("odd number of digits in the authentication data");
  auto* bytes = static_cast<U8*>(allocate(data.size() / 2));
  for (size_t i = 0; i < data.size(); i += 2)
    bytes[i / 2] = static_cast<U8>(nibble(data[i]) << 4 | nibble(data[i + 1]));
  ah.ad = {PRSNT_NODEF, static_cast<U16>(data.size() / 2), bytes};
}

// ---- transactions ----

U32 Decoder::transactionId() {
  U32 id = uint32(word());
  // Set only after the number has read, so a fault in the number itself is reported without a
  // transaction id.
  inTransaction_ = true;
  transId_ = id;
  return id;
}

void Decoder::transaction(Tok t, MgMgcoTxn& txn) {
  switch (t) {
    case Tok::Trans:
      txn.type = {PRSNT_NODEF, MGT_TXNREQ};
      transactionRequest(txn.u.req);
      break;
    case Tok::Reply:
      txn.type = {PRSNT_NODEF, MGT_TXNREPLY};
      transactionReply(txn.u.reply);
      break;
    case Tok::Pending:
      // transactionPending = PendingToken EQUAL TransactionID LBRKT RBRKT
      txn.type = {PRSNT_NODEF, MGT_TXNPEND};
      txn.u.pend.pres.pres = PRSNT_NODEF;
      s_.expect('=');
      txn.u.pend.transId = {PRSNT_NODEF, transactionId()};
      open();
      close();
      break;
    case Tok::ResponseAck:
      txn.type = {PRSNT_NODEF, MGT_TXNRSPACK};
      responseAck(txn.u.rspAck);
      break;
    default:
      break;
  }
  // Reached only on success; after a fault body() does this reset.
  inTransaction_ = false;
}

// transactionRequest = TransToken EQUAL TransactionID LBRKT actionRequest *(COMMA actionRequest) RBRKT
void Decoder::transactionRequest(MgMgcoTxnReq& req) {
  req.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  req.transId = {PRSNT_NODEF, transactionId()};
  // A syntax fault before this point, in the "=" or the id, carries part code 0. From here to the
  // first action it counts against the transaction.
  part_ = kSyntaxErrorInTransaction;
  open();
  ListFill<MgMgcoActionReq> actions(*this, req.al.num, req.al.actns);
  do {
    if (kw(word()) != Tok::Ctx) s_.failSyntax("expected Context");
    actionRequest(*actions.add());
  } while (next());
  part_ = 0;
}

// transactionReply = ReplyToken EQUAL TransactionID LBRKT [ImmAckRequiredToken COMMA]
//                    (errorDescriptor / actionReplyList) RBRKT
void Decoder::transactionReply(MgMgcoTxnReply& rep) {
  rep.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  rep.transId = {PRSNT_NODEF, transactionId()};
  open();
  Tok t = kw(word());
  if (t == Tok::ImmAckRequired) {
    rep.immAck.pres = PRSNT_NODEF;
    s_.expect(',');
    t = kw(word());
  }
  // An error here stands for the whole reply, and close() accepts nothing after it but the brace.
  if (t == Tok::Error) {
    rep.type = {PRSNT_NODEF, MGT_TXNREPLY_ERR};
    errorDescriptor(rep.u.err);
    close();
    return;
  }
  rep.type = {PRSNT_NODEF, MGT_TXNREPLY_ACTIONS};
  ListFill<MgMgcoActnReply> replies(*this, rep.u.arl.num, rep.u.arl.repl);
  // The first keyword was already read to tell an error from an action, so each pass reads the
  // keyword of the following one at its end.
  for (;;) {
    if (t != Tok::Ctx) s_.failSyntax("expected Context or Error");
    actionReply(*replies.add());
    if (!next()) break;
    t = kw(word());
  }
}

// transactionResponseAck = ResponseAckToken LBRKT transactionAck *(COMMA transactionAck) RBRKT
// transactionAck = transactionID / (transactionID "-" transactionID)
void Decoder::responseAck(MgMgcoTxnRspAck& ack) {
  // Does not go through transactionId(), as the numbers name other transactions. A fault here is
  // therefore reported without an id.
  open();
  ListFill<MgMgcoTxnAck> acks(*this, ack.num, ack.acks);
  do {
    std::string_view run = word();
    MgMgcoTxnAck& a = *acks.add();
    a.pres.pres = PRSNT_NODEF;
    // A range comes as a single run: "10-12" gives first 10 and last 12, while "7" gives first 7
    // and leaves last absent.
    size_t dash = findChar(run, '-');
    if (dash == std::string_view::npos) {
      a.first = {PRSNT_NODEF, uint32(run)};
    } else {
      // Read each half where it stands, so that a failure points at it.
      a.first = {PRSNT_NODEF, uint32(run.substr(0, dash))};
      a.last = {PRSNT_NODEF, uint32(run.substr(dash + 1))};
    }
  } while (next());
}

// ---- actions ----

// ContextID = (UINT32 / "*" / "-" / "$"); the reserved numbers read as their meaning.
void Decoder::contextId(MgMgcoContextId& id) {
  // val is present only with MGT_CXTID_OTHER. "-" and "0" give the same record, as do "$" and
  // 4294967294, and "*" and 4294967295.
  std::string_view run = word();
  U8 type = MGT_CXTID_OTHER;
  if (run == "-") {
    type = MGT_CXTID_NULL;
  } else if (run == "*") {
    type = MGT_CXTID_ALL;
  } else if (run == "$") {
    type = MGT_CXTID_CHOOSE;
  } else {
    U32 v = uint32(run);
    if (v == 0)
      type = MGT_CXTID_NULL;
    else if (v == 0xFFFFFFFEu)
      type = MGT_CXTID_CHOOSE;
    else if (v == 0xFFFFFFFFu)
      type = MGT_CXTID_ALL;
    else
      id.val = {PRSNT_NODEF, v};
  }
  id.type = {PRSNT_NODEF, type};
}

// actionRequest = CtxToken EQUAL ContextID LBRKT ((contextRequest [COMMA commandRequestList])
//                 / commandRequestList) RBRKT
void Decoder::actionRequest(MgMgcoActionReq& act) {
  part_ = kSyntaxErrorInAction;
  act.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  contextId(act.cxtId);
  open();
  // Made at the first word that is no context item. Until then cl.num stays absent, so an action
  // with context properties alone has no command list, not an empty one.
  std::optional<ListFill<MgMgcoCommandReq>> commands;
  do {
    std::string_view run = word();
    Tok t = kw(run);
    if (!commands) {
      // In a do-while loop, continue goes on to the condition, so next() still consumes the comma
      // or the brace.
      if (contextProperty(t, act.cxtProps)) continue;
      if (t == Tok::ContextAudit) {
        if (act.cxtAud.pres.pres) s_.failSyntax("ContextAudit appears twice");
        contextAudit(act.cxtAud);
        continue;
      }
      // Once the list exists, context items are no longer looked for: Topology after a command
      // goes to commandRequest() as a command word.
      commands.emplace(*this, act.cl.num, act.cl.cmds);
    }
    arena_.allow(sizeof(MgMgcoCommandReq));
    commandRequest(*commands->add(), run, t);
    // Puts the part back to the action, so that a bad separator after a command is not counted
    // against the command.
    part_ = kSyntaxErrorInAction;
  } while (next());
  part_ = kSyntaxErrorInTransaction;
}

// contextProperty = (topologyDescriptor / priority / EmergencyToken / EmergencyOffToken), each at most once
bool Decoder::contextProperty(Tok t, MgMgcoContextProps& p) {
  // False means the token is not a context property; nothing has been consumed or marked then, and
  // the caller can try t as something else.
  switch (t) {
    case Tok::Topology:
      // topology() makes its ListFill on this count, which marks it present at once, so a second
      // descriptor is noticed here.
      if (p.tl.num.pres) s_.failSyntax("Topology appears twice");
      topology(p.tl);
      break;
    case Tok::Priority:
      if (p.pri.pres) s_.failSyntax("Priority appears twice");
      s_.expect('=');
      p.pri = {PRSNT_NODEF, uint16(word())};
      break;
    case Tok::Emergency:
      once(p.emergency.pres, "Emergency appears twice");
      break;
    case Tok::EmergencyOff:
      once(p.emergencyOff.pres, "EmergencyOff appears twice");
      break;
    default:
      return false;
  }
  p.pres.pres = PRSNT_NODEF;
  return true;
}

// contextAudit = ContextAuditToken LBRKT contextAuditProperties *(COMMA contextAuditProperties) RBRKT
void Decoder::contextAudit(MgMgcoContextAudit& a) {
  a.pres.pres = PRSNT_NODEF;
  open();
  do {
    // A token newer than the message's version comes out of kw() as None and falls to the default
    // case.
    switch (kw(word())) {
      case Tok::Topology:
        once(a.topology.pres, "Topology appears twice");
        break;
      case Tok::Emergency:
        once(a.emergency.pres, "Emergency appears twice");
        break;
      case Tok::Priority:
        once(a.priority.pres, "Priority appears twice");
        break;
      default:
        s_.failSyntax("expected Topology, Emergency or Priority");
    }
  } while (next());
}

// topologyDescriptor = TopologyToken LBRKT topologyTriple *(COMMA topologyTriple) RBRKT
// topologyTriple = terminationA COMMA terminationB COMMA topologyDirection [COMMA eventStream]
// (the stream from version 2)
void Decoder::topology(MgMgcoTopoDescLst& tl) {
  open();
  ListFill<MgMgcoTopoDesc> triples(*this, tl.num, tl.descs);
  bool more = true;
  while (more) {
    MgMgcoTopoDesc& d = *triples.add();
    d.pres.pres = PRSNT_NODEF;
    terminationId(d.from);
    s_.expect(',');
    terminationId(d.to);
    s_.expect(',');
    switch (kw(word())) {
      case Tok::Bothway:
        d.dir = {PRSNT_NODEF, MGT_TOPODIR_BOTHWAY};
        break;
      case Tok::Isolate:
        d.dir = {PRSNT_NODEF, MGT_TOPODIR_ISOLATE};
        break;
      case Tok::Oneway:
        d.dir = {PRSNT_NODEF, MGT_TOPODIR_ONEWAY};
        break;
      default:
        s_.failSyntax("expected Bothway, Isolate or Oneway");
    }
    more = next();
    // In version 1 a comma can only begin another triple, so the look-ahead is skipped.
    if (!more || version_ < 2) continue;
    // After a comma either the next triple or this one's stream: a
    // termination id is never followed by "=".
    Scanner mark = s_;
    // After "T1,T2,Isolate," the text "Stream=3" belongs to this triple, while "T3,T4,Oneway"
    // starts the next. safeRun() is used because word() would throw on an empty run.
    if (kw(s_.safeRun()) == Tok::Stream && s_.accept('=')) {
      d.streamId = {PRSNT_NODEF, uint16(word())};
      // The stream used up the comma read before it, so a new separator decides whether another
      // triple follows.
      more = next();
    } else {
      // Going back needs only the scanner's copy, since the look-ahead changes neither depth_ nor
      // the records.
      s_ = mark;
    }
  }
}

// actionReply = CtxToken EQUAL ContextID LBRKT (errorDescriptor / commandReply
//               / (commandReply COMMA errorDescriptor)) RBRKT
// commandReply = ((contextProperties [COMMA commandReplyList]) / commandReplyList)
void Decoder::actionReply(MgMgcoActnReply& rep) {
  rep.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  contextId(rep.cxtId);
  open();
  MgMgcoErrCmdRepSet& set = rep.repErrSet;
  set.pres.pres = PRSNT_NODEF;
  std::optional<ListFill<MgMgcoCmdReply>> commands;
  do {
    std::string_view run = word();
    Tok t = kw(run);
    // An error may stand alone or after commands, whose replies are then kept beside it. close()
    // makes it the last item.
    if (t == Tok::Error) {
      errorDescriptor(set.err);
      close();
      return;
    }
    // Set after the test for Error, so that an action holding just an error leaves the reply part
    // absent.
    set.reply.pres.pres = PRSNT_NODEF;
    if (!commands) {
      // Context properties count only before the first command reply, as in actionRequest().
      if (contextProperty(t, set.reply.cxt)) continue;
      commands.emplace(*this, set.reply.cl.num, set.reply.cl.repl);
    }
    arena_.allow(sizeof(MgMgcoCmdReply));
    commandReply(*commands->add(), run);
  } while (next());
}

}  // namespace text
}  // namespace mgkit::codec
