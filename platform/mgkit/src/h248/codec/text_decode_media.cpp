// Decoding the Media descriptor of H.248 text (streams, local control,
// Local and Remote, termination state) and the Modem and Mux descriptors.
#include <cstring>

#include "h248/codec/text_decoder.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

namespace {

// Turns the text of Media, Modem and Mux descriptors into their records in one forward pass over
// the decoder's scanner, so every read must happen in the order of the text. The list readers
// share a pattern: take a word, map it to a token, add a list entry, tag its type, and let a
// smaller reader fill it until the list ends. Media hands its parts to the stream, local control
// and termination state readers, and words that are no keyword there end up as package properties.
// The StreamItem values index small flag arrays that let each kind of stream parameter appear once
// per stream. Bad input leaves through the scanner's fail calls, not through a return value.
enum StreamItem { kLocalControl, kLocal, kRemote, kStreamItems };

// Leaves *out untouched when the word is neither, so the caller must test the result before using
// the value.
bool onOff(std::string_view w, U8* out) {
  if (equalsIgnoringCase(w, "on")) {
    *out = 1;
    return true;
  }
  if (equalsIgnoringCase(w, "off")) {
    *out = 0;
    return true;
  }
  return false;
}

}  // namespace

// mediaDescriptor = MediaToken LBRKT mediaParm *(COMMA mediaParm) RBRKT
// mediaParm = (streamParm / streamDescriptor / terminationStateDescriptor); at most one
// terminationStateDescriptor, and either streamParm(s) or streamDescriptor(s) but not both
void Decoder::mediaDescriptor(MgMgcoMediaDesc& m) {
  open();
  ListFill<MgMgcoMediaPar> parms(*this, m.num, m.parms);
  // Flags for parameters written directly in the Media descriptor. They last for the whole
  // descriptor, since such parameters all describe one unnamed stream.
  U8 outside[kStreamItems] = {};
  bool streamParms = false, streams = false;
  U8 termState = 0;
  do {
    std::string_view run = word();
    Tok t = kw(run);
    MgMgcoMediaPar& p = *parms.add();
    switch (t) {
      case Tok::LocalControl:
      case Tok::Local:
      case Tok::Remote:
        streamParms = true;
        p.type = {PRSNT_NODEF, static_cast<U8>(t == Tok::LocalControl ? MGT_MEDIAPAR_LOCCTL
                                               : t == Tok::Local      ? MGT_MEDIAPAR_LOCAL
                                                                      : MGT_MEDIAPAR_REMOTE)};
        // Each parameter outside a Stream takes its own list entry: "Local{...},Remote{...}" gives
        // two entries, while the same pair inside one Stream gives a single entry holding both.
        if (t == Tok::LocalControl) {
          once(outside[kLocalControl], "LocalControl appears twice");
          localControl(p.u.locCtl);
        } else {
          once(outside[t == Tok::Local ? kLocal : kRemote], "Local or Remote appears twice");
          localDescriptor(t == Tok::Local ? p.u.local : p.u.remote);
        }
        break;
      case Tok::Stream: {
        // streamDescriptor = StreamToken EQUAL StreamID LBRKT streamParm *(COMMA streamParm) RBRKT
        streams = true;
        p.type = {PRSNT_NODEF, MGT_MEDIAPAR_STRPAR};
        MgMgcoStreamDesc& sd = p.u.stream;
        sd.pres.pres = PRSNT_NODEF;
        s_.expect('=');
        sd.streamId = {PRSNT_NODEF, uint16(word())};
        open();
        sd.sl.pres.pres = PRSNT_NODEF;
        // Fresh flags for each Stream descriptor, so two streams may each have a Local while a
        // second Local within one stream is refused.
        U8 seen[kStreamItems] = {};
        do {
          streamParm(kw(word()), sd.sl, seen);
        } while (next());
        break;
      }
      case Tok::TerminationState:
        once(termState, "TerminationState appears twice");
        p.type = {PRSNT_NODEF, MGT_MEDIAPAR_TERMST};
        terminationState(p.u.termState);
        break;
      case Tok::Stats:
        notCarried("statistics inside stream parameters");
      default:
        // The scanner stands just past the word, so its length is taken off to report where the
        // word starts: a 3-byte word ending at offset 43 is reported at 40.
        s_.failAt(s_.offset() - run.size(), kSyntaxError, "expected a media parameter");
    }
    // Tested after every item, so the mix is caught whichever form comes first. TerminationState
    // sets neither flag and may stand beside both forms.
    if (streams && streamParms) s_.failSyntax("stream parameters beside Stream descriptors");
  } while (next());
}

// streamParm = (localDescriptor / remoteDescriptor / localControlDescriptor), each at most once
void Decoder::streamParm(Tok t, MgMgcoStreamParm& sp, U8 seen[]) {
  // The flags belong to the caller and must have room for kStreamItems entries, zeroed at the
  // start of each stream.
  switch (t) {
    case Tok::LocalControl:
      once(seen[kLocalControl], "LocalControl appears twice");
      return localControl(sp.lcl);
    case Tok::Local:
      once(seen[kLocal], "Local appears twice");
      return localDescriptor(sp.loc);
    case Tok::Remote:
      once(seen[kRemote], "Remote appears twice");
      return localDescriptor(sp.rmt);
    case Tok::Stats:
      notCarried("statistics inside stream parameters");
    default:
      s_.failSyntax("expected LocalControl, Local or Remote");
  }
}

