// Decoding what H.248 text asks and answers in audits: the Audit descriptor
// with the version 2 individual audit, the descriptors of a command and of
// a terminationAudit, Statistics and Packages.
#include <optional>

#include "h248/codec/text_decoder.h"
#include "h248/codec/version_rules.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

// auditItem = (MuxToken / ModemToken / MediaToken / SignalsToken / EventBufferToken /
//              DigitMapToken / StatsToken / EventsToken / ObservedEventsToken / PackagesToken)
bool Decoder::auditToken(Tok t, U8* type) const {
  // A mapping only: nothing is read from the input, and *type keeps its value when the token is no
  // audit item. auditDescriptor uses the answer to accept an item, terminationAudit to choose
  // between two errors.
  switch (t) {
    case Tok::Mux:
      *type = MGT_MUXDESC;
      return true;
    case Tok::Modem:
      *type = MGT_MODEMDESC;
      return true;
    case Tok::Media:
      *type = MGT_MEDIADESC;
      return true;
    case Tok::Signals:
      *type = MGT_SIGNALSDESC;
      return true;
    case Tok::EventBuffer:
      *type = MGT_EVBUFDESC;
      return true;
    case Tok::DigitMap:
      *type = MGT_DIGMAPDESC;
      return true;
    case Tok::Stats:
      *type = MGT_STATSDESC;
      return true;
    case Tok::Events:
      *type = MGT_REQEVTDESC;
      return true;
    case Tok::ObservedEvents:
      *type = MGT_OBSEVTDESC;
      return true;
    case Tok::Packages:
      *type = MGT_PKGSDESC;
      return true;
    default:
      return false;
  }
}

// auditDescriptor = AuditToken LBRKT [auditItem *(COMMA auditItem)] RBRKT, where from
// version 2 an auditItem may be an individual audit (indAudterminationAudit). The
// tokens come first in wire order, then one item with every individual audit, as
// the binary encoding keeps them.
void Decoder::auditDescriptor(MgMgcoAuditDesc& a) {
  // Set before the list is looked at, so that an empty Audit{} is recorded as present with no
  // items.
  a.pres.pres = PRSNT_NODEF;
  open();
  ListFill<MgMgcoAuditItem> items(*this, a.num, a.al);
  // accept() has already taken the closing brace, so close() must not be called, and the level
  // that open() counted is given back by hand.
  if (s_.accept('}')) {
    --depth_;
    return;
  }
  // Individual audits are gathered aside while plain tokens go straight into the list, since they
  // share one item that comes last. From Media{Local}, Signals, Events{al/on}, Mux the list
  // becomes Signals, Mux, then one item holding Media and Events.
  MgMgcoIndAudTermAudit individual{};
  // Stays empty until the first individual audit, so that it also tells after the loop whether the
  // extra item is wanted.
  std::optional<ListFill<MgMgcoIndAudAuditRetParm>> parms;
  do {
    std::string_view run = word();
    Tok t = kw(run);
    U8 type = 0;
    // The cursor stands just behind the word, so the offset less the word's length is where the
    // word begins, which is the place the error should name.
    if (!auditToken(t, &type)) s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected an audit item");
    // Only a look ahead: the '{' or '=' that marks an individual audit is left in the input for
    // indAudParm, which reads it as part of the descriptor.
    int c = s_.peekAfterLwsp();
    if (c == '{' || c == '=') {
      // Asked before any of the individual audit is read, so that a version 1 message fails for
      // its version and not for something inside the braces.
      needVersion2(v2only::kIndividualAudit);
      if (!parms) parms.emplace(*this, individual.num, individual.parms);
      indAudParm(t, *parms->add());
    } else {
      items.add()->type = {PRSNT_NODEF, type};
    }
  } while (next());
  // No close() is needed after the loop: next() has read the closing brace when it returns false.
  if (parms) {
    MgMgcoAuditItem& item = *items.add();
    item.type = {PRSNT_NODEF, MGT_AUDITITEM_TERMAUDIT};
    item.termAudit = individual;
  }
}

