// Encoding what H.248 text asks and answers in audits (the Audit descriptor
// with the version 2 individual audit, terminationAudit) and the
// ServiceChange parameters.
#include "h248/codec/text_encoder.h"
#include "h248/codec/version_rules.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

// Writes audit requests, audit results and ServiceChange commands as H.248 text, straight from the
// message records. auditToken() turns a descriptor type into its bare token and gives Tok::None
// for a type it does not know, which auditDescriptor() and auditItem() then refuse. Both hand
// individual audits to indAudParm(), which goes down through the stream, local control and signal
// helpers. A malformed record ends in invalid(), a well-formed one that the text grammar cannot
// express in noTextForm(). terminationAudit() passes each result to the writer of its descriptor,
// and serviceChangeCommon() writes the parameters that the ServiceChange request and reply share.
Tok Encoder::auditToken(U8 type) const {
  switch (type) {
    case MGT_MUXDESC:
      return Tok::Mux;
    case MGT_MODEMDESC:
      return Tok::Modem;
    case MGT_MEDIADESC:
      return Tok::Media;
    case MGT_SIGNALSDESC:
      return Tok::Signals;
    case MGT_EVBUFDESC:
      return Tok::EventBuffer;
    case MGT_DIGMAPDESC:
      return Tok::DigitMap;
    case MGT_STATSDESC:
      return Tok::Stats;
    case MGT_REQEVTDESC:
      return Tok::Events;
    case MGT_OBSEVTDESC:
      return Tok::ObservedEvents;
    case MGT_PKGSDESC:
      return Tok::Packages;
    default:
      return Tok::None;
  }
}

// auditDescriptor = AuditToken LBRKT [auditItem *(COMMA auditItem)] RBRKT: the
// tokens first, then the individual audits, as a decoder gives them.
void Encoder::auditDescriptor(const MgMgcoAuditDesc& a) {
  if (!a.pres.pres) invalid("missing Audit descriptor");
  put(Tok::Audit, '{');
  bool first = true;
  // Puts the comma before every item but the first. Both loops below share the flag, so the first
  // individual audit gets its comma only if a token went before it.
  auto item = [&] {
    if (!first) put(',');
    first = false;
  };
  // A missing count or a null array gives zero items, which is legal here: the result is the Audit
  // token with empty braces.
  U16 n = a.num.pres && a.al ? a.num.val : 0;
  for (U16 i = 0; i < n; ++i) {
    const MgMgcoAuditItem* it = a.al[i];
    // This pass looks at every entry, the individual audits included, so the second pass can
    // dereference a.al[i] and read its type without checking again.
    if (!it || !it->type.pres) invalid("audit item without a type");
    // Left for the second pass. Items in the order Media, individual audit, Stats come out as
    // Media, Stats, individual audit.
    if (it->type.val == MGT_AUDITITEM_TERMAUDIT) continue;
    Tok t = auditToken(it->type.val);
    if (t == Tok::None) invalid("unknown audit item");
    item();
    put(t);
  }
  for (U16 i = 0; i < n; ++i) {
    const MgMgcoAuditItem& it = *a.al[i];
    if (it.type.val != MGT_AUDITITEM_TERMAUDIT) continue;
    // Asked only when an individual audit is really there, so a plain list of tokens can still be
    // encoded for version 1.
    needVersion2(v2only::kIndividualAudit);
    item();
    list(it.termAudit.num, it.termAudit.parms, "empty individual audit",
         [&](const MgMgcoIndAudAuditRetParm& p) { indAudParm(p); });
  }
  put('}');
}

