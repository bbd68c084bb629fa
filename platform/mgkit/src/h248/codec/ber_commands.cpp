// Commands and command replies: Add, Move, Modify, Subtract, the audits,
// Notify and ServiceChange (whose parameters have a file of their own).
#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_termid.h"

namespace mgkit::codec::ber {

namespace {

// AmmDescriptor alternative i is the descriptor kAmmTypes[i] (statistics is
// a later addition at [8]).
constexpr U8 kAmmTypes[] = {MGT_MEDIADESC,   MGT_MODEMDESC,  MGT_MUXDESC,   MGT_REQEVTDESC, MGT_EVBUFDESC,
                            MGT_SIGNALSDESC, MGT_DIGMAPDESC, MGT_AUDITDESC, MGT_STATSDESC};

// The tag decides the record type, and the type decides which union member is filled and by which
// reader. A tag of 3, for example, gives MGT_REQEVTDESC and so readEventsDescriptor on u.evts.
// Tags from 9 up lie outside the table and are refused before it is indexed.
bool readAmmDescriptor(Reader& r, const Tlv& t, MgMgcoAmmDesc* d) {
  if (t.cls != kContext || t.tag >= sizeof kAmmTypes) return r.notCarried(t, "descriptor the records do not carry");
  present(d->type, kAmmTypes[t.tag]);
  // The type was just taken from kAmmTypes, so the default can only be the last entry, statistics.
  // A new table entry needs its own case here and in writeAmmDescriptor, or it would be handled as
  // statistics.
  switch (d->type.val) {
    case MGT_MEDIADESC: return readMediaDescriptor(r, t, &d->u.media);
    case MGT_MODEMDESC: return readModemDescriptor(r, t, &d->u.modem);
    case MGT_MUXDESC: return readMuxDescriptor(r, t, &d->u.mux);
    case MGT_REQEVTDESC: return readEventsDescriptor(r, t, &d->u.evts);
    case MGT_EVBUFDESC: return readEventBufferDescriptor(r, t, &d->u.evBuf);
    case MGT_SIGNALSDESC: return readSignalsDescriptor(r, t, &d->u.sig);
    case MGT_DIGMAPDESC: return readDigitMapDescriptor(r, t, &d->u.dm);
    case MGT_AUDITDESC: return readAuditDescriptor(r, t, &d->u.audit);
    default: return readStatisticsDescriptor(r, t, &d->u.stats);
  }
}

// The inverse of readAmmDescriptor: the table is searched for the type, and the index found is the
// tag. MGT_SIGNALSDESC sits at index 5, so it is written under [5].
bool writeAmmDescriptor(Encoder& e, const MgMgcoAmmDesc& d) {
  U8 alt = 0;
  while (alt < sizeof kAmmTypes && (!d.type.pres || kAmmTypes[alt] != d.type.val)) ++alt;
  // The search runs off the end for a type not in the table and also for an absent one, since an
  // absent type matches no entry. Both are refused before anything is written.
  if (alt == sizeof kAmmTypes) return e.refuse("descriptor with no place in this command");
  const U8 id = ctxCons(alt);
  switch (d.type.val) {
    case MGT_MEDIADESC: return writeMediaDescriptor(e, id, d.u.media);
    case MGT_MODEMDESC: return writeModemDescriptor(e, id, d.u.modem);
    case MGT_MUXDESC: return writeMuxDescriptor(e, id, d.u.mux);
    case MGT_REQEVTDESC: return writeEventsDescriptor(e, id, d.u.evts);
    case MGT_EVBUFDESC: return writeEventBufferDescriptor(e, id, d.u.evBuf);
    case MGT_SIGNALSDESC: return writeSignalsDescriptor(e, id, d.u.sig);
    case MGT_DIGMAPDESC: return writeDigitMapDescriptor(e, id, d.u.dm);
    case MGT_AUDITDESC: return writeAuditDescriptor(e, id, d.u.audit);
    default: return writeStatisticsDescriptor(e, id, d.u.stats);
  }
}

// AmmRequest { terminationID [0], descriptors [1] }
bool readAmm(Reader& r, const Tlv& t, MgMgcoAmmReq* out) {
  Fields f(r, t);
  Tlv ids, descs;
  // The two elements are located and the sequence checked for its end before either is decoded, so
  // the record stays untouched if the outer shape is wrong.
  if (!f.req(0, &ids) || !f.req(1, &descs) || !f.done()) return false;
  present(out->pres);
  // The record is marked present before its contents are decoded, so a false return can leave it
  // partly filled; it counts only when the result is true.
  return readTermIdList(r, ids, &out->termIdLst) &&
         readList(r, descs, &out->dl.num, &out->dl.descs, IfEmpty::Absent, [](Reader& rr, const Tlv& x, MgMgcoAmmDesc* d) {
           return readAmmDescriptor(rr, x, d);
         });
}

// The descriptor list is written even when the command has none: writeEach opens its element
// before it looks at the count. readAmm needs that, because it requires [1].
bool writeAmm(Encoder& e, U8 id, const MgMgcoAmmReq& a) {
  Scope s(e.w, id);
  return writeTermIdList(e, ctxCons(0), a.termIdLst) &&
         writeEach(e, ctxCons(1), a.dl.num, a.dl.descs, [&](const MgMgcoAmmDesc& d) { return writeAmmDescriptor(e, d); });
}

// SubtractRequest { terminationID [0] list, auditDescriptor [1] optional }
// AuditRequest { terminationID [0] one, auditDescriptor [1] }
bool readSubAudit(Reader& r, const Tlv& t, bool audit, MgMgcoSubAudReq* out) {
  // One reader serves both shapes. The audit flag turns the descriptor from optional to required
  // and the termination list into a single id.
  Fields f(r, t);
  Tlv ids, desc;
  if (!f.req(0, &ids)) return false;
  const bool hasDesc = audit ? f.req(1, &desc) : f.opt(1, &desc);
  // A false hasDesc can mean an optional descriptor that is not there or a read that failed. The
  // reader's own state tells the two apart, so it must be asked before the field is taken as
  // absent.
  if (!r.ok() || !f.done()) return false;
  present(out->pres);
  if (!(audit ? readOneTermId(r, ids, &out->termIdLst) : readTermIdList(r, ids, &out->termIdLst))) return false;
  // A subtract without a descriptor succeeds here and leaves out->audit as the caller passed it,
  // not marked present.
  return !hasDesc || readAuditDescriptor(r, desc, &out->audit);
}

bool writeSubAudit(Encoder& e, U8 id, bool audit, const MgMgcoSubAudReq& a) {
  // readSubAudit requires the descriptor in an audit, so a record without one is refused before
  // the element is opened. For a subtract the same absence just leaves [1] out.
  if (audit && !a.audit.pres.pres) return e.refuse("audit request without an audit descriptor");
  Scope s(e.w, id);
  // The audit flag must match the one the reader uses for the same command, since one id and a
  // list of ids go through different writers.
  if (!(audit ? writeOneTermId(e, ctxCons(0), a.termIdLst) : writeTermIdList(e, ctxCons(0), a.termIdLst)))
    return false;
  return !a.audit.pres.pres || writeAuditDescriptor(e, ctxCons(1), a.audit);
}

// NotifyRequest { terminationID [0], observedEventsDescriptor [1],
// errorDescriptor [2] }
bool readNotify(Reader& r, const Tlv& t, MgMgcoNtfyReq* out) {
  Fields f(r, t);
  Tlv ids, obs, err;
  // Ids and observed events are both required; only the error at [2] may be missing.
  if (!f.req(0, &ids) || !f.req(1, &obs)) return false;
  const bool hasErr = f.opt(2, &err);
  present(out->pres);
  // The chain stops at the first failure, and the check for leftover elements comes first, so no
  // content is decoded from a sequence with something extra at its end.
  return f.done() && readTermIdList(r, ids, &out->termIdLst) && readObservedEventsDescriptor(r, obs, &out->obs) &&
         (!hasErr || readErrorDescriptor(r, err, &out->err));
}

bool writeNotify(Encoder& e, U8 id, const MgMgcoNtfyReq& n) {
  // The reader requires [1], so a record without observed events has no form that could be read
  // back.
  if (!n.obs.pres.pres) return e.refuse("notify without observed events");
  Scope s(e.w, id);
  return writeTermIdList(e, ctxCons(0), n.termIdLst) && writeObservedEventsDescriptor(e, ctxCons(1), n.obs) &&
         (!n.err.pres.pres || writeErrorDescriptor(e, ctxCons(2), n.err));
}

// ServiceChangeRequest { terminationID [0], serviceChangeParms [1] }
bool readServiceChange(Reader& r, const Tlv& t, MgMgcoSvcChgReq* out) {
  Fields f(r, t);
  Tlv ids, parms;
  // Both elements are required. Their contents are read only after the sequence has proved
  // complete, first the ids and then the parameters.
  if (!f.req(0, &ids) || !f.req(1, &parms) || !f.done()) return false;
  present(out->pres);
  return readTermIdList(r, ids, &out->termIdLst) && readServiceChangeParm(r, parms, &out->parm);
}

bool writeServiceChange(Encoder& e, U8 id, const MgMgcoSvcChgReq& s) {
  Scope sc(e.w, id);
  return writeTermIdList(e, ctxCons(0), s.termIdLst) && writeServiceChangeParm(e, ctxCons(1), s.parm);
}

// ---- replies ----

// AmmsReply { terminationID [0], terminationAudit [1] }
bool readAmmsReply(Reader& r, const Tlv& t, MgMgcoAmmsReply* out) {
  Fields f(r, t);
  Tlv ids, audit;
  if (!f.req(0, &ids)) return false;
  const bool hasAudit = f.opt(1, &audit);
  present(out->pres);
  // Without an audit element the reply is still complete, and out->audit is left unfilled.
  return f.done() && readTermIdList(r, ids, &out->termIdLst) && (!hasAudit || readTerminationAudit(r, audit, &out->audit));
}

bool writeAmmsReply(Encoder& e, U8 id, const MgMgcoAmmsReply& a) {
  Scope s(e.w, id);
  // The count in the audit list doubles as its presence mark. An absent count leaves [1] out,
  // while a count that is present, even zero, writes the element.
  return writeTermIdList(e, ctxCons(0), a.termIdLst) &&
         (!a.audit.num.pres || writeTerminationAudit(e, ctxCons(1), a.audit));
}

// AuditReply CHOICE { contextAuditResult [0], error [1], auditResult [2]
// AuditResult { terminationID [0], terminationAuditResult [1] } }
bool readAuditReply(Reader& r, const Tlv& w, MgMgcoAuditReply* out) {
  Tlv t;
  // A tagged CHOICE always carries its tag explicitly in ASN.1, so w is only a wrapper and the
  // alternative that was chosen is the element inside it.
  if (!r.inner(w, &t)) return false;
  if (t.cls != kContext || t.tag > 2) return r.notCarried(t, "audit reply the records do not carry");
  // The context audit result is the termination id list itself, with no sequence around it, so t
  // is handed on directly.
  if (t.tag == 0) {
    present(out->type, static_cast<U8>(MGT_CXTAUDIT));
    return readTermIdList(r, t, &out->u.cxt);
  }
  if (t.tag == 1) {
    present(out->type, static_cast<U8>(MGT_ERRDESC));
    return readErrorDescriptor(r, t, &out->u.err);
  }
  // Tags above 2 were refused and 0 and 1 have returned, so this is the audit result at [2].
  present(out->type, static_cast<U8>(MGT_TERMAUDIT));
  MgMgcoAuditOther& o = out->u.other;
  // The fields are those of t, the chosen alternative, and not of the wrapper w.
  Fields f(r, t);
  Tlv id, audit;
  if (!f.req(0, &id) || !f.req(1, &audit) || !f.done()) return false;
  present(o.pres);
  return readOneTermId(r, id, &o.termIdLst) && readTerminationAudit(r, audit, &o.audit);
}

bool writeAuditReply(Encoder& e, U8 id, const MgMgcoAuditReply& a) {
  if (!a.type.pres) return e.refuse("audit reply missing");
  // This opens the explicit wrapper that readAuditReply takes off with inner(); each case then
  // writes one alternative inside it.
  Scope s(e.w, id);
  switch (a.type.val) {
    case MGT_CXTAUDIT:
      return writeTermIdList(e, ctxCons(0), a.u.cxt);
    case MGT_ERRDESC:
      return writeErrorDescriptor(e, ctxCons(1), a.u.err);
    case MGT_TERMAUDIT: {
      // The audit result is a sequence of its own, so it needs a second level inside the wrapper.
      // Its [0] and [1] are numbered apart from the alternatives of the CHOICE.
      Scope res(e.w, ctxCons(2));
      return writeOneTermId(e, ctxCons(0), a.u.other.termIdLst) &&
             writeTerminationAudit(e, ctxCons(1), a.u.other.audit);
    }
  }
  // The wrapper is already open when an unknown type gets here, so the output is incomplete and
  // the false result has to reach the caller.
  return e.refuse("unknown audit reply type");
}

// NotifyReply { terminationID [0], errorDescriptor [1] }
bool readNotifyReply(Reader& r, const Tlv& t, MgMgcoNtfyReply* out) {
  Fields f(r, t);
  Tlv ids, err;
  if (!f.req(0, &ids)) return false;
  const bool hasErr = f.opt(1, &err);
  present(out->pres);
  // An error descriptor is optional; a reply with the ids alone is a full answer.
  return f.done() && readTermIdList(r, ids, &out->termIdLst) && (!hasErr || readErrorDescriptor(r, err, &out->err));
}

bool writeNotifyReply(Encoder& e, U8 id, const MgMgcoNtfyReply& n) {
  Scope s(e.w, id);
  return writeTermIdList(e, ctxCons(0), n.termIdLst) && (!n.err.pres.pres || writeErrorDescriptor(e, ctxCons(1), n.err));
}

// ServiceChangeReply { terminationID [0], serviceChangeResult [1] }
bool readServiceChangeReply(Reader& r, const Tlv& t, MgMgcoSvcChgReply* out) {
  Fields f(r, t);
  Tlv ids, res;
  if (!f.req(0, &ids) || !f.req(1, &res) || !f.done()) return false;
  present(out->pres);
  // The result is required in the reply, unlike the error in a notify reply, so there is no
  // presence test.
  return readTermIdList(r, ids, &out->termIdLst) && readServiceChangeResult(r, res, &out->res);
}

bool writeServiceChangeReply(Encoder& e, U8 id, const MgMgcoSvcChgReply& s) {
  Scope sc(e.w, id);
  return writeTermIdList(e, ctxCons(0), s.termIdLst) && writeServiceChangeResult(e, ctxCons(1), s.res);
}

}  // namespace

// CommandRequest { command [0] CHOICE, optional [1], wildcardReturn [2] };
// the Command alternatives are numbered as MGT_ADD .. MGT_SVCCHG.
bool readCommandRequest(Reader& r, const Tlv& t, MgMgcoCommandReq* out) {
  // The caller has not matched this tag: a command request is a list element with the universal
  // SEQUENCE tag, so it is checked here.
  if (!expect(r, t, kTagSequence, true)) return false;
  Fields f(r, t);
  Tlv w, cmd, flag;
  // w is the explicit [0] around the CHOICE and cmd the alternative inside it. cmd is kept until
  // the flags have been read, and only then decoded.
  if (!f.req(0, &w) || !r.inner(w, &cmd)) return false;
  // From here to the end of the function failures fall in the command part, which takes in the
  // flags and the command body but not the two steps above.
  InPart part(r, kSyntaxErrorInCommand);
  // The flag is a NULL, so its being there is the whole message; opt is marked only after the
  // element has proved to be a proper NULL.
  if (f.opt(1, &flag)) {
    if (!readNull(r, flag)) return false;
    present(out->opt);
  }
  if (f.opt(2, &flag)) {
    if (!readNull(r, flag)) return false;
    present(out->wild);
  }
  if (!f.done()) return false;
  present(out->pres);
  // This bound must come before the cast below: a larger tag could be cut down to eight bits and
  // pass for another command.
  if (cmd.cls != kContext || cmd.tag > MGT_SVCCHG) return r.notCarried(cmd, "command the records do not carry");
  present(out->cmd.type, static_cast<U8>(cmd.tag));
  MgMgcoCmd& c = out->cmd;
  switch (cmd.tag) {
    case MGT_ADD: return readAmm(r, cmd, &c.u.add);
    case MGT_MOVE: return readAmm(r, cmd, &c.u.move);
    case MGT_MODIFY: return readAmm(r, cmd, &c.u.mod);
    // Subtract shares its reader with the audits, and false makes its descriptor optional and its
    // ids a list.
    case MGT_SUB: return readSubAudit(r, cmd, false, &c.u.sub);
    case MGT_AUDITCAP: return readSubAudit(r, cmd, true, &c.u.acap);
    case MGT_AUDITVAL: return readSubAudit(r, cmd, true, &c.u.aval);
    case MGT_NTFY: return readNotify(r, cmd, &c.u.ntfy);
    // The range check leaves only service change for the default.
    default: return readServiceChange(r, cmd, &c.u.svc);
  }
}

bool writeCommandRequest(Encoder& e, const MgMgcoCommandReq& c) {
  // The type value is used directly as the tag number, so it gets the same upper bound as in
  // readCommandRequest.
  if (!c.cmd.type.pres || c.cmd.type.val > MGT_SVCCHG) return e.refuse("command missing");
  Scope s(e.w, kSequenceId);
  {
    // The block closes the [0] wrapper before the flags are written. Without it the two NULLs
    // would land inside the command's wrapper instead of beside it.
    Scope w(e.w, ctxCons(0));
    const U8 id = ctxCons(c.cmd.type.val);
    const MgMgcoCmd& cmd = c.cmd;
    // The result is kept rather than returned, because the optional and wildcard flags still have
    // to follow a command that was written.
    bool ok;
    switch (cmd.type.val) {
      case MGT_ADD: ok = writeAmm(e, id, cmd.u.add); break;
      case MGT_MOVE: ok = writeAmm(e, id, cmd.u.move); break;
      case MGT_MODIFY: ok = writeAmm(e, id, cmd.u.mod); break;
      case MGT_SUB: ok = writeSubAudit(e, id, false, cmd.u.sub); break;
      case MGT_AUDITCAP: ok = writeSubAudit(e, id, true, cmd.u.acap); break;
      case MGT_AUDITVAL: ok = writeSubAudit(e, id, true, cmd.u.aval); break;
      case MGT_NTFY: ok = writeNotify(e, id, cmd.u.ntfy); break;
      default: ok = writeServiceChange(e, id, cmd.u.svc); break;
    }
    if (!ok) return false;
  }
  // The flags use the primitive identifier, since a NULL holds no elements, and go out in
  // ascending tag order, as readCommandRequest takes them.
  if (c.opt.pres) e.w.null(ctx(1));
  if (c.wild.pres) e.w.null(ctx(2));
  return true;
}

// CommandReply CHOICE, numbered as the commands.
bool readCommandReply(Reader& r, const Tlv& t, MgMgcoCmdReply* out) {
  // A reply has no sequence around it; the element is the alternative itself, and its tag names
  // the command.
  if (t.cls != kContext || t.tag > MGT_SVCCHG) return r.notCarried(t, "command reply the records do not carry");
  present(out->pres);
  present(out->type, static_cast<U8>(t.tag));
  switch (t.tag) {
    case MGT_ADD: return readAmmsReply(r, t, &out->u.add);
    case MGT_MOVE: return readAmmsReply(r, t, &out->u.move);
    case MGT_MODIFY: return readAmmsReply(r, t, &out->u.mod);
    // Subtract answers in the same shape as add, move and modify, although its request shares a
    // layout with the audits.
    case MGT_SUB: return readAmmsReply(r, t, &out->u.sub);
    case MGT_AUDITCAP: return readAuditReply(r, t, &out->u.acap);
    case MGT_AUDITVAL: return readAuditReply(r, t, &out->u.aval);
    case MGT_NTFY: return readNotifyReply(r, t, &out->u.ntfy);
    default: return readServiceChangeReply(r, t, &out->u.svc);
  }
}

bool writeCommandReply(Encoder& e, const MgMgcoCmdReply& c) {
  // As in the request, the type becomes the tag number, so it is bounded before use.
  if (!c.type.pres || c.type.val > MGT_SVCCHG) return e.refuse("command reply missing");
  // The binary form has no wildcard flag on a reply.
  if (c.wild.pres) return e.refuse("wildcarded command reply");
  const U8 id = ctxCons(c.type.val);
  switch (c.type.val) {
    case MGT_ADD: return writeAmmsReply(e, id, c.u.add);
    case MGT_MOVE: return writeAmmsReply(e, id, c.u.move);
    case MGT_MODIFY: return writeAmmsReply(e, id, c.u.mod);
    case MGT_SUB: return writeAmmsReply(e, id, c.u.sub);
    case MGT_AUDITCAP: return writeAuditReply(e, id, c.u.acap);
    case MGT_AUDITVAL: return writeAuditReply(e, id, c.u.aval);
    case MGT_NTFY: return writeNotifyReply(e, id, c.u.ntfy);
    default: return writeServiceChangeReply(e, id, c.u.svc);
  }
}

}  // namespace mgkit::codec::ber