// Reads one item whose token the caller has read and mapped to type. The type is stored only for a
// plain token. An individual audit gets a list of one element here, and indAudParm records the
// descriptor's kind in that element.
void Decoder::auditItem(Tok t, U8 type, MgMgcoAuditItem& item) {
  int c = s_.peekAfterLwsp();
  if (c != '{' && c != '=') {
    item.type = {PRSNT_NODEF, type};
    return;
  }
  item.type = {PRSNT_NODEF, MGT_AUDITITEM_TERMAUDIT};
  ListFill<MgMgcoIndAudAuditRetParm> parms(*this, item.termAudit.num, item.termAudit.parms);
  indAudParm(t, *parms.add());
}

// indAudauditReturnParameter = (indAudmediaDescriptor / indAudeventsDescriptor /
//     indAudsignalsDescriptor / indAuddigitMapDescriptor / indAudeventBufferDescriptor /
//     indAudstatisticsDescriptor / indAudpackagesDescriptor)
void Decoder::indAudParm(Tok t, MgMgcoIndAudAuditRetParm& p) {
  // The cursor is just behind the token. A case sets type along with the union member it fills,
  // since type is what tells a reader of the record which member of u holds.
  switch (t) {
    case Tok::Media:
      p.type = {PRSNT_NODEF, MGT_MEDIADESC};
      return indAudMedia(p.u.media);
    case Tok::Events:
      p.type = {PRSNT_NODEF, MGT_REQEVTDESC};
      return indAudEvents(p.u.evts);
    case Tok::EventBuffer:
      p.type = {PRSNT_NODEF, MGT_EVBUFDESC};
      return indAudEventBuffer(p.u.evBuf);
    case Tok::Signals:
      p.type = {PRSNT_NODEF, MGT_SIGNALSDESC};
      return indAudSignals(p.u.sig);
    case Tok::DigitMap:
      // indAuddigitMapDescriptor = DigitMapToken EQUAL (digitMapName)
      p.type = {PRSNT_NODEF, MGT_DIGMAPDESC};
      s_.expect('=');
      return name(p.u.dm, word());
    case Tok::Stats:
      // indAudstatisticsDescriptor = StatsToken LBRKT pkgdName RBRKT
      p.type = {PRSNT_NODEF, MGT_STATSDESC};
      open();
      sigName(p.u.stats);
      return close();
    case Tok::Packages:
      // indAudpackagesDescriptor = PackagesToken LBRKT packagesItem RBRKT
      p.type = {PRSNT_NODEF, MGT_PKGSDESC};
      open();
      packagesItem(p.u.pkgs, word());
      return close();
    default:
      // Mux, Modem and ObservedEvents come here: auditToken accepts them as plain items, but they
      // have no individual form when a '{' or '=' follows.
      s_.failSyntax("no individual audit of this descriptor");
  }
}