// indAudauditReturnParameter: each of the individual audits
void Encoder::indAudParm(const MgMgcoIndAudAuditRetParm& p) {
  // Each case writes one descriptor cut down to the names being asked for. The records can hold
  // several items or values where the grammar takes a single name, so the cases check for those
  // before they write the name.
  if (!p.type.pres) invalid("individual audit without a type");
  switch (p.type.val) {
    case MGT_MEDIADESC:
      put(Tok::Media, '{');
      list(p.u.media.num, p.u.media.parms, "empty individual media audit",
           [&](const MgMgcoIndAudMediaParm& m) {
             if (!m.type.pres) invalid("media parameter without a type");
             switch (m.type.val) {
               case MGT_MEDIAPAR_LOCCTL:
                 return indAudLocalControl(m.u.locCtl);
               case MGT_MEDIAPAR_LOCAL:
               case MGT_MEDIAPAR_REMOTE:
                 // Only the bare Local or Remote token can be written. A record that also names
                 // SDP or property groups asks for more than the text can carry.
                 if (m.u.local.sdp.pres || m.u.local.addParms.pres.pres)
                   noTextForm("Local or Remote audited by content");
                 return put(m.type.val == MGT_MEDIAPAR_LOCAL ? Tok::Local : Tok::Remote);
               case MGT_MEDIAPAR_STRPAR:
                 if (!m.u.stream.streamId.pres) invalid("stream without an id");
                 put(Tok::Stream, '=');
                 num(m.u.stream.streamId.val);
                 // The braces belong to the stream; indAudStreamParm() writes the one parameter
                 // that goes between them.
                 put('{');
                 indAudStreamParm(m.u.stream.streamParm);
                 return put('}');
               case MGT_MEDIAPAR_TERMST: {
                 // indAudterminationStateDescriptor = TerminationStateToken LBRKT indAudterminationStateParm RBRKT
                 const MgMgcoIndAudTermStateDesc& ts = m.u.termState;
                 // Entry 0 is dereferenced below without list(), so the count, the array and the
                 // entry itself have to be checked here.
                 if (!has(ts.num) || !ts.parms || !ts.parms[0]) invalid("empty TerminationState audit");
                 // The grammar takes a single item here, unlike the TerminationState descriptor
                 // itself, which terminationState() writes as a list.
                 if (ts.num.val > 1) noTextForm("more than one TerminationState item audited");
                 const MgMgcoIndAudTermStateParm& t = *ts.parms[0];
                 put(Tok::TerminationState, '{');
                 if (t.type.pres && t.type.val == MGT_TERMSTPARM_EVTBUFCTL) {
                   put(Tok::Buffer);
                 } else if (t.type.pres && t.type.val == MGT_TERMSTPARM_SVCSTATE) {
                   // An audit asks for the service state by its name alone; a value in the record
                   // would turn the question into a comparison, which this grammar lacks.
                   if (t.u.svcState.val.pres) noTextForm("a service state audited by value");
                   put(Tok::ServiceStates);
                 } else if (t.type.pres && t.type.val == MGT_TERMSTPARM_PROPPARM) {
                   sigName(t.u.propParm.name);
                 } else {
                   invalid("bad TerminationState audit");
                 }
                 return put('}');
               }
               case MGT_INDAUDMEDIAPAR_STATS:
                 put(Tok::Stats, '{');
                 sigName(m.u.stats);
                 return put('}');
               default:
                 invalid("unknown media parameter");
             }
           });
      return put('}');
    case MGT_REQEVTDESC:
      // indAudeventsDescriptor = EventsToken [EQUAL RequestID] LBRKT indAudrequestedEvent RBRKT
      if (p.u.evts.streamId.pres) noTextForm("an event audited on a stream");
      put(Tok::Events);
      // The request id is optional: without it the opening brace follows the Events token
      // directly.
      if (p.u.evts.reqId.type.pres) {
        put('=');
        requestId(p.u.evts.reqId);
      }
      put('{');
      sigName(p.u.evts.pkgdName);
      return put('}');
    case MGT_EVBUFDESC: {
      // indAudeventBufferDescriptor = EventBufferToken LBRKT pkgdName [LBRKT indAudeventSpecParameter RBRKT] RBRKT
      const MgMgcoIndAudEvtBufferDesc& b = p.u.evBuf;
      put(Tok::EventBuffer, '{');
      pkgdName(b.pkg, b.name);
      // The inner braces appear only when a parameter is audited; otherwise the event name stands
      // alone between the outer ones.
      if (has(b.lst.num)) {
        // The grammar has room for one parameter. The null checks also protect the dereference of
        // entry 0 on the next line.
        if (b.lst.num.val > 1 || !b.lst.parms || !b.lst.parms[0])
          noTextForm("more than one event parameter audited");
        const MgMgcoIndAudEventSpecParm& e = *b.lst.parms[0];
        put('{');
        if (e.type.pres && e.type.val == MGT_EVTSPECPARM_STREAMID) {
          put(Tok::Stream, '=');
          num(e.u.streamId.val);
        } else if (e.type.pres && e.type.val == MGT_EVTSPECPARM_NAME) {
          name(e.u.name);
        } else {
          invalid("bad event parameter audit");
        }
        put('}');
      }
      return put('}');
    }
    case MGT_SIGNALSDESC: {
      // indAudsignalsDescriptor = SignalsToken LBRKT [indAudsignalParm] RBRKT
      const MgMgcoIndAudSignalsDesc& s = p.u.sig;
      put(Tok::Signals, '{');
      // A record without a type falls through all the branches and gives Signals with empty
      // braces, which the grammar allows. A type that is present but unknown is refused.
      if (s.type.pres && s.type.val == MGT_INDAUDSIG_REQ) {
        indAudSignalRequest(s.u.req);
      } else if (s.type.pres && s.type.val == MGT_INDAUDSIG_LST) {
        if (!s.u.lst.id.pres) invalid("signal list without an id");
        put(Tok::SignalList, '=');
        num(s.u.lst.id.val);
        // The signal inside the list is optional, and the package type of its name tells whether
        // it is there. Without one, the text ends after the list id.
        if (s.u.lst.req.name.pkg.pkgType.pres) {
          put('{');
          indAudSignalRequest(s.u.lst.req);
          put('}');
        }
      } else if (s.type.pres) {
        invalid("bad signals audit");
      }
      return put('}');
    }
    case MGT_DIGMAPDESC:
      put(Tok::DigitMap, '=');
      return name(p.u.dm);
    case MGT_STATSDESC:
      put(Tok::Stats, '{');
      sigName(p.u.stats);
      return put('}');
    case MGT_PKGSDESC:
      put(Tok::Packages, '{');
      packagesItem(p.u.pkgs);
      return put('}');
    default:
      // Modem, Mux and ObservedEvents end up here although auditToken() knows them: they can be
      // audited whole, by their token, but not in part.
      noTextForm("no individual audit of this descriptor");
  }
}