// localControlDescriptor = LocalControlToken LBRKT localParm *(COMMA localParm) RBRKT
// localParm = (streamMode / propertyParm / reservedValueMode / reservedGroupMode)
void Decoder::localControl(MgMgcoLclCtlDesc& l) {
  open();
  ListFill<MgMgcoLocalParm> parms(*this, l.num, l.parms);
  // One flag for each keyword parameter. Properties have none, so a repeated property is stored as
  // a further entry.
  U8 mode = 0, resVal = 0, resGrp = 0;
  do {
    std::string_view run = word();
    MgMgcoLocalParm& p = *parms.add();
    switch (kw(run)) {
      case Tok::Mode: {
        once(mode, "Mode appears twice");
        s_.expect('=');
        U8 m = 0;
        switch (kw(word())) {
          case Tok::Sendonly:
            m = MGT_STREAMMODE_SENDONLY;
            break;
          case Tok::Recvonly:
            m = MGT_STREAMMODE_RECVONLY;
            break;
          case Tok::Sendrecv:
            m = MGT_STREAMMODE_SENDRECV;
            break;
          case Tok::Inactive:
            m = MGT_STREAMMODE_INACTIVE;
            break;
          case Tok::Loopback:
            m = MGT_STREAMMODE_LOOPBACK;
            break;
          default:
            s_.failSyntax("expected a stream mode");
        }
        p.type = {PRSNT_NODEF, MGT_LCLPARM_MODE};
        p.u.mode = {PRSNT_NODEF, m};
        break;
      }
      case Tok::ReservedValue:
      case Tok::ReservedGroup: {
        // Both keywords share this body, so the word is classified again to pick the flag, the
        // type and the union member.
        bool value = kw(run) == Tok::ReservedValue;
        once(value ? resVal : resGrp, "ReservedValue or ReservedGroup appears twice");
        s_.expect('=');
        U8 on = 0;
        if (!onOff(word(), &on)) s_.failSyntax("expected ON or OFF");
        p.type = {PRSNT_NODEF, static_cast<U8>(value ? MGT_LCLPARM_RESVAL : MGT_LCLPARM_RESGRP)};
        (value ? p.u.resVal : p.u.resGrp) = {PRSNT_NODEF, on};
        break;
      }
      default:
        // Any other word is taken as package/item. A misspelt keyword such as "Mod" fails in there
        // for want of a slash.
        p.type = {PRSNT_NODEF, MGT_LCLPARM_PROPPARM};
        propertyParm(p.u.propParm, run);
    }
  } while (next());
}

// localDescriptor = LocalToken LBRKT octetString RBRKT; the string from its
// first byte that is no LWSP, "\}" read as "}".
void Decoder::localDescriptor(MgMgcoLocalDesc& d) {
  s_.expect('{');
  // octetString also takes the closing brace, so no close follows. It sets len to the size after
  // unescaping, which can be smaller than the raw view.
  size_t len = 0;
  std::string_view raw = s_.octetString(&len);
  d.pres.pres = PRSNT_NODEF;
  auto* v = static_cast<U8*>(allocate(len + 1));
  size_t o = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    // Only a backslash directly before "}" is dropped; others are copied. The raw bytes a\}b (4)
    // become a}b (3), matching len. The bound check keeps a backslash in last place from reading
    // past the view.
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '}') ++i;
    v[o++] = static_cast<U8>(raw[i]);
  }
  d.sdp = {PRSNT_NODEF, static_cast<U16>(len), v};
}

// terminationStateDescriptor = TerminationStateToken LBRKT terminationStateParm
//                              *(COMMA terminationStateParm) RBRKT
// terminationStateParm = (propertyParm / serviceStates / eventBufferControl)
void Decoder::terminationState(MgMgcoTermStateDesc& ts) {
  open();
  ListFill<MgMgcoTermStateParm> parms(*this, ts.num, ts.trmStPar);
  U8 states = 0, buffer = 0;
  do {
    std::string_view run = word();
    MgMgcoTermStateParm& p = *parms.add();
    switch (kw(run)) {
      case Tok::ServiceStates: {
        // serviceStates = ServiceStatesToken EQUAL (TestToken / OutOfSvcToken / InSvcToken)
        once(states, "ServiceStates appears twice");
        s_.expect('=');
        Tok st = kw(word());
        // Checked before the record is filled, because the choice below treats whatever is not
        // Test or OutOfSvc as InSvc.
        if (st != Tok::Test && st != Tok::OutOfSvc && st != Tok::InSvc)
          s_.failSyntax("expected a service state");
        p.type = {PRSNT_NODEF, MGT_TERMSTPARM_SVCSTATE};
        p.u.svcState = {PRSNT_NODEF, static_cast<U8>(st == Tok::Test       ? MGT_SVCSTATE_TEST
                                                     : st == Tok::OutOfSvc ? MGT_SVCSTATE_OUTOFSVC
                                                                           : MGT_SVCSTATE_INSVC)};
        break;
      }
      case Tok::Buffer: {
        // eventBufferControl = BufferToken EQUAL ("OFF" / LockStepToken)
        once(buffer, "Buffer appears twice");
        s_.expect('=');
        std::string_view w = word();
        // OFF is preset and compared as plain text; only LockStep is looked up as a token.
        U8 ctl = MGT_EVTBUFCTL_OFF;
        if (kw(w) == Tok::LockStep)
          ctl = MGT_EVTBUFCTL_LOCKSTEP;
        else if (!equalsIgnoringCase(w, "off"))
          s_.failSyntax("expected OFF or LockStep");
        p.type = {PRSNT_NODEF, MGT_TERMSTPARM_EVTBUFCTL};
        p.u.evtBufCtl = {PRSNT_NODEF, ctl};
        break;
      }
      default:
        // As in local control, an unknown word must be a package/item name, and propertyParm reads
        // the relation and value after it.
        p.type = {PRSNT_NODEF, MGT_TERMSTPARM_PROPPARM};
        propertyParm(p.u.propParm, run);
    }
  } while (next());
}