// indAudmediaDescriptor = MediaToken LBRKT indAudmediaParm *(COMMA indAudmediaParm) RBRKT
// indAudmediaParm = (indAudstreamParm / indAudstreamDescriptor / indAudterminationStateDescriptor)
// indAudstreamDescriptor = StreamToken EQUAL StreamID LBRKT indAudstreamParm RBRKT
void Decoder::indAudMedia(MgMgcoIndAudMediaDesc& m) {
  open();
  ListFill<MgMgcoIndAudMediaParm> parms(*this, m.num, m.parms);
  do {
    std::string_view run = word();
    Tok t = kw(run);
    MgMgcoIndAudMediaParm& p = *parms.add();
    switch (t) {
      case Tok::LocalControl:
        p.type = {PRSNT_NODEF, MGT_MEDIAPAR_LOCCTL};
        indAudLocalControl(p.u.locCtl);
        break;
      case Tok::Local:
        p.type = {PRSNT_NODEF, MGT_MEDIAPAR_LOCAL};
        // The audit names Local without a content, so its presence is all there is to record and
        // no brace is read; Remote is treated alike.
        p.u.local.pres.pres = PRSNT_NODEF;
        break;
      case Tok::Remote:
        p.type = {PRSNT_NODEF, MGT_MEDIAPAR_REMOTE};
        p.u.remote.pres.pres = PRSNT_NODEF;
        break;
      case Tok::Stream:
        p.type = {PRSNT_NODEF, MGT_MEDIAPAR_STRPAR};
        p.u.stream.pres.pres = PRSNT_NODEF;
        s_.expect('=');
        // For Stream=1{LocalControl{Mode}} the id 1 is read, the outer brace opened, and
        // indAudStreamParm reads LocalControl with its own braces; close() then takes the outer
        // one. A stream holds a single parameter, hence no loop.
        p.u.stream.streamId = {PRSNT_NODEF, uint16(word())};
        open();
        indAudStreamParm(kw(word()), p.u.stream.streamParm);
        close();
        break;
      case Tok::TerminationState:
        p.type = {PRSNT_NODEF, MGT_MEDIAPAR_TERMST};
        indAudTermState(p.u.termState);
        break;
      case Tok::Stats:
        p.type = {PRSNT_NODEF, MGT_INDAUDMEDIAPAR_STATS};
        open();
        sigName(p.u.stats);
        close();
        break;
      default:
        s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected a media parameter");
    }
  } while (next());
}

// indAudstreamParm = (RemoteToken / LocalToken / indAudlocalControlDescriptor /
//                     indAudstatisticsDescriptor)
void Decoder::indAudStreamParm(Tok t, MgMgcoIndAudStreamParm& sp) {
  // The braces around the parameter belong to the caller; only those of the parameter itself are
  // read here.
  sp.pres.pres = PRSNT_NODEF;
  switch (t) {
    case Tok::LocalControl:
      return indAudLocalControl(sp.localControl);
    case Tok::Local:
      sp.local.pres.pres = PRSNT_NODEF;
      return;
    case Tok::Remote:
      sp.remote.pres.pres = PRSNT_NODEF;
      return;
    case Tok::Stats:
      open();
      sigName(sp.statistics);
      return close();
    default:
      s_.failSyntax("expected LocalControl, Local, Remote or Statistics");
  }
}

// indAudlocalControlDescriptor = LocalControlToken LBRKT indAudlocalParm *(COMMA indAudlocalParm) RBRKT
// indAudlocalParm = (ModeToken / ReservedGroupToken / ReservedValueToken / pkgdName)
void Decoder::indAudLocalControl(MgMgcoIndAudLclCtlDesc& l) {
  open();
  ListFill<MgMgcoIndAudLocalParm> parms(*this, l.num, l.parms);
  do {
    std::string_view run = word();
    MgMgcoIndAudLocalParm& p = *parms.add();
    switch (kw(run)) {
      case Tok::Mode:
        p.type = {PRSNT_NODEF, MGT_LCLPARM_MODE};
        p.u.mode.pres.pres = PRSNT_NODEF;
        break;
      case Tok::ReservedValue:
        p.type = {PRSNT_NODEF, MGT_LCLPARM_RESVAL};
        p.u.resVal.pres = PRSNT_NODEF;
        break;
      case Tok::ReservedGroup:
        p.type = {PRSNT_NODEF, MGT_LCLPARM_RESGRP};
        p.u.resGrp.pres = PRSNT_NODEF;
        break;
      default:
        p.type = {PRSNT_NODEF, MGT_LCLPARM_PROPPARM};
        // A word that is no keyword is taken as the name of a property. It is handed over because
        // it has been read already and cannot be read from the input again.
        pkgdName(run, p.u.propParm.name.pkg, p.u.propParm.name.name);
    }
  } while (next());
}

