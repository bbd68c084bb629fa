// Encoding the descriptors of H.248 text that describe a termination: Media
// (streams, local control, Local and Remote, termination state), Modem, Mux,
// DigitMap, Statistics and Packages.
#include "h248/codec/text_encoder.h"
#include "h248/codec/version_rules.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::text {

// Writes the descriptors of a termination as H.248 text. descriptor() picks the writer by type,
// and media goes on from mediaDescriptor() to the stream, local control, session description and
// termination state writers. Most writers check a value before they use it as an index into a
// table of tokens, so each table has to keep the order of its constants. Lists go through list(),
// which is handed the text of the complaint for a bad list and a function that writes one item.
// Refusals rely on invalid() and noTextForm() not returning.
template <class D>
void Encoder::descriptor(const D& d) {
  if (!d.type.pres) invalid("descriptor without a type");
  switch (d.type.val) {
    case MGT_MEDIADESC:
      return mediaDescriptor(d.u.media);
    case MGT_MODEMDESC:
      return modemDescriptor(d.u.modem);
    case MGT_MUXDESC:
      return muxDescriptor(d.u.mux);
    case MGT_REQEVTDESC:
      return eventsDescriptor(d.u.evts);
    case MGT_EVBUFDESC:
      return eventBuffer(d.u.evBuf);
    case MGT_SIGNALSDESC:
      return signalsDescriptor(d.u.sig);
    case MGT_DIGMAPDESC:
      return digitMapDescriptor(d.u.dm);
    default:
      noTextForm("no text form for this descriptor here");
  }
}
// The template body is visible only in this source file, so each record type that other files pass
// to descriptor() needs an explicit instantiation here; without it the program does not link.
template void Encoder::descriptor(const MgMgcoAmmDesc&);
template void Encoder::descriptor(const MgMgcoAudRetParm&);

// ---- media ----

void Encoder::mediaDescriptor(const MgMgcoMediaDesc& m) {
  put(Tok::Media, '{');
  // Local control, Local and Remote may stand directly in Media or inside a Stream; both ways lead
  // to the same writers.
  list(m.num, m.parms, "empty Media descriptor", [&](const MgMgcoMediaPar& p) {
    if (!p.type.pres) invalid("media parameter without a type");
    switch (p.type.val) {
      case MGT_MEDIAPAR_LOCCTL:
        return localControl(p.u.locCtl);
      case MGT_MEDIAPAR_LOCAL:
        return localDescriptor(Tok::Local, p.u.local);
      case MGT_MEDIAPAR_REMOTE:
        return localDescriptor(Tok::Remote, p.u.remote);
      case MGT_MEDIAPAR_STRPAR:
        if (!p.u.stream.streamId.pres) invalid("stream without an id");
        put(Tok::Stream, '=');
        num(p.u.stream.streamId.val);
        put('{');
        streamParms(p.u.stream.sl);
        return put('}');
      case MGT_MEDIAPAR_TERMST:
        return terminationState(p.u.termState);
      default:
        invalid("unknown media parameter");
    }
  });
  put('}');
}

// Writes what is present in a fixed order: local control, Local, Remote. The record has a member
// for each and not a list, so the commas are placed here: with only Local and Remote present, the
// first gets none and the second gets one.
void Encoder::streamParms(const MgMgcoStreamParm& sp) {
  bool any = false;
  auto item = [&] {
    if (any) put(',');
    any = true;
  };
  if (has(sp.lcl.num)) {
    item();
    localControl(sp.lcl);
  }
  if (sp.loc.pres.pres) {
    item();
    localDescriptor(Tok::Local, sp.loc);
  }
  if (sp.rmt.pres.pres) {
    item();
    localDescriptor(Tok::Remote, sp.rmt);
  }
  // A stream id with nothing between its braces is not in the grammar.
  if (!any) invalid("empty stream");
}