// modemDescriptor = ModemToken ((EQUAL modemType) / (LSBRKT modemType *(COMMA modemType) RSBRKT))
//                   [LBRKT propertyParm *(COMMA propertyParm) RBRKT]
void Decoder::modemDescriptor(MgMgcoModemDesc& m) {
  m.pres.pres = PRSNT_NODEF;
  ListFill<MgMgcoModemType> types(*this, m.mtl.num, m.mtl.mts);
  if (s_.accept('=')) {
    modemType(*types.add(), word());
  } else {
    if (!s_.accept('[')) s_.failSyntax("expected = or [");
    // The loop tests for commas itself because this list ends in "]", whereas next() serves the
    // lists in braces.
    do {
      modemType(*types.add(), word());
    } while (s_.accept(','));
    s_.expect(']');
  }
  // The property list is optional. The brace is only peeked at, since open() has to consume it.
  if (s_.peekAfterLwsp() != '{') return;
  open();
  ListFill<MgMgcoPropParm> parms(*this, m.mpl.num, m.mpl.parms);
  do {
    propertyParm(*parms.add(), word());
  } while (next());
}

// modemType = (V32bisToken / V22bisToken / V18Token / V22Token / V32Token / V34Token / V90Token /
//              V91Token / SynchISDNToken / extensionParameter)
void Decoder::modemType(MgMgcoModemType& t, std::string_view run) {
  // Stands unless a known token replaces it. In the default case extensionName refuses whatever
  // lacks the X- or X+ form, so "V33" fails while "X-abc" is stored as the optional extension
  // "abc".
  U8 type = MGT_MODEMTYPE_EXTN;
  switch (kw(run)) {
    case Tok::V18:
      type = MGT_MODEMTYPE_V18;
      break;
    case Tok::V22:
      type = MGT_MODEMTYPE_V22;
      break;
    case Tok::V22bis:
      type = MGT_MODEMTYPE_V22BIS;
      break;
    case Tok::V32:
      type = MGT_MODEMTYPE_V32;
      break;
    case Tok::V32bis:
      type = MGT_MODEMTYPE_V32BIS;
      break;
    case Tok::V34:
      type = MGT_MODEMTYPE_V34;
      break;
    case Tok::V90:
      type = MGT_MODEMTYPE_V90;
      break;
    case Tok::V91:
      type = MGT_MODEMTYPE_V91;
      break;
    case Tok::SynchIsdn:
      type = MGT_MODEMTYPE_SYNCHISDN;
      break;
    default:
      extensionName(t.id, run);
  }
  t.type = {PRSNT_NODEF, type};
}

// muxDescriptor = MuxToken EQUAL MuxType terminationIDList
// MuxType = (H221Token / H223Token / H226Token / V76Token / extensionParameter / Nx64kToken)
void Decoder::muxDescriptor(MgMgcoMuxDesc& m) {
  m.pres.pres = PRSNT_NODEF;
  s_.expect('=');
  std::string_view run = word();
  // Same scheme as modemType: an unlisted word must pass as an extension name, which is kept in
  // m.id.
  U8 type = MGT_MUXTYPE_EXTN;
  switch (kw(run)) {
    case Tok::H221:
      type = MGT_MUXTYPE_H221;
      break;
    case Tok::H223:
      type = MGT_MUXTYPE_H223;
      break;
    case Tok::H226:
      type = MGT_MUXTYPE_H226;
      break;
    case Tok::V76:
      type = MGT_MUXTYPE_V76;
      break;
    case Tok::Nx64k:
      type = MGT_MUXTYPE_NX64K;
      break;
    default:
      extensionName(m.id, run);
  }
  m.type = {PRSNT_NODEF, type};
  // The list is required and reads its own braces: "=H221{t1,t2}" gives type H221 and two
  // termination ids.
  terminationIdList(m.tl);
}

}  // namespace mgkit::codec::text