// indAudterminationStateDescriptor = TerminationStateToken LBRKT indAudterminationStateParm RBRKT
// indAudterminationStateParm = (pkgdName / ServiceStatesToken / BufferToken)
void Decoder::indAudTermState(MgMgcoIndAudTermStateDesc& ts) {
  open();
  // The grammar allows one parameter, so the list gets a single element and close() ends the
  // descriptor, where the longer lists loop on next().
  ListFill<MgMgcoIndAudTermStateParm> parms(*this, ts.num, ts.parms);
  std::string_view run = word();
  MgMgcoIndAudTermStateParm& p = *parms.add();
  switch (kw(run)) {
    case Tok::ServiceStates:
      p.type = {PRSNT_NODEF, MGT_TERMSTPARM_SVCSTATE};
      p.u.svcState.pres.pres = PRSNT_NODEF;
      break;
    case Tok::Buffer:
      p.type = {PRSNT_NODEF, MGT_TERMSTPARM_EVTBUFCTL};
      p.u.evtBufCtl.pres = PRSNT_NODEF;
      break;
    default:
      p.type = {PRSNT_NODEF, MGT_TERMSTPARM_PROPPARM};
      pkgdName(run, p.u.propParm.name.pkg, p.u.propParm.name.name);
  }
  close();
}

// indAudeventsDescriptor = EventsToken [EQUAL RequestID] LBRKT indAudrequestedEvent RBRKT
// indAudrequestedEvent = pkgdName
void Decoder::indAudEvents(MgMgcoIndAudEvtsDesc& e) {
  e.pres.pres = PRSNT_NODEF;
  // The request id is optional: Events=5{al/on} sets reqId, while Events{al/on} leaves it
  // untouched.
  if (s_.accept('=')) requestId(e.reqId, word());
  open();
  sigName(e.pkgdName);
  close();
}

// indAudeventBufferDescriptor = EventBufferToken LBRKT indAudeventSpec RBRKT
// indAudeventSpec = pkgdName [LBRKT indAudeventSpecParameter RBRKT]
// indAudeventSpecParameter = (eventStream / eventParameterName)
void Decoder::indAudEventBuffer(MgMgcoIndAudEvtBufferDesc& b) {
  open();
  pkgdName(b.pkg, b.name);
  // EventBuffer{al/on{Stream=2}} has two pairs of braces. The inner pair is optional and is closed
  // inside this branch, so that the last close() takes the outer brace in either case.
  if (s_.peekAfterLwsp() == '{') {
    open();
    ListFill<MgMgcoIndAudEventSpecParm> parms(*this, b.lst.num, b.lst.parms);
    std::string_view run = word();
    MgMgcoIndAudEventSpecParm& p = *parms.add();
    // The keyword is tested first, so the word Stream is read as the stream id and not as the name
    // of an event parameter.
    if (kw(run) == Tok::Stream) {
      p.type = {PRSNT_NODEF, MGT_EVTSPECPARM_STREAMID};
      s_.expect('=');
      p.u.streamId = {PRSNT_NODEF, uint16(word())};
    } else {
      p.type = {PRSNT_NODEF, MGT_EVTSPECPARM_NAME};
      name(p.u.name, run);
    }
    close();
  }
  close();
}

// indAudsignalsDescriptor = SignalsToken LBRKT [indAudsignalParm] RBRKT
// indAudsignalParm = indAudsignalList / signalRequest
// indAudsignalList = SignalListToken EQUAL signalListId [LBRKT signalListParm RBRKT]
void Decoder::indAudSignals(MgMgcoIndAudSignalsDesc& s) {
  open();
  // For Signals{} the type is left unset, which is how the record shows that no signal was named.
  // The depth is given back by hand, as accept() took the brace.
  if (s_.accept('}')) {
    --depth_;
    return;
  }
  std::string_view run = word();
  if (kw(run) == Tok::SignalList) {
    s.type = {PRSNT_NODEF, MGT_INDAUDSIG_LST};
    s_.expect('=');
    s.u.lst.id = {PRSNT_NODEF, uint16(word())};
    // SignalList=3 names the list alone; SignalList=3{cg/dt} names one signal in it, whose braces
    // are opened and closed here.
    if (s_.peekAfterLwsp() == '{') {
      open();
      indAudSignalRequest(s.u.lst.req, word());
      close();
    }
  } else {
    s.type = {PRSNT_NODEF, MGT_INDAUDSIG_REQ};
    indAudSignalRequest(s.u.req, run);
  }
  close();
}