// indAudstreamParm = (RemoteToken / LocalToken / indAudlocalControlDescriptor / indAudstatisticsDescriptor)
void Encoder::indAudStreamParm(const MgMgcoIndAudStreamParm& sp) {
  // Counts the kinds of parameter present, since the grammar takes exactly one. A record with both
  // local control and Local gives 2 and is refused; the branches below would otherwise write the
  // first and lose the second.
  int items =
      has(sp.localControl.num) + sp.local.pres.pres + sp.remote.pres.pres + sp.statistics.pkg.pkgType.pres;
  if (items == 0) invalid("empty stream audit");
  if (items > 1) noTextForm("more than one stream parameter audited");
  if (has(sp.localControl.num)) return indAudLocalControl(sp.localControl);
  if (sp.local.pres.pres || sp.remote.pres.pres) {
    // Exactly one of the two is present here, as the count above has shown, so picking Local first
    // hides nothing.
    const MgMgcoIndAudLocalDesc& d = sp.local.pres.pres ? sp.local : sp.remote;
    if (d.sdp.pres || d.addParms.pres.pres) noTextForm("Local or Remote audited by content");
    return put(sp.local.pres.pres ? Tok::Local : Tok::Remote);
  }
  // With a count of one and the other three kinds handled above, only the statistic is left.
  put(Tok::Stats, '{');
  sigName(sp.statistics);
  put('}');
}

// indAudlocalControlDescriptor = LocalControlToken LBRKT indAudlocalParm *(COMMA indAudlocalParm) RBRKT
void Encoder::indAudLocalControl(const MgMgcoIndAudLclCtlDesc& l) {
  put(Tok::LocalControl, '{');
  // Unlike the stream parameters, several local control items may be audited at once. Each is
  // written by name only, so a mode or property that carries a value is refused.
  list(l.num, l.parms, "empty LocalControl audit", [&](const MgMgcoIndAudLocalParm& p) {
    if (!p.type.pres) invalid("local control audit without a type");
    switch (p.type.val) {
      case MGT_LCLPARM_MODE:
        if (p.u.mode.val.pres) noTextForm("a stream mode audited by value");
        return put(Tok::Mode);
      case MGT_LCLPARM_RESVAL:
        return put(Tok::ReservedValue);
      case MGT_LCLPARM_RESGRP:
        return put(Tok::ReservedGroup);
      case MGT_LCLPARM_PROPPARM:
        // A package in the parm member means that the property is audited together with a value;
        // only its name has a text form.
        if (p.u.propParm.parm.pkg.pkgType.pres) noTextForm("a property audited by value");
        return sigName(p.u.propParm.name);
      default:
        invalid("unknown local control audit");
    }
  });
  put('}');
}