// localControlDescriptor = LocalControlToken LBRKT localParm *(COMMA localParm) RBRKT
void Encoder::localControl(const MgMgcoLclCtlDesc& l) {
  // Indexed by the stream mode value, with Loopback as the last entry; the check against
  // MGT_STREAMMODE_LOOPBACK below keeps the index inside.
  static constexpr Tok kModes[] = {Tok::Sendonly, Tok::Recvonly, Tok::Sendrecv, Tok::Inactive, Tok::Loopback};
  put(Tok::LocalControl, '{');
  list(l.num, l.parms, "empty LocalControl", [&](const MgMgcoLocalParm& p) {
    if (!p.type.pres) invalid("local control parameter without a type");
    switch (p.type.val) {
      case MGT_LCLPARM_MODE:
        if (!p.u.mode.pres || p.u.mode.val > MGT_STREAMMODE_LOOPBACK) invalid("bad stream mode");
        put(Tok::Mode, '=');
        return put(kModes[p.u.mode.val]);
      case MGT_LCLPARM_RESVAL:
      // The two reserve flags differ only in their member and their token, so they share one
      // branch. Any value other than zero is written as ON.
      case MGT_LCLPARM_RESGRP: {
        const TknU8& on = p.type.val == MGT_LCLPARM_RESVAL ? p.u.resVal : p.u.resGrp;
        if (!on.pres) invalid("reserve mode without a value");
        put(p.type.val == MGT_LCLPARM_RESVAL ? Tok::ReservedValue : Tok::ReservedGroup, '=');
        return put(on.val ? "ON" : "OFF");
      }
      case MGT_LCLPARM_PROPPARM:
        return propertyParm(p.u.propParm);
      default:
        invalid("unknown local control parameter");
    }
  });
  put('}');
}

// localDescriptor = LocalToken LBRKT octetString RBRKT, "}" written "\}"
void Encoder::localDescriptor(Tok t, const MgMgcoLocalDesc& d) {
  put(t, '{');
  // An absent session description is legal and gives empty braces, but property groups, the form
  // used in binary encoding, cannot be turned into text here.
  if (!d.sdp.pres) {
    if (d.addParms.num.pres) noTextForm("a session description as property groups");
    return put('}');
  }
  std::string_view sdp = bytes(d.sdp);
  if (!sdp.empty()) {
    // What the decoder skips before the string, or reads as an escape after it.
    if (is(static_cast<uint8_t>(sdp[0]), kWsp | kEol) || sdp[0] == ';')
      invalid("SDP starting with white space");
    // The closing brace comes right after the last byte, so a final backslash would make it read
    // as an escaped brace and the descriptor would not end.
    if (sdp.back() == '\\') invalid("SDP ending in a backslash");
    if (std::memchr(sdp.data(), '\0', sdp.size())) invalid("NUL in SDP");
    put('\n');
    // Copies the text up to each closing brace and writes the brace with a backslash before it.
    // For a}b the first round writes a and \}, and the second finds no brace, writes b and stops.
    // Text without a brace takes one round.
    for (;;) {
      const void* brace = std::memchr(sdp.data(), '}', sdp.size());
      size_t upTo = brace ? static_cast<size_t>(static_cast<const char*>(brace) - sdp.data()) : sdp.size();
      put(sdp.substr(0, upTo));
      if (!brace) break;
      put("\\}");
      // Drops the copied part and the brace itself. After a brace at the very end the rest is
      // empty, and the next round writes nothing and leaves the loop.
      sdp.remove_prefix(upTo + 1);
    }
  }
  put('}');
}

// terminationStateDescriptor = TerminationStateToken LBRKT terminationStateParm
//                              *(COMMA terminationStateParm) RBRKT
void Encoder::terminationState(const MgMgcoTermStateDesc& ts) {
  static constexpr Tok kStates[] = {Tok::Test, Tok::OutOfSvc, Tok::InSvc};
  put(Tok::TerminationState, '{');
  list(ts.num, ts.trmStPar, "empty TerminationState", [&](const MgMgcoTermStateParm& p) {
    if (!p.type.pres) invalid("termination state parameter without a type");
    switch (p.type.val) {
      case MGT_TERMSTPARM_EVTBUFCTL:
        if (!p.u.evtBufCtl.pres || p.u.evtBufCtl.val > MGT_EVTBUFCTL_LOCKSTEP) invalid("bad buffer control");
        put(Tok::Buffer, '=');
        // The check above leaves two values, so whatever is not LockStep is OFF.
        return p.u.evtBufCtl.val == MGT_EVTBUFCTL_LOCKSTEP ? put(Tok::LockStep) : put("OFF");
      case MGT_TERMSTPARM_SVCSTATE:
        if (!p.u.svcState.pres || p.u.svcState.val > MGT_SVCSTATE_INSVC) invalid("bad service state");
        put(Tok::ServiceStates, '=');
        return put(kStates[p.u.svcState.val]);
      case MGT_TERMSTPARM_PROPPARM:
        return propertyParm(p.u.propParm);
      default:
        invalid("unknown termination state parameter");
    }
  });
  put('}');
}

