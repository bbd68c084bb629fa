// Decoding the event and signal descriptors of H.248 text: Events with their
// embedded signals and events, EventBuffer, ObservedEvents and Signals.
#include "h248/codec/text_decoder.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

namespace {

// Event and signal parameters that are each at most once.
enum Once { kEmbed, kKeepActive, kDigitMap, kStream, kSignalType, kDuration, kNotifyCompletion, kOnceItems };

}  // namespace

// The parameters an event and an embedded event share, with the same codes
// (MGT_EVTPARSEC_* are MGT_EVTPAR_*) and members: KeepActive, eventDM,
// eventStream, eventOther.
template <class P>
void Decoder::eventParameter(Tok t, std::string_view p, P& par, U8 seen[]) {
  switch (t) {
    case Tok::KeepActive:
      once(seen[kKeepActive], "KeepActive appears twice");
      par.type = {PRSNT_NODEF, MGT_EVTPAR_KEEPACTIVE};
      par.u.ka = 1;
      return;
    case Tok::DigitMap:
      once(seen[kDigitMap], "DigitMap appears twice");
      par.type = {PRSNT_NODEF, MGT_EVTPAR_DIGMAP};
      return eventDigitMap(par.u.dm);
    case Tok::Stream:
      once(seen[kStream], "Stream appears twice");
      par.type = {PRSNT_NODEF, MGT_EVTPAR_STREAMID};
      s_.expect('=');
      par.u.streamId = {PRSNT_NODEF, uint16(word())};
      return;
    default:
      par.type = {PRSNT_NODEF, MGT_EVTPAR_OTHER};
      name(par.u.other.name, p);
      parmValue(par.u.other.val);
  }
}

// eventsDescriptor = EventsToken [EQUAL RequestID LBRKT requestedEvent *(COMMA requestedEvent) RBRKT]
void Decoder::eventsDescriptor(MgMgcoReqEvtDesc& e) {
  e.pres.pres = PRSNT_NODEF;
  ListFill<MgMgcoReqEvt> events(*this, e.el.num, e.el.revts);
  if (!s_.accept('=')) return;
  requestId(e.reqId, word());
  open();
  do {
    std::string_view run = word();
    requestedEvent(*events.add(), run);
  } while (next());
}

// RequestID = (UINT32 / "*")
void Decoder::requestId(MgMgcoRequestId& id, std::string_view run) {
  if (run == "*") {
    id.type = {PRSNT_NODEF, MGT_REQID_ALL};
    return;
  }
  id.type = {PRSNT_NODEF, MGT_REQID_OTHER};
  id.id = {PRSNT_NODEF, uint32(run)};
}

// requestedEvent = pkgdName [LBRKT eventParameter *(COMMA eventParameter) RBRKT]
// eventParameter = (embedWithSig / embedNoSig / KeepActiveToken / eventDM / eventStream / eventOther)
void Decoder::requestedEvent(MgMgcoReqEvt& e, std::string_view run) {
  pkgdName(run, e.pkg, e.name);
  if (s_.peekAfterLwsp() != '{') return;
  open();
  ListFill<MgMgcoEvtPar> parms(*this, e.pl.num, e.pl.parms);
  U8 seen[kOnceItems] = {};
  do {
    std::string_view p = word();
    MgMgcoEvtPar& par = *parms.add();
    Tok t = kw(p);
    switch (t) {
      case Tok::Embed:
        once(seen[kEmbed], "Embed appears twice");
        embed(par);
        break;
      default:
        eventParameter(t, p, par, seen);
    }
  } while (next());
}

// embedWithSig = EmbedToken LBRKT signalsDescriptor [COMMA embedFirst] RBRKT
// embedNoSig = EmbedToken LBRKT embedFirst RBRKT
void Decoder::embed(MgMgcoEvtPar& p) {
  open();
  Tok t = kw(word());
  if (t == Tok::Signals) {
    p.type = {PRSNT_NODEF, MGT_EVTPAR_EMBWITHSIG};
    p.u.embWithSig.pres.pres = PRSNT_NODEF;
    signalsDescriptor(p.u.embWithSig.sig);
    if (!next()) return;
    if (kw(word()) != Tok::Events) s_.failSyntax("expected Events");
    embedFirst(p.u.embWithSig.emb);
  } else if (t == Tok::Events) {
    p.type = {PRSNT_NODEF, MGT_EVTPAR_EMBNOSIG};
    embedFirst(p.u.embNoSig);
  } else {
    s_.failSyntax("expected Signals or Events");
  }
  close();
}

// embedFirst = EventsToken [EQUAL RequestID LBRKT secondRequestedEvent *(COMMA secondRequestedEvent) RBRKT]
void Decoder::embedFirst(MgMgcoEmbedFirst& f) {
  f.pres.pres = PRSNT_NODEF;
  ListFill<MgMgcoEvtSec> events(*this, f.sl.num, f.sl.evts);
  if (!s_.accept('=')) return;
  requestId(f.reqId, word());
  open();
  do {
    std::string_view run = word();
    secondEvent(*events.add(), run);
  } while (next());
}

