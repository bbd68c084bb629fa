// Encoding the event and signal descriptors of H.248 text: Events with their
// embedded signals and events, EventBuffer, ObservedEvents and Signals.
#include "h248/codec/text_encoder.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

// eventsDescriptor = EventsToken [EQUAL RequestID LBRKT requestedEvent *(COMMA requestedEvent) RBRKT]
void Encoder::eventsDescriptor(const MgMgcoReqEvtDesc& e) {
  put(Tok::Events);
  if (!e.reqId.type.pres) {
    if (has(e.el.num)) invalid("events without a request id");
    return;
  }
  put('=');
  requestId(e.reqId);
  put('{');
  list(e.el.num, e.el.revts, "request id without events", [&](const MgMgcoReqEvt& r) { requestedEvent(r); });
  put('}');
}

// The parameters an event and an embedded event share, with the same codes
// (MGT_EVTPARSEC_* are MGT_EVTPAR_*) and members (eventOther, eventStream,
// eventDM, KeepActive); false for any other.
template <class P>
bool Encoder::eventParameter(const P& p) {
  if (!p.type.pres) invalid("event parameter without a type");
  switch (p.type.val) {
    case MGT_EVTPAR_OTHER:
      name(p.u.other.name);
      parmValue(p.u.other.val);
      return true;
    case MGT_EVTPAR_STREAMID:
      put(Tok::Stream, '=');
      num(p.u.streamId.val);
      return true;
    case MGT_EVTPAR_DIGMAP:
      eventDigitMap(p.u.dm);
      return true;
    case MGT_EVTPAR_KEEPACTIVE:
      put(Tok::KeepActive);
      return true;
    default:
      return false;
  }
}

// requestedEvent = pkgdName [LBRKT eventParameter *(COMMA eventParameter) RBRKT]
void Encoder::requestedEvent(const MgMgcoReqEvt& e) {
  pkgdName(e.pkg, e.name);
  if (!has(e.pl.num)) return;
  put('{');
  list(e.pl.num, e.pl.parms, "null event parameter", [&](const MgMgcoEvtPar& p) {
    if (eventParameter(p)) return;
    switch (p.type.val) {
      case MGT_EVTPAR_EMBWITHSIG:
        // embedWithSig = EmbedToken LBRKT signalsDescriptor [COMMA embedFirst] RBRKT
        put(Tok::Embed, '{');
        signalsDescriptor(p.u.embWithSig.sig);
        if (p.u.embWithSig.emb.pres.pres) {
          put(',');
          embedFirst(p.u.embWithSig.emb);
        }
        return put('}');
      case MGT_EVTPAR_EMBNOSIG:
        put(Tok::Embed, '{');
        embedFirst(p.u.embNoSig);
        return put('}');
      default:
        noTextForm("no text form for this event parameter");
    }
  });
  put('}');
}

// embedFirst = EventsToken [EQUAL RequestID LBRKT secondRequestedEvent *(COMMA secondRequestedEvent) RBRKT]
void Encoder::embedFirst(const MgMgcoEmbedFirst& f) {
  put(Tok::Events);
  if (!f.reqId.type.pres) {
    if (has(f.sl.num)) invalid("events without a request id");
    return;
  }
  put('=');
  requestId(f.reqId);
  put('{');
  list(f.sl.num, f.sl.evts, "request id without events", [&](const MgMgcoEvtSec& e) {
    pkgdName(e.pkg, e.name);
    if (!has(e.pl.num)) return;
    put('{');
    list(e.pl.num, e.pl.parms, "null event parameter", [&](const MgMgcoEvtParSec& p) {
      if (eventParameter(p)) return;
      if (p.type.val != MGT_EVTPARSEC_EMBSIG) noTextForm("no text form for this event parameter");
      put(Tok::Embed, '{');
      signalsDescriptor(p.u.embSig);
      put('}');
    });
    put('}');
  });
  put('}');
}

// eventDM = DigitMapToken EQUAL ((digitMapName) / (LBRKT digitMapValue RBRKT))
void Encoder::eventDigitMap(const MgMgcoEvtDM& dm) {
  put(Tok::DigitMap, '=');
  if (dm.type.pres && dm.type.val == MGT_EVTDM_NAME) return name(dm.u.name);
  if (!dm.type.pres || dm.type.val != MGT_EVTDM_VAL) invalid("bad event digit map");
  put('{');
  digitMapValue(dm.u.val);
  put('}');
}

// The parameters of an event in EventBuffer and ObservedEvents: stream and other.
void Encoder::eventSpecParms(const MgMgcoEvtParLst& pl) {
  if (!has(pl.num)) return;
  put('{');
  list(pl.num, pl.parms, "null event parameter", [&](const MgMgcoEvtPar& p) {
    if (p.type.pres && p.type.val == MGT_EVTPAR_STREAMID) {
      put(Tok::Stream, '=');
      return num(p.u.streamId.val);
    }
    if (!p.type.pres || p.type.val != MGT_EVTPAR_OTHER) noTextForm("only Stream and named parameters here");
    name(p.u.other.name);
    parmValue(p.u.other.val);
  });
  put('}');
}