// ---- modem, mux ----

// modemDescriptor = ModemToken ((EQUAL modemType) / (LSBRKT modemType *(COMMA modemType) RSBRKT))
//                   [LBRKT propertyParm *(COMMA propertyParm) RBRKT]
void Encoder::modemDescriptor(const MgMgcoModemDesc& m) {
  // Holds the types below MGT_MODEMTYPE_EXTN in the order of their values. The extension type has
  // no entry: it passes the range check but is written by name before the table is used.
  static constexpr Tok kTypes[] = {Tok::V18, Tok::V22, Tok::V22bis, Tok::V32,      Tok::V32bis,
                                   Tok::V34, Tok::V90, Tok::V91,    Tok::SynchIsdn};
  if (m.extn.pres.pres) noTextForm("non-standard data in a Modem descriptor");
  put(Tok::Modem);
  // One type follows an equals sign, several stand in square brackets, so the count has to be
  // known before the list starts. An absent or empty list takes the equals sign and is left to
  // list() to refuse.
  bool several = has(m.mtl.num) && m.mtl.num.val > 1;
  put(several ? '[' : '=');
  list(m.mtl.num, m.mtl.mts, "Modem descriptor without a type", [&](const MgMgcoModemType& t) {
    if (!t.type.pres || t.type.val > MGT_MODEMTYPE_EXTN) invalid("bad modem type");
    if (t.type.val == MGT_MODEMTYPE_EXTN) return extensionName(t.id);
    put(kTypes[t.type.val]);
  });
  if (several) put(']');
  // Properties are optional, and their braces are left out when there are none.
  if (!has(m.mpl.num)) return;
  put('{');
  list(m.mpl.num, m.mpl.parms, "null property", [&](const MgMgcoPropParm& p) { propertyParm(p); });
  put('}');
}

// muxDescriptor = MuxToken EQUAL MuxType terminationIDList
void Encoder::muxDescriptor(const MgMgcoMuxDesc& m) {
  static constexpr Tok kTypes[] = {Tok::H221, Tok::H223, Tok::H226, Tok::V76, Tok::Nx64k};
  if (!m.type.pres || m.type.val > MGT_MUXTYPE_EXTN) invalid("bad mux type");
  put(Tok::Mux, '=');
  if (m.type.val == MGT_MUXTYPE_EXTN) {
    extensionName(m.id);
  } else {
    // Nx64k is the one type in the table that version 1 lacks, so the version is asked for here
    // and not for the whole descriptor.
    if (m.type.val == MGT_MUXTYPE_NX64K) needVersion2(v2only::kNx64k);
    put(kTypes[m.type.val]);
  }
  // The terminations follow the type with no separator of their own, whichever way the type was
  // written.
  termIdList(m.tl);
}

// ---- statistics, packages ----

// statisticsDescriptor = StatsToken LBRKT statisticsParameter *(COMMA statisticsParameter) RBRKT
void Encoder::statistics(const MgMgcoStatsDesc& s) {
  put(Tok::Stats, '{');
  list(s.num, s.parms, "empty Statistics descriptor", [&](const MgMgcoStatsPar& p) {
    pkgdName(p.pkg, p.name);
    // A statistic may be named without a value; then there is no equals sign either.
    if (!has(p.val.num)) return;
    // The record holds a list of values but the text takes one. The test also covers a null array
    // or entry before the dereference below.
    if (p.val.num.val > 1 || !p.val.vals || !p.val.vals[0])
      noTextForm("a statistic with more than one value");
    put('=');
    value(*p.val.vals[0]);
  });
  put('}');
}

void Encoder::packages(const MgMgcoPkgsDesc& p) {
  put(Tok::Packages, '{');
  list(p.num, p.items, "empty Packages descriptor", [&](const MgMgcoPkgsItem& i) { packagesItem(i); });
  put('}');
}

// packagesItem = NAME "-" UINT16
void Encoder::packagesItem(const MgMgcoPkgsItem& i) {
  // The name and the version are joined by a hyphen and the grammar requires both, so a package
  // without a version cannot be written.
  if (!i.ver.pres) invalid("package without a version");
  name(i.name);
  put('-');
  num(i.ver.val);
}

// ---- digit maps ----