// secondRequestedEvent = pkgdName [LBRKT secondEventParameter *(COMMA secondEventParameter) RBRKT]
// secondEventParameter = (embedSig / KeepActiveToken / eventDM / eventStream / eventOther)
// embedSig = EmbedToken LBRKT signalsDescriptor RBRKT
void Decoder::secondEvent(MgMgcoEvtSec& e, std::string_view run) {
  pkgdName(run, e.pkg, e.name);
  if (s_.peekAfterLwsp() != '{') return;
  open();
  ListFill<MgMgcoEvtParSec> parms(*this, e.pl.num, e.pl.parms);
  U8 seen[kOnceItems] = {};
  do {
    std::string_view p = word();
    MgMgcoEvtParSec& par = *parms.add();
    Tok t = kw(p);
    switch (t) {
      case Tok::Embed:
        once(seen[kEmbed], "Embed appears twice");
        par.type = {PRSNT_NODEF, MGT_EVTPARSEC_EMBSIG};
        open();
        if (kw(word()) != Tok::Signals) s_.failSyntax("expected Signals");
        signalsDescriptor(par.u.embSig);
        close();
        break;
      default:
        eventParameter(t, p, par, seen);
    }
  } while (next());
}

// eventDM = DigitMapToken EQUAL ((digitMapName) / (LBRKT digitMapValue RBRKT))
void Decoder::eventDigitMap(MgMgcoEvtDM& dm) {
  s_.expect('=');
  if (s_.peek() == '{') {
    open();
    dm.type = {PRSNT_NODEF, MGT_EVTDM_VAL};
    digitMapValue(dm.u.val);
    close();
    return;
  }
  dm.type = {PRSNT_NODEF, MGT_EVTDM_NAME};
  name(dm.u.name, word());
}

// [LBRKT (eventStream / eventOther) *(COMMA (eventStream / eventOther)) RBRKT], the
// parameters of an event in EventBuffer and ObservedEvents
void Decoder::eventSpecParms(MgMgcoEvtParLst& pl) {
  if (s_.peekAfterLwsp() != '{') return;
  open();
  ListFill<MgMgcoEvtPar> parms(*this, pl.num, pl.parms);
  U8 stream = 0;
  do {
    std::string_view p = word();
    MgMgcoEvtPar& par = *parms.add();
    if (kw(p) == Tok::Stream) {
      once(stream, "Stream appears twice");
      par.type = {PRSNT_NODEF, MGT_EVTPAR_STREAMID};
      s_.expect('=');
      par.u.streamId = {PRSNT_NODEF, uint16(word())};
    } else {
      par.type = {PRSNT_NODEF, MGT_EVTPAR_OTHER};
      name(par.u.other.name, p);
      parmValue(par.u.other.val);
    }
  } while (next());
}

// eventBufferDescriptor = EventBufferToken [LBRKT eventSpec *(COMMA eventSpec) RBRKT]
// eventSpec = pkgdName [LBRKT eventSpecParameter *(COMMA eventSpecParameter) RBRKT]
void Decoder::eventBuffer(MgMgcoEvBufDesc& b) {
  ListFill<MgMgcoReqEvt> events(*this, b.num, b.evts);
  if (s_.peekAfterLwsp() != '{') return;
  open();
  do {
    std::string_view run = word();
    MgMgcoReqEvt& e = *events.add();
    pkgdName(run, e.pkg, e.name);
    eventSpecParms(e.pl);
  } while (next());
}

// observedEventsDescriptor = ObservedEventsToken EQUAL RequestID LBRKT observedEvent
//                            *(COMMA observedEvent) RBRKT
// observedEvent = [TimeStamp LWSP COLON] LWSP pkgdName [LBRKT observedEventParameter
//                 *(COMMA observedEventParameter) RBRKT]
void Decoder::observedEvents(MgMgcoObsEvtDesc& o) {
  o.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  requestId(o.reqId, word());
  open();
  ListFill<MgMgcoObsEvt> events(*this, o.el.num, o.el.evts);
  do {
    MgMgcoObsEvt& e = *events.add();
    e.pres.pres = PRSNT_NODEF;
    std::string_view run = word();
    if (is(static_cast<uint8_t>(run[0]), kDigit)) {
      timeStamp(e.time, run);
      s_.expect(':');
      run = word();
    }
    pkgdName(run, e.pkg, e.name);
    eventSpecParms(e.pl);
  } while (next());
}

