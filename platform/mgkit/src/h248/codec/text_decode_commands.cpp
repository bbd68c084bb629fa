// Decoding the commands of H.248 text and their replies, with the
// ServiceChange parameters.
#include "h248/codec/text_decoder.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

namespace {

// ["O-"] ["W-"] before a command, ["W-"] before a reply.
bool prefix(std::string_view& run, char letter) {
  if (run.size() > 2 && lowerChar(run[0]) == letter && run[1] == '-') {
    run.remove_prefix(2);
    return true;
  }
  return false;
}

// ServiceChange parameters, each at most once.
enum SvcParm {
  kMethod,
  kReason,
  kDelay,
  kAddress,
  kProfile,
  kMgcId,
  kVersion,
  kTime,
  kExtension,
  kAuditItem,
  kSvcParms
};

}  // namespace

// commandRequest = ( ammRequest / subtractRequest / auditRequest / notifyRequest / serviceChangeRequest)
void Decoder::commandRequest(MgMgcoCommandReq& c, std::string_view run, Tok t) {
  c.pres.pres = PRSNT_NODEF;
  size_t start = s_.offset() - run.size();
  if (t == Tok::None) {
    bool opt = prefix(run, 'o'), wild = prefix(run, 'w');
    if (opt) c.opt.pres = PRSNT_NODEF;
    if (wild) c.wild.pres = PRSNT_NODEF;
    if (opt || wild) t = kw(run);
  }
  MgMgcoCmd& cmd = c.cmd;
  part_ = kSyntaxErrorInCommand;
  switch (t) {
    case Tok::Add:
      cmd.type = {PRSNT_NODEF, MGT_ADD};
      return ammRequest(cmd.u.add);
    case Tok::Move:
      cmd.type = {PRSNT_NODEF, MGT_MOVE};
      return ammRequest(cmd.u.move);
    case Tok::Modify:
      cmd.type = {PRSNT_NODEF, MGT_MODIFY};
      return ammRequest(cmd.u.mod);
    case Tok::Subtract:
    case Tok::AuditValue:
    case Tok::AuditCap: {
      // subtractRequest = SubtractToken EQUAL TerminationID [LBRKT auditDescriptor RBRKT]
      // auditRequest = (AuditValueToken / AuditCapToken) EQUAL TerminationID LBRKT auditDescriptor RBRKT
      cmd.type = {PRSNT_NODEF, static_cast<U8>(t == Tok::Subtract     ? MGT_SUB
                                               : t == Tok::AuditValue ? MGT_AUDITVAL
                                                                      : MGT_AUDITCAP)};
      MgMgcoSubAudReq& r = t == Tok::Subtract ? cmd.u.sub : t == Tok::AuditValue ? cmd.u.aval : cmd.u.acap;
      r.pres.pres = PRSNT_NODEF;
      terminationIdAfterEqual(r.termIdLst);
      if (t == Tok::Subtract && s_.peekAfterLwsp() != '{') return;
      open();
      if (kw(word()) != Tok::Audit) s_.failSyntax("expected Audit");
      auditDescriptor(r.audit);
      close();
      return;
    }
    case Tok::Notify:
      cmd.type = {PRSNT_NODEF, MGT_NTFY};
      return notifyRequest(cmd.u.ntfy);
    case Tok::ServiceChange:
      cmd.type = {PRSNT_NODEF, MGT_SVCCHG};
      return serviceChangeRequest(cmd.u.svc);
    default:
      part_ = kSyntaxErrorInAction;  // no command begins here
      s_.failAt(start, kSyntaxError, "expected a command");
  }
}

// ammRequest = (AddToken / MoveToken / ModifyToken) EQUAL TerminationID
//              [LBRKT ammParameter *(COMMA ammParameter) RBRKT]
void Decoder::ammRequest(MgMgcoAmmReq& r) {
  r.pres.pres = PRSNT_NODEF;
  terminationIdAfterEqual(r.termIdLst);
  if (s_.peekAfterLwsp() != '{') return;
  open();
  ListFill<MgMgcoAmmDesc> descs(*this, r.dl.num, r.dl.descs);
  do {
    std::string_view run = word();
    if (!descriptor(kw(run), *descs.add()))
      s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected a descriptor");
  } while (next());
}