// digitMapDescriptor = DigitMapToken EQUAL ((LBRKT digitMapValue RBRKT) /
//                      (digitMapName [LBRKT digitMapValue RBRKT]))
void Encoder::digitMapDescriptor(const MgMgcoDigMapDesc& d) {
  // Either part may be missing, but not both: a name alone refers to a digit map, a value alone
  // gives one without a name, and together the value follows the name in braces.
  if (!d.name.type.pres && !d.val.pres.pres) invalid("DigitMap without a name or a value");
  put(Tok::DigitMap, '=');
  if (d.name.type.pres) name(d.name);
  if (!d.val.pres.pres) return;
  put('{');
  digitMapValue(d.val);
  put('}');
}

// digitMapValue = ["T" COLON Timer COMMA] ["S" COLON Timer COMMA] ["L" COLON Timer COMMA]
//                 ["Z" COLON Timer COMMA] digitMap. The body as received when the
// records have it, else made from its parsed form.
void Encoder::digitMapValue(const MgMgcoDigMapVal& v) {
  // The order of this list is the order the grammar demands. With T at 16 and L at 4 the text
  // starts T:16,L:4, and the body comes after the last comma.
  for (auto [timer, letter] :
       {std::pair{&v.t, 'T'}, std::pair{&v.s, 'S'}, std::pair{&v.l, 'L'}, std::pair{&v.z, 'Z'}}) {
    if (!timer->pres) continue;
    // Only a Z timer that is present asks for version 2; maps without it can be encoded for
    // version 1.
    if (letter == 'Z') needVersion2(v2only::kZTimer);
    if (timer->val > 99) invalid("digit map timer over 99");
    put(letter);
    put(':');
    num(timer->val);
    put(',');
  }
  // The received body wins over the parsed form when a record has both. It is copied as it stands,
  // so it is checked first: other characters could end the descriptor early.
  if (v.dmIn.pres) {
    std::string_view body = bytes(v.dmIn);
    if (!isDigitMapBody(body)) invalid("bad digit map");
    return put(body);
  }
  const MgMgcoDigMap& dm = v.dm;
  if (!has(dm.num) || !dm.ds) invalid("digit map without a body");
  // Writes one position of a digit string: a letter, x for any digit, or a set in square brackets,
  // followed by a dot if the position may repeat.
  auto element = [&](const MgMgcoDigStrElem* e) {
    if (!e || !e->type.pres) invalid("bad digit map element");
    if (e->type.val == MGT_DIGSTR_LET) {
      if (!e->u.let.pres || !isDigitMapLetter(e->u.let.val)) invalid("bad digit map letter");
      put(static_cast<char>(e->u.let.val));
    } else if (e->type.val == MGT_DIGSTR_RNG && e->u.range.type.pres &&
               e->u.range.type.val == MGT_DIGMAPRNG_ANY) {
      put('x');
    } else if (e->type.val == MGT_DIGSTR_RNG && e->u.range.type.pres &&
               e->u.range.type.val == MGT_DIGMAPRNG_LET) {
      put('[');
      const MgMgcoDigMapLet& let = e->u.range.u.let;
      for (U16 i = 0; let.num.pres && i < let.num.val; ++i) {
        const MgMgcoDigRng* r = let.mapLets ? let.mapLets[i] : nullptr;
        if (!r || !r->low.pres || !isDigitMapLetter(r->low.val)) invalid("bad digit map range");
        put(static_cast<char>(r->low.val));
        // An entry without an upper end is a single letter of the set. One with both ends is
        // written with a hyphen, so the entries 1 to 3 and 7 give [1-37].
        if (!r->up.pres) continue;
        // Only digits can form a range; the letters of a digit map may stand in a set one by one.
        if (r->low.val < '0' || r->low.val > '9' || r->up.val < '0' || r->up.val > '9')
          invalid("bad digit map range");
        put('-');
        put(static_cast<char>(r->up.val));
      }
      put(']');
    } else {
      invalid("bad digit map element");
    }
    if (e->dot.pres) put('.');
  };
  // Parentheses are needed only around alternatives: the strings 12 and 3x give (12|3x), while 12
  // alone is written bare.
  if (dm.num.val > 1) put('(');
  for (U16 i = 0; i < dm.num.val; ++i) {
    if (i) put('|');
    const MgMgcoDigStr* ds = dm.ds[i];
    // An empty alternative would leave a bar with nothing beside it, so every string must have at
    // least one element.
    if (!ds || !has(ds->num) || !ds->elems) invalid("empty digit string");
    for (U16 j = 0; j < ds->num.val; ++j) element(ds->elems[j]);
  }
  if (dm.num.val > 1) put(')');
}

}  // namespace mgkit::codec::text