// signalsDescriptor = SignalsToken [LBRKT [signalParm *(COMMA signalParm)] RBRKT]
// signalParm = signalList / signalRequest
// The braces are optional as H.248.1 has them from version 3 and megaco's
// grammars of versions 1 and 2 after the implementors' guide: a controller
// stops all signals with a bare Signals.
void Decoder::signalsDescriptor(MgMgcoSignalsDesc& s) {
  s.pres.pres = PRSNT_NODEF;
  ListFill<MgMgcoSignalsParm> parms(*this, s.num, s.parms);
  if (s_.peekAfterLwsp() != '{') return;
  open();
  if (s_.accept('}')) {
    --depth_;
    return;
  }
  do {
    std::string_view run = word();
    MgMgcoSignalsParm& p = *parms.add();
    if (kw(run) == Tok::SignalList) {
      p.type = {PRSNT_NODEF, MGT_SIGSPAR_LST};
      signalList(p.u.lst);
    } else {
      p.type = {PRSNT_NODEF, MGT_SIGSPAR_REQ};
      signalRequest(p.u.req, run);
    }
  } while (next());
}

// signalList = SignalListToken EQUAL signalListId LBRKT signalListParm *(COMMA signalListParm) RBRKT
void Decoder::signalList(MgMgcoSignalsLst& l) {
  l.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  l.id = {PRSNT_NODEF, uint16(word())};
  open();
  ListFill<MgMgcoSignalsReq> reqs(*this, l.pl.num, l.pl.reqs);
  do {
    std::string_view run = word();
    signalRequest(*reqs.add(), run);
  } while (next());
}

// signalRequest = signalName [LBRKT sigParameter *(COMMA sigParameter) RBRKT]
void Decoder::signalRequest(MgMgcoSignalsReq& r, std::string_view run) {
  pkgdName(run, r.pkg, r.name);
  if (s_.peekAfterLwsp() != '{') return;
  open();
  ListFill<MgMgcoSigPar> parms(*this, r.pl.num, r.pl.parms);
  U8 seen[kOnceItems] = {};
  do {
    std::string_view p = word();
    sigParameter(*parms.add(), p, seen);
  } while (next());
}

// sigParameter = sigStream / sigSignalType / sigDuration / sigOther / notifyCompletion / KeepActiveToken
void Decoder::sigParameter(MgMgcoSigPar& p, std::string_view run, U8 seen[]) {
  switch (kw(run)) {
    case Tok::Stream:
      once(seen[kStream], "Stream appears twice");
      p.type = {PRSNT_NODEF, MGT_SIGPAR_STREAMID};
      s_.expect('=');
      p.u.streamId = {PRSNT_NODEF, uint16(word())};
      return;
    case Tok::SignalType: {
      // sigSignalType = SignalTypeToken EQUAL (OnOffToken / TimeOutToken / BriefToken)
      once(seen[kSignalType], "SignalType appears twice");
      s_.expect('=');
      Tok t = kw(word());
      if (t != Tok::OnOff && t != Tok::TimeOut && t != Tok::Brief) s_.failSyntax("expected a signal type");
      p.type = {PRSNT_NODEF, MGT_SIGPAR_TYPE};
      p.u.type = {PRSNT_NODEF, static_cast<U8>(t == Tok::OnOff     ? MGT_SIGTYPE_ONOFF
                                               : t == Tok::TimeOut ? MGT_SIGTYPE_TIMEOUT
                                                                   : MGT_SIGTYPE_BRIEF)};
      return;
    }
    case Tok::Duration:
      once(seen[kDuration], "Duration appears twice");
      p.type = {PRSNT_NODEF, MGT_SIGPAR_DURATION};
      s_.expect('=');
      p.u.dura = {PRSNT_NODEF, uint16(word())};
      return;
    case Tok::NotifyCompletion: {
      // notifyCompletion = NotifyCompletionToken EQUAL (LBRKT notificationReason
      //                    *(COMMA notificationReason) RBRKT)
      once(seen[kNotifyCompletion], "NotifyCompletion appears twice");
      p.type = {PRSNT_NODEF, MGT_SIGPAR_NTFYCMPL};
      s_.expect('=');
      open();
      ListFill<TknU8> reasons(*this, p.u.nc.num, p.u.nc.reasons);
      do {
        U8 r = 0;
        switch (kw(word())) {
          case Tok::TimeOut:
            r = MGT_NTFYCMPL_TIMEOUT;
            break;
          case Tok::IntByEvent:
            r = MGT_NTFYCMPL_INTBYEVT;
            break;
          case Tok::IntBySigDescr:
            r = MGT_NTFYCMPL_INTBYNEWSIG;
            break;
          case Tok::OtherReason:
            r = MGT_NTFYCMPL_OTHER;
            break;
          default:
            s_.failSyntax("expected a notification reason");
        }
        *reasons.add() = {PRSNT_NODEF, r};
      } while (next());
      return;
    }
    case Tok::KeepActive:
      once(seen[kKeepActive], "KeepActive appears twice");
      p.type = {PRSNT_NODEF, MGT_SIGPAR_KEEPACTIVE};
      p.u.ka = 1;
      return;
    default:
      p.type = {PRSNT_NODEF, MGT_SIGPAR_OTHER};
      name(p.u.other.name, run);
      parmValue(p.u.other.val);
  }
}

}  // namespace mgkit::codec::text