// eventBufferDescriptor = EventBufferToken [LBRKT eventSpec *(COMMA eventSpec) RBRKT]
void Encoder::eventBuffer(const MgMgcoEvBufDesc& b) {
  put(Tok::EventBuffer);
  if (!has(b.num)) return;
  put('{');
  list(b.num, b.evts, "null event", [&](const MgMgcoReqEvt& e) {
    pkgdName(e.pkg, e.name);
    eventSpecParms(e.pl);
  });
  put('}');
}

// observedEventsDescriptor = ObservedEventsToken EQUAL RequestID LBRKT observedEvent
//                            *(COMMA observedEvent) RBRKT
void Encoder::observedEvents(const MgMgcoObsEvtDesc& o) {
  if (!o.pres.pres) invalid("missing ObservedEvents");
  put(Tok::ObservedEvents, '=');
  requestId(o.reqId);
  put('{');
  list(o.el.num, o.el.evts, "ObservedEvents without events", [&](const MgMgcoObsEvt& e) {
    if (e.time.pres.pres) {
      timeStamp(e.time);
      put(':');
    }
    pkgdName(e.pkg, e.name);
    eventSpecParms(e.pl);
  });
  put('}');
}

// signalsDescriptor = SignalsToken [LBRKT [signalParm *(COMMA signalParm)] RBRKT]: the
// empty one bare, the form megaco reads (it refuses Signals{}).
void Encoder::signalsDescriptor(const MgMgcoSignalsDesc& s) {
  put(Tok::Signals);
  if (!has(s.num)) return;
  put('{');
  list(s.num, s.parms, "null signal", [&](const MgMgcoSignalsParm& p) {
    if (p.type.pres && p.type.val == MGT_SIGSPAR_REQ) return signalRequest(p.u.req);
    if (!p.type.pres || p.type.val != MGT_SIGSPAR_LST) invalid("signal without a type");
    // signalList = SignalListToken EQUAL signalListId LBRKT signalListParm *(COMMA signalListParm) RBRKT
    if (!p.u.lst.id.pres) invalid("signal list without an id");
    put(Tok::SignalList, '=');
    num(p.u.lst.id.val);
    put('{');
    list(p.u.lst.pl.num, p.u.lst.pl.reqs, "empty signal list",
         [&](const MgMgcoSignalsReq& r) { signalRequest(r); });
    put('}');
  });
  put('}');
}

// signalRequest = signalName [LBRKT sigParameter *(COMMA sigParameter) RBRKT]
void Encoder::signalRequest(const MgMgcoSignalsReq& r) {
  pkgdName(r.pkg, r.name);
  if (!has(r.pl.num)) return;
  put('{');
  list(r.pl.num, r.pl.parms, "null signal parameter", [&](const MgMgcoSigPar& p) { sigParameter(p); });
  put('}');
}

// sigParameter = sigStream / sigSignalType / sigDuration / sigOther / notifyCompletion / KeepActiveToken
void Encoder::sigParameter(const MgMgcoSigPar& p) {
  static constexpr Tok kTypes[] = {Tok::Brief, Tok::OnOff, Tok::TimeOut};
  static constexpr Tok kReasons[] = {Tok::TimeOut, Tok::IntByEvent, Tok::IntBySigDescr, Tok::OtherReason};
  if (!p.type.pres) invalid("signal parameter without a type");
  switch (p.type.val) {
    case MGT_SIGPAR_OTHER:
      name(p.u.other.name);
      return parmValue(p.u.other.val);
    case MGT_SIGPAR_STREAMID:
      put(Tok::Stream, '=');
      return num(p.u.streamId.val);
    case MGT_SIGPAR_TYPE:
      if (!p.u.type.pres || p.u.type.val > MGT_SIGTYPE_TIMEOUT) invalid("bad signal type");
      put(Tok::SignalType, '=');
      return put(kTypes[p.u.type.val]);
    case MGT_SIGPAR_DURATION:
      put(Tok::Duration, '=');
      return num(p.u.dura.val);
    case MGT_SIGPAR_NTFYCMPL:
      put(Tok::NotifyCompletion, '=');
      put('{');
      list(p.u.nc.num, p.u.nc.reasons, "NotifyCompletion without reasons", [&](const TknU8& r) {
        if (!r.pres || r.val > MGT_NTFYCMPL_OTHER) invalid("bad notification reason");
        put(kReasons[r.val]);
      });
      return put('}');
    case MGT_SIGPAR_KEEPACTIVE:
      return put(Tok::KeepActive);
    default:
      noTextForm("no text form for this signal parameter");
  }
}

}  // namespace mgkit::codec::text