void Encoder::indAudSignalRequest(const MgMgcoIndAudSigReq& r) {
  sigName(r.name);
  // A signal without parameters is written as its bare name, since empty braces are not in the
  // grammar.
  if (!has(r.pl.num)) return;
  put('{');
  list(r.pl.num, r.pl.parms, "null signal parameter", [&](const MgMgcoIndAudSigPar& p) {
    // Stream is the only signal parameter that can be audited in this text form, so any other
    // type, or none, is refused before a token is written for it.
    if (!p.type.pres || p.type.val != MGT_INDAUDSIGPAR_STREAMID)
      noTextForm("only Stream in an audited signal");
    put(Tok::Stream, '=');
    num(p.u.streamId.val);
  });
  put('}');
}

// A ServiceChange's auditItem (version 2): a token or one individual audit.
void Encoder::auditItem(const MgMgcoAuditItem& item) {
  // Needed for both forms, even a bare token, because the audit item as such is new to
  // ServiceChange in version 2. In auditDescriptor() only the individual audits need it.
  needVersion2(v2only::kServiceChangeAudit);
  // The type is read without a presence check; serviceChangeRequest() calls this only when the
  // type is present.
  if (item.type.val != MGT_AUDITITEM_TERMAUDIT) {
    Tok t = auditToken(item.type.val);
    if (t == Tok::None) invalid("unknown audit item");
    return put(t);
  }
  const MgMgcoIndAudTermAudit& ta = item.termAudit;
  if (!has(ta.num) || !ta.parms || !ta.parms[0]) invalid("empty individual audit");
  // Where an Audit descriptor takes a list of individual audits, ServiceChange has room for one,
  // so indAudParm() is called directly and not through list().
  if (ta.num.val > 1) noTextForm("more than one individual audit in a ServiceChange");
  indAudParm(*ta.parms[0]);
}

// terminationAudit = auditReturnParameter *(COMMA auditReturnParameter)
void Encoder::terminationAudit(const MgMgcoTermAuditRes& a) {
  list(a.num, a.parms, "empty terminationAudit", [&](const MgMgcoAudRetParm& p) {
    if (!p.type.pres) invalid("audit return parameter without a type");
    switch (p.type.val) {
      case MGT_ERRDESC:
        return errorDescriptor(p.u.err);
      case MGT_OBSEVTDESC:
        return observedEvents(p.u.obs);
      case MGT_STATSDESC:
        return statistics(p.u.stats);
      case MGT_PKGSDESC:
        return packages(p.u.pkgs);
      case MGT_AUDITDESC:
        // There is no return here or after the other refusals: the code relies on noTextForm() and
        // invalid() not coming back, or this case would run on into the default.
        noTextForm("an audit item as an audit return parameter");
      default:
        // The remaining types have the same text form as in a command, so they share the
        // descriptor() template, which is instantiated for this record type next to its
        // definition. It refuses types it does not know.
        descriptor(p);
    }
  });
}

// ---- ServiceChange ----

void Encoder::serviceChangeCommon(const MgMgcoMid& addr, const MgMgcoMid& mgcId, const MgMgcoSvcChgProf& prof,
                                  const TknU8& ver, const MgMgcoTimeStamp& time, bool& first) {
  // The caller owns the flag. The request passes false, as Method and Reason are already written
  // and even the first item here needs a comma; the reply passes true and reads the flag
  // afterwards to see whether anything was written.
  auto item = [&] {
    if (!first) put(',');
    first = false;
  };
  // The two exclude each other: a message gives either a new address for the sender or another MGC
  // to try.
  if (addr.type.pres && mgcId.type.pres) invalid("both ServiceChangeAddress and MgcIdToTry");
  if (addr.type.pres) {
    item();
    put(Tok::ServiceChangeAddress, '=');
    mid(addr);
  }
  if (mgcId.type.pres) {
    // A bare port is accepted for ServiceChangeAddress above, but it cannot name another MGC.
    if (mgcId.type.val == MGT_MID_PORT) invalid("MgcIdToTry is no port");
    item();
    put(Tok::MgcId, '=');
    mid(mgcId);
  }
  if (prof.pres.pres) {
    // Versions have at most two digits in the text, here and in the Version parameter below, so 99
    // still passes and 100 is refused.
    if (!prof.ver.pres || prof.ver.val > 99) invalid("bad profile version");
    item();
    put(Tok::Profile, '=');
    name(prof.name);
    put('/');
    num(prof.ver.val);
  }
  if (ver.pres) {
    if (ver.val > 99) invalid("bad version");
    item();
    put(Tok::Version, '=');
    num(ver.val);
  }
  if (time.pres.pres) {
    item();
    timeStamp(time);
  }
}