// notifyRequest = NotifyToken EQUAL TerminationID LBRKT (observedEventsDescriptor [COMMA errorDescriptor]) RBRKT
void Decoder::notifyRequest(MgMgcoNtfyReq& r) {
  r.pres.pres = PRSNT_NODEF;
  terminationIdAfterEqual(r.termIdLst);
  open();
  if (kw(word()) != Tok::ObservedEvents) s_.failSyntax("expected ObservedEvents");
  observedEvents(r.obs);
  if (!next()) return;
  if (kw(word()) != Tok::Error) s_.failSyntax("expected Error");
  errorDescriptor(r.err);
  close();
}

// serviceChangeRequest = ServiceChangeToken EQUAL TerminationID LBRKT serviceChangeDescriptor RBRKT
// serviceChangeDescriptor = ServicesToken LBRKT serviceChangeParm *(COMMA serviceChangeParm) RBRKT
void Decoder::serviceChangeRequest(MgMgcoSvcChgReq& r) {
  r.pres.pres = PRSNT_NODEF;
  terminationIdAfterEqual(r.termIdLst);
  open();
  if (kw(word()) != Tok::Services) s_.failSyntax("expected Services");
  open();
  size_t start = s_.offset();
  r.parm.pres.pres = PRSNT_NODEF;
  U8 seen[kSvcParms] = {};
  do {
    std::string_view run = word();
    serviceChangeParm(kw(run), run, r.parm, seen);
  } while (next());
  // serviceChangeMethod and serviceChangeReason are REQUIRED
  if (!seen[kMethod]) s_.failAt(start, kSyntaxError, "ServiceChange without Method");
  if (!seen[kReason]) s_.failAt(start, kSyntaxError, "ServiceChange without Reason");
  close();
}

// The parameters a ServiceChange request and its reply share; false for any other.
bool Decoder::serviceChangeCommon(Tok t, std::string_view run, ServiceChangeCommon c, U8 seen[]) {
  switch (t) {
    case Tok::ServiceChangeAddress:
    case Tok::MgcId:
      // at most one of either serviceChangeAddress or serviceChangeMgcId but not both
      if (seen[kAddress] || seen[kMgcId]) s_.failSyntax("ServiceChangeAddress or MgcIdToTry twice");
      seen[t == Tok::MgcId ? kMgcId : kAddress] = 1;
      s_.expect('=');
      if (t == Tok::MgcId)
        mid(c.mgcId);
      else
        serviceChangeAddress(c.addr);
      return true;
    case Tok::Profile: {
      // serviceChangeProfile = ProfileToken EQUAL NAME SLASH Version
      once(seen[kProfile], "Profile appears twice");
      s_.expect('=');
      std::string_view p = word();
      size_t slash = findChar(p, '/');
      if (slash == std::string_view::npos) s_.failSyntax("expected profile/version");
      c.prof.pres.pres = PRSNT_NODEF;
      // Checked here: name() places a failure as if its run ended the word.
      if (!isName(p.substr(0, slash))) s_.failAt(s_.offset() - p.size(), kSyntaxError, "bad profile name");
      name(c.prof.name, p.substr(0, slash));
      c.prof.ver = {PRSNT_NODEF, version(p.substr(slash + 1))};
      return true;
    }
    case Tok::Version:
      once(seen[kVersion], "Version appears twice");
      s_.expect('=');
      c.ver = {PRSNT_NODEF, version(word())};
      return true;
    default:
      if (is(static_cast<uint8_t>(run[0]), kDigit)) {
        once(seen[kTime], "time stamp appears twice");
        timeStamp(c.time, run);
        return true;
      }
      return false;
  }
}