// A signalRequest in an individual audit: the records carry its stream only.
void Decoder::indAudSignalRequest(MgMgcoIndAudSigReq& r, std::string_view run) {
  // The name's word comes from the caller, which had to read it to tell a signal from a signal
  // list.
  pkgdName(run, r.name.pkg, r.name.name);
  // Without parameters the next sign belongs to the caller, whose close() reads it. With them,
  // next() takes the closing brace of the parameters, so the caller finds its own brace next in
  // both cases.
  if (s_.peekAfterLwsp() != '{') return;
  open();
  ListFill<MgMgcoIndAudSigPar> parms(*this, r.pl.num, r.pl.parms);
  do {
    // Tested before an element is added, since a parameter other than Stream has no place in the
    // record.
    if (kw(word()) != Tok::Stream) notCarried("signal parameters besides Stream in an individual audit");
    MgMgcoIndAudSigPar& p = *parms.add();
    p.type = {PRSNT_NODEF, MGT_INDAUDSIGPAR_STREAMID};
    s_.expect('=');
    p.u.streamId = {PRSNT_NODEF, uint16(word())};
  } while (next());
}

// statisticsDescriptor = StatsToken LBRKT statisticsParameter *(COMMA statisticsParameter) RBRKT
// statisticsParameter = pkgdName [EQUAL VALUE]
void Decoder::statistics(MgMgcoStatsDesc& st) {
  open();
  ListFill<MgMgcoStatsPar> parms(*this, st.num, st.parms);
  do {
    std::string_view run = word();
    MgMgcoStatsPar& p = *parms.add();
    pkgdName(run, p.pkg, p.name);
    // The value is optional: nt/dur alone leaves val untouched, and nt/dur=1200 stores a list of
    // one value.
    if (s_.accept('=')) {
      ListFill<MgMgcoValue> val(*this, p.val.num, p.val.vals);
      value(*val.add());
    }
  } while (next());
}

// packagesDescriptor = PackagesToken LBRKT packagesItem *(COMMA packagesItem) RBRKT
void Decoder::packages(MgMgcoPkgsDesc& p) {
  open();
  ListFill<MgMgcoPkgsItem> items(*this, p.num, p.items);
  do {
    packagesItem(*items.add(), word());
  } while (next());
}

// packagesItem = NAME "-" UINT16
void Decoder::packagesItem(MgMgcoPkgsItem& i, std::string_view run) {
  // Split at the last dash, so that what follows it is the version: al-1 gives the name al and
  // version 1. failAt must not return here, as without a dash the lines below would take the whole
  // word for both name and version.
  size_t dash = run.rfind('-');
  if (dash == std::string_view::npos)
    s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected name-version");
  i.pres.pres = PRSNT_NODEF;
  name(i.name, run.substr(0, dash));
  i.ver = {PRSNT_NODEF, uint16(run.substr(dash + 1))};
}