// serviceChangeRequest = ServiceChangeToken EQUAL TerminationID LBRKT serviceChangeDescriptor RBRKT
void Encoder::serviceChangeRequest(const MgMgcoSvcChgReq& r) {
  // Indexed by the method value, so the order must follow the MGT_SVCCHGMETH_ constants, with an
  // entry for each value below MGT_SVCCHGMETH_EXTN.
  static constexpr Tok kMethods[] = {Tok::Failover, Tok::Forced,       Tok::Graceful,
                                     Tok::Restart,  Tok::Disconnected, Tok::HandOff};
  const MgMgcoSvcChgPar& p = r.parm;
  // Method and Reason are mandatory in a request, so they are checked before anything of the
  // command is written.
  if (!p.pres.pres || !p.meth.pres.pres || !p.meth.type.pres) invalid("ServiceChange without Method");
  if (!p.reason.pres) invalid("ServiceChange without Reason");
  if (p.svcChgInComp.pres) noTextForm("ServiceChangeIncomplete is version 3");
  put(Tok::ServiceChange);
  oneTermId(r.termIdLst);
  put('{');
  put(Tok::Services, '{');
  put(Tok::Method, '=');
  // The extension value splits the range: equal to it, the method is a name from the record; below
  // it, an index into kMethods; above it, unknown. The second test is what keeps the index within
  // the table.
  if (p.meth.type.val == MGT_SVCCHGMETH_EXTN)
    extensionName(p.meth.extn);
  else if (p.meth.type.val < MGT_SVCCHGMETH_EXTN)
    put(kMethods[p.meth.type.val]);
  else
    invalid("unknown ServiceChange method");
  put(',');
  put(Tok::Reason, '=');
  quoted(bytes(p.reason));
  if (p.delay.pres) {
    put(',');
    put(Tok::Delay, '=');
    num(p.delay.val);
  }
  // False from the start, because Method and Reason stand before the shared parameters.
  bool first = false;
  serviceChangeCommon(p.addr, p.mgcId, p.prof, p.ver, p.time, first);
  if (p.extn.pres.pres) {
    put(',');
    extensionName(p.extn.id);
    parmValue(p.extn.val);
  }
  if (p.auditItem.type.pres) {
    put(',');
    auditItem(p.auditItem);
  }
  // Closes the Services descriptor and then the ServiceChange command.
  put("}}");
}

// serviceChangeReply = ServiceChangeToken EQUAL TerminationID
//                      [LBRKT (errorDescriptor / serviceChangeReplyDescriptor) RBRKT]
void Encoder::serviceChangeReply(const MgMgcoSvcChgReply& r) {
  put(Tok::ServiceChange);
  oneTermId(r.termIdLst);
  // A reply without a result is complete after the termination id and takes no braces.
  if (!r.res.type.pres) return;
  put('{');
  if (r.res.type.val == MGT_SVCCHGRES_ERR) {
    errorDescriptor(r.res.u.err);
  } else if (r.res.type.val == MGT_SVCCHGRES_PARM) {
    const MgMgcoSvcChgResPar& p = r.res.u.parm;
    put(Tok::Services, '{');
    bool first = true;
    serviceChangeCommon(p.addr, p.mgcId, p.prof, p.ver, p.time, first);
    // Still true when serviceChangeCommon() found nothing to write. Empty Services braces are not
    // legal, and a reply without parameters has to leave out the result instead.
    if (first) invalid("empty ServiceChange reply parameters");
    put('}');
  } else {
    invalid("unknown ServiceChange result");
  }
  put('}');
}

}  // namespace mgkit::codec::text