// serviceChangeParm = (serviceChangeMethod / serviceChangeReason / serviceChangeDelay /
//     serviceChangeAddress / serviceChangeProfile / extension / TimeStamp / serviceChangeMgcId /
//     serviceChangeVersion / auditItem), auditItem from version 2
void Decoder::serviceChangeParm(Tok t, std::string_view run, MgMgcoSvcChgPar& p, U8 seen[]) {
  if (serviceChangeCommon(t, run, {p.addr, p.mgcId, p.prof, p.ver, p.time}, seen)) return;
  switch (t) {
    case Tok::Method: {
      once(seen[kMethod], "Method appears twice");
      s_.expect('=');
      std::string_view m = word();
      p.meth.pres.pres = PRSNT_NODEF;
      U8 type = MGT_SVCCHGMETH_EXTN;
      switch (kw(m)) {
        case Tok::Failover:
          type = MGT_SVCCHGMETH_FAILOVER;
          break;
        case Tok::Forced:
          type = MGT_SVCCHGMETH_FORCED;
          break;
        case Tok::Graceful:
          type = MGT_SVCCHGMETH_GRACEFUL;
          break;
        case Tok::Restart:
          type = MGT_SVCCHGMETH_RESTART;
          break;
        case Tok::Disconnected:
          type = MGT_SVCCHGMETH_DISCONNECTED;
          break;
        case Tok::HandOff:
          type = MGT_SVCCHGMETH_HANDOFF;
          break;
        default:
          extensionName(p.meth.extn, m);
      }
      p.meth.type = {PRSNT_NODEF, type};
      return;
    }
    case Tok::Reason:
      // serviceChangeReason = ReasonToken EQUAL VALUE
      once(seen[kReason], "Reason appears twice");
      s_.expect('=');
      if (s_.peek() == '"')
        str(p.reason, s_.quoted());
      else
        str(p.reason, word());
      return;
    case Tok::Delay:
      once(seen[kDelay], "Delay appears twice");
      s_.expect('=');
      p.delay = {PRSNT_NODEF, uint32(word())};
      return;
    default:
      break;
  }
  // A parameter given twice is outside the grammar (each at most once); two
  // different extensions or audit items are H.248.1, but the records hold
  // one of each.
  if (run.size() > 1 && lowerChar(run[0]) == 'x' && (run[1] == '-' || run[1] == '+')) {
    // extension = extensionParameter parmValue
    if (seen[kExtension]) {
      const MgMgcoNonStdId& first = p.extn.id;
      const TknStr8& n = first.type.val == MGT_EXTN_MANDATORY ? first.u.extnMand : first.u.extnOpt;
      if (equalsIgnoringCase({reinterpret_cast<const char*>(n.val), n.len}, run.substr(2)))
        s_.failSyntax("extension parameter appears twice");
      notCarried("a ServiceChange of two extension parameters");
    }
    seen[kExtension] = 1;
    p.extn.pres.pres = PRSNT_NODEF;
    extensionName(p.extn.id, run);
    parmValue(p.extn.val);
    return;
  }
  U8 type = 0;
  if (version_ >= 2 && auditToken(t, &type)) {
    if (seen[kAuditItem]) {
      const MgMgcoAuditItem& first = p.auditItem;
      const U8 firstType =
          first.type.val == MGT_AUDITITEM_TERMAUDIT ? first.termAudit.parms[0]->type.val : first.type.val;
      if (firstType == type) s_.failSyntax("audit item appears twice");
      notCarried("a ServiceChange of two audit items");
    }
    seen[kAuditItem] = 1;
    auditItem(t, type, p.auditItem);
    return;
  }
  s_.failAt(s_.offset() - run.size(), kSyntaxError, "unknown ServiceChange parameter");
}

// serviceChangeAddress = ServiceChangeAddressToken EQUAL ( mId / portNumber )
void Decoder::serviceChangeAddress(MgMgcoMid& m) {
  Scanner mark = s_;
  std::string_view run = s_.safeRun();
  if (!run.empty() && run.find_first_not_of("0123456789") == std::string_view::npos) {
    m.type = {PRSNT_NODEF, MGT_MID_PORT};
    m.u.port = {PRSNT_NODEF, uint16(run)};
    return;
  }
  s_ = mark;
  mid(m);
}