// Serves descriptor() and terminationAudit(), whose records differ in type but have the same names
// for type and the members of u. False is returned before d is changed and after no more than a
// look ahead, so the caller can still try another reading of the token.
template <class D>
bool Decoder::commonDescriptor(Tok t, D& d) {
  int c = s_.peekAfterLwsp();
  switch (t) {
    case Tok::Media:
      if (c != '{') return false;
      d.type = {PRSNT_NODEF, MGT_MEDIADESC};
      mediaDescriptor(d.u.media);
      return true;
    case Tok::Modem:
      // The modem types may follow after an '=' or as a list in square brackets; modemDescriptor
      // gets the cursor before that sign.
      if (c != '=' && c != '[') return false;
      d.type = {PRSNT_NODEF, MGT_MODEMDESC};
      modemDescriptor(d.u.modem);
      return true;
    case Tok::Mux:
      if (c != '=') return false;
      d.type = {PRSNT_NODEF, MGT_MUXDESC};
      muxDescriptor(d.u.mux);
      return true;
    case Tok::Events:
      // There is no test of c for Events, Signals and EventBuffer: they go to their own readers
      // whatever follows, so the bare word is not handed back as an audit item would be.
      d.type = {PRSNT_NODEF, MGT_REQEVTDESC};
      eventsDescriptor(d.u.evts);
      return true;
    case Tok::Signals:
      d.type = {PRSNT_NODEF, MGT_SIGNALSDESC};
      signalsDescriptor(d.u.sig);
      return true;
    case Tok::DigitMap:
      if (c != '=') return false;
      d.type = {PRSNT_NODEF, MGT_DIGMAPDESC};
      digitMapDescriptor(d.u.dm);
      return true;
    case Tok::EventBuffer:
      d.type = {PRSNT_NODEF, MGT_EVBUFDESC};
      eventBuffer(d.u.evBuf);
      return true;
    default:
      return false;
  }
}

// ammParameter = (mediaDescriptor / modemDescriptor / muxDescriptor / eventsDescriptor /
//                 signalsDescriptor / digitMapDescriptor / eventBufferDescriptor / auditDescriptor)
bool Decoder::descriptor(Tok t, MgMgcoAmmDesc& d) {
  // Audit is taken here and not in commonDescriptor, because terminationAudit uses that as well
  // and an Audit descriptor has no place in its list.
  if (t == Tok::Audit) {
    d.type = {PRSNT_NODEF, MGT_AUDITDESC};
    auditDescriptor(d.u.audit);
    return true;
  }
  return commonDescriptor(t, d);
}

// terminationAudit = auditReturnParameter *(COMMA auditReturnParameter), the
// cursor after its LBRKT; its RBRKT is read here.
// auditReturnParameter = (mediaDescriptor / modemDescriptor / muxDescriptor / eventsDescriptor /
//     signalsDescriptor / digitMapDescriptor / observedEventsDescriptor / eventBufferDescriptor /
//     statisticsDescriptor / packagesDescriptor / errorDescriptor / auditItem)
void Decoder::terminationAudit(MgMgcoTermAuditRes& a) {
  ListFill<MgMgcoAudRetParm> parms(*this, a.num, a.parms);
  do {
    std::string_view run = word();
    // Kept now, while the cursor is still just behind the word; the error at the end of the loop
    // needs the word's beginning.
    size_t start = s_.offset() - run.size();
    Tok t = kw(run);
    MgMgcoAudRetParm& p = *parms.add();
    // The sign after the token tells a descriptor with content from a bare audit item:
    // ObservedEvents needs '=', Statistics and Packages need '{'. Without it they fall through to
    // the last branch.
    int c = s_.peekAfterLwsp();
    U8 type = 0;
    if (t == Tok::Error) {
      p.type = {PRSNT_NODEF, MGT_ERRDESC};
      errorDescriptor(p.u.err);
    } else if (t == Tok::ObservedEvents && c == '=') {
      p.type = {PRSNT_NODEF, MGT_OBSEVTDESC};
      observedEvents(p.u.obs);
    } else if (t == Tok::Stats && c == '{') {
      p.type = {PRSNT_NODEF, MGT_STATSDESC};
      statistics(p.u.stats);
    } else if (t == Tok::Packages && c == '{') {
      p.type = {PRSNT_NODEF, MGT_PKGSDESC};
      packages(p.u.pkgs);
    } else if (!commonDescriptor(t, p)) {
      // Both ways end in an error, but of different kinds: a bare Media is allowed by the grammar
      // and only has no place in the records, while a word that is no audit item is a syntax error
      // at its first character.
      if (auditToken(t, &type)) notCarried("an audit item as an audit return parameter");
      s_.failAt(start, kSyntaxError, "expected an audit return parameter");
    }
  } while (next());
}

}  // namespace mgkit::codec::text