// commandReplys = (serviceChangeReply / auditReply / ammsReply / notifyReply), each after ["W-"]
void Decoder::commandReply(MgMgcoCmdReply& c, std::string_view run) {
  c.pres.pres = PRSNT_NODEF;
  size_t start = s_.offset() - run.size();
  if (prefix(run, 'w')) c.wild.pres = PRSNT_NODEF;
  Tok t = kw(run);
  switch (t) {
    case Tok::Add:
    case Tok::Move:
    case Tok::Modify:
    case Tok::Subtract: {
      // ammsReply = (AddToken / MoveToken / ModifyToken / SubtractToken) EQUAL TerminationID
      //             [LBRKT terminationAudit RBRKT]
      U8 type = t == Tok::Add ? MGT_ADD : t == Tok::Move ? MGT_MOVE : t == Tok::Modify ? MGT_MODIFY : MGT_SUB;
      c.type = {PRSNT_NODEF, type};
      MgMgcoAmmsReply& r = type == MGT_ADD      ? c.u.add
                           : type == MGT_MOVE   ? c.u.move
                           : type == MGT_MODIFY ? c.u.mod
                                                : c.u.sub;
      r.pres.pres = PRSNT_NODEF;
      terminationIdAfterEqual(r.termIdLst);
      if (s_.peekAfterLwsp() == '{') {
        open();
        terminationAudit(r.audit);
      }
      return;
    }
    case Tok::AuditValue:
      c.type = {PRSNT_NODEF, MGT_AUDITVAL};
      return auditReply(c.u.aval);
    case Tok::AuditCap:
      c.type = {PRSNT_NODEF, MGT_AUDITCAP};
      return auditReply(c.u.acap);
    case Tok::Notify:
      // notifyReply = NotifyToken EQUAL TerminationID [LBRKT errorDescriptor RBRKT]
      c.type = {PRSNT_NODEF, MGT_NTFY};
      c.u.ntfy.pres.pres = PRSNT_NODEF;
      terminationIdAfterEqual(c.u.ntfy.termIdLst);
      if (s_.peekAfterLwsp() == '{') {
        open();
        if (kw(word()) != Tok::Error) s_.failSyntax("expected Error");
        errorDescriptor(c.u.ntfy.err);
        close();
      }
      return;
    case Tok::ServiceChange:
      c.type = {PRSNT_NODEF, MGT_SVCCHG};
      return serviceChangeReply(c.u.svc);
    default:
      s_.failAt(start, kSyntaxError, "expected a command reply");
  }
}

// auditReply = (AuditValueToken / AuditCapToken) (contextTerminationAudit / auditOther)
// contextTerminationAudit = EQUAL CtxToken (terminationIDList / LBRKT errorDescriptor RBRKT)
// auditOther = EQUAL TerminationID [LBRKT terminationAudit RBRKT]
void Decoder::auditReply(MgMgcoAuditReply& r) {
  s_.expect('=');
  Scanner mark = s_;
  if (kw(s_.safeRun()) == Tok::Ctx && s_.peekAfterLwsp() == '{') {
    Scanner list = s_;
    open();
    if (kw(s_.safeRun()) == Tok::Error && s_.peekAfterLwsp() == '=') {
      r.type = {PRSNT_NODEF, MGT_ERRDESC};
      errorDescriptor(r.u.err);
      close();
      return;
    }
    s_ = list;
    --depth_;
    r.type = {PRSNT_NODEF, MGT_CXTAUDIT};
    terminationIdList(r.u.cxt);
    return;
  }
  s_ = mark;
  r.type = {PRSNT_NODEF, MGT_TERMAUDIT};
  MgMgcoAuditOther& o = r.u.other;
  o.pres.pres = PRSNT_NODEF;
  ListFill<MgMgcoTermId> ids(*this, o.termIdLst.num, o.termIdLst.terms);
  terminationId(*ids.add());
  if (s_.peekAfterLwsp() == '{') {
    open();
    terminationAudit(o.audit);
  }
}

// serviceChangeReply = ServiceChangeToken EQUAL TerminationID
//                      [LBRKT (errorDescriptor / serviceChangeReplyDescriptor) RBRKT]
// serviceChangeReplyDescriptor = ServicesToken LBRKT servChgReplyParm *(COMMA servChgReplyParm) RBRKT
// servChgReplyParm = (serviceChangeAddress / serviceChangeMgcId / serviceChangeProfile /
//                     serviceChangeVersion / TimeStamp)
void Decoder::serviceChangeReply(MgMgcoSvcChgReply& r) {
  r.pres.pres = PRSNT_NODEF;
  terminationIdAfterEqual(r.termIdLst);
  if (s_.peekAfterLwsp() != '{') return;
  open();
  Tok t = kw(word());
  if (t == Tok::Error) {
    r.res.type = {PRSNT_NODEF, MGT_SVCCHGRES_ERR};
    errorDescriptor(r.res.u.err);
  } else if (t == Tok::Services) {
    r.res.type = {PRSNT_NODEF, MGT_SVCCHGRES_PARM};
    MgMgcoSvcChgResPar& p = r.res.u.parm;
    p.pres.pres = PRSNT_NODEF;
    U8 seen[kSvcParms] = {};
    open();
    do {
      std::string_view run = word();
      if (!serviceChangeCommon(kw(run), run, {p.addr, p.mgcId, p.prof, p.ver, p.time}, seen))
        s_.failAt(s_.offset() - run.size(), kSyntaxError, "unknown ServiceChange reply parameter");
    } while (next());
  } else {
    s_.failSyntax("expected Error or Services");
  }
  close();
}

}  // namespace mgkit::codec::text
