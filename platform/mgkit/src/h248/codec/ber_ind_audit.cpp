// Individual audits (version 2): the IndAuditParameter choice and the
// IndAud* descriptors, to MgMgcoIndAudAuditRetParm and back.
#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_media_layout.h"
#include "h248/codec/ber_names.h"

namespace mgkit::codec::ber {

namespace {

// IndAuditParameter alternative i is the descriptor kParamTypes[i].
constexpr U8 kParamTypes[] = {MGT_MEDIADESC,  MGT_REQEVTDESC, MGT_EVBUFDESC, MGT_SIGNALSDESC,
                              MGT_DIGMAPDESC, MGT_STATSDESC,  MGT_PKGSDESC};
constexpr U32 kMaxPackageVersion = 99;

// Allocates n elements from the reader's arena and records the failure itself, so a caller that
// gets null just returns false.
template <class T>
T** alloc(Reader& r, const Tlv& t, size_t n) {
  T** arr = r.arena().elements<T>(n);
  if (!arr) r.noMemory(t.at);
  return arr;
}

bool readPropName(Reader& r, const Tlv& t, MgMgcoIndAudPropParm* out) {
  if (!expect(r, t, kTagSequence, true)) return false;
  Fields f(r, t);
  Tlv name;
  return f.req(0, &name) && readPkgdName(r, name, ItemKind::Property, &out->name) && f.done();
}

// The record has room for a value in p.parm, but the binary form carries the name alone; a value
// is refused so that it is not lost silently.
bool writePropName(Encoder& e, const MgMgcoIndAudPropParm& p) {
  if (p.parm.pkg.pkgType.pres || p.parm.val.type.pres) return e.refuse("audited property with a value");
  Scope s(e.w, kSequenceId);
  return writePkgdName(e, ctx(0), ItemKind::Property, p.name);
}

// IndAudLocalControlDescriptor { streamMode [0], reserveValue [1],
// reserveGroup [2], propertyParms [3] }, each flag a NULL.
bool readLocalControl(Reader& r, const Tlv& t, MgMgcoIndAudLclCtlDesc* out) {
  Fields f(r, t);
  Tlv flags[3], props;
  bool has[3];
  for (U32 i = 0; i < 3; ++i) has[i] = f.opt(i, &flags[i]) && readNull(r, flags[i]);
  const bool hasProps = f.opt(3, &props);
  size_t nprops = 0;
  if (!f.done() || (hasProps && !r.count(props, &nprops))) return false;
  // Each flag and each property takes one slot: a mode, a reserveGroup and two properties give 4.
  const size_t n = has[0] + has[1] + has[2] + nprops;
  if (n == 0) return r.notCarried(t, "local control audit of nothing");  // text has no LocalControl{}
  present(out->num, static_cast<U16>(n));
  if (!(out->parms = alloc<MgMgcoIndAudLocalParm>(r, t, n))) return false;
  size_t k = 0;
  // The flags' tags are the records' codes, MGT_LCLPARM_MODE .. MGT_LCLPARM_RESGRP.
  for (U8 i = 0; i < 3; ++i) {
    if (!has[i]) continue;
    // k moves on for set flags alone, so the slots fill without gaps: with flags 0 and 2 set, they
    // land in slots 0 and 1 and the properties start at 2.
    MgMgcoIndAudLocalParm* p = out->parms[k++];
    present(p->type, i);
    // Mode is marked as present while its val is left absent; writeLocalControl refuses a mode
    // whose val is set. The other two arms are plain tokens given the value 0.
    if (i == MGT_LCLPARM_MODE) present(p->u.mode.pres);
    else present(i == MGT_LCLPARM_RESVAL ? p->u.resVal : p->u.resGrp, static_cast<U8>(0));
  }
  // Without field 3, nprops is 0, so k already equals n and the loop below does not touch items.
  Items items(r, props);
  Tlv x;
  for (; k < n; ++k) {
    present(out->parms[k]->type, static_cast<U8>(MGT_LCLPARM_PROPPARM));
    if (!items.next(&x) || !readPropName(r, x, &out->parms[k]->u.propParm)) return false;
  }
  return true;
}

bool writeLocalControl(Encoder& e, U8 id, const MgMgcoIndAudLclCtlDesc& d) {
  // The arms before the properties; their codes are their tags.
  bool flag[MGT_LCLPARM_PROPPARM] = {};
  size_t nprops = 0;
  // The first pass checks every entry and sorts it into a flag or the property count; the second
  // pass below reads d.parms[i] relying on that. Records may hold the parameters in another order:
  // a reserveGroup, a property and a mode go out as tags 0, 2 and 3.
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i) {
    const MgMgcoIndAudLocalParm* p = d.parms ? d.parms[i] : nullptr;
    if (!p || !p->type.pres || p->type.val > MGT_LCLPARM_PROPPARM)
      return e.refuse("audited local control parameter missing");
    if (p->type.val == MGT_LCLPARM_MODE && p->u.mode.val.pres)
      return e.refuse("audited stream mode with a value");
    if (p->type.val < MGT_LCLPARM_PROPPARM) flag[p->type.val] = true;
    else ++nprops;
  }
  Scope s(e.w, id);
  for (U32 i = 0; i < MGT_LCLPARM_PROPPARM; ++i)
    if (flag[i]) e.w.null(ctx(i));
  // Field 3 is optional in readLocalControl, so an empty property list is left out altogether.
  if (!nprops) return true;
  Scope props(e.w, ctxCons(3));
  for (U32 i = 0; i < d.num.val; ++i)
    if (d.parms[i]->type.val == MGT_LCLPARM_PROPPARM && !writePropName(e, d.parms[i]->u.propParm))
      return false;
  return true;
}

// IndAudLocalRemoteDescriptor { propGroupID [0], propGrps [1] }; one that
// names nothing is the bare token (Local, Remote) of text.
bool readLocalRemote(Reader& r, const Tlv& t, MgMgcoIndAudLocalDesc* out) {
  Fields f(r, t);
  Tlv id, grp;
  MgMgcoIndAudPropGrp& g = out->addParms;
  if (f.opt(0, &id) && !readTkn(r, id, &g.grpId)) return false;
  if (!f.req(1, &grp) || !f.done()) return false;
  present(out->pres);
  size_t n = 0;
  if (!r.count(grp, &n)) return false;
  // pres on the descriptor without pres on the group is how the bare token is held. An id alone is
  // enough to mark the group, even with no properties.
  if (n == 0 && !g.grpId.pres) return true;
  present(g.pres);
  return readList(r, grp, &g.lst.num, &g.lst.parms, IfEmpty::Zero, readPropName);
}

bool writeLocalRemote(Encoder& e, U8 id, const MgMgcoIndAudLocalDesc& d) {
  if (d.sdp.pres) return e.refuse("audited local or remote with SDP");
  Scope s(e.w, id);
  if (d.addParms.grpId.pres) e.w.uint(ctx(0), d.addParms.grpId.val);
  // writeEach is called with no test for an empty list, since readLocalRemote requires field 1
  // even where the group id is absent.
  return writeEach(e, ctxCons(1), d.addParms.lst.num, d.addParms.lst.parms,
                   [&](const MgMgcoIndAudPropParm& p) { return writePropName(e, p); });
}

// IndAudStreamParms { localControlDescriptor [0], localDescriptor [1],
// remoteDescriptor [2] }
bool readStreamParms(Reader& r, const Tlv& t, MgMgcoIndAudStreamParm* out) {
  Fields f(r, t);
  Tlv x;
  present(out->pres);
  if (f.opt(0, &x) && !readLocalControl(r, x, &out->localControl)) return false;
  if (f.opt(1, &x) && !readLocalRemote(r, x, &out->local)) return false;
  if (f.opt(2, &x) && !readLocalRemote(r, x, &out->remote)) return false;
  return f.done();
}

bool writeStreamParms(Encoder& e, U8 id, const MgMgcoIndAudLclCtlDesc* lcl, const MgMgcoIndAudLocalDesc* loc,
                      const MgMgcoIndAudLocalDesc* rmt) {
  Scope s(e.w, id);
  return (!lcl || writeLocalControl(e, ctxCons(0), *lcl)) && (!loc || writeLocalRemote(e, ctxCons(1), *loc)) &&
         (!rmt || writeLocalRemote(e, ctxCons(2), *rmt));
}

// IndAudTerminationStateDescriptor { propertyParms [0], eventBufferControl
// [1], serviceState [2] }, the last two NULL.
bool readTermState(Reader& r, const Tlv& t, MgMgcoIndAudTermStateDesc* out) {
  Fields f(r, t);
  Tlv props, buf, svc;
  // Unlike in local control, the property list is mandatory here and may be empty, as long as a
  // flag is set; an empty list with neither flag is refused below.
  if (!f.req(0, &props)) return false;
  const bool hasBuf = f.opt(1, &buf) && readNull(r, buf), hasSvc = f.opt(2, &svc) && readNull(r, svc);
  size_t nprops = 0;
  if (!f.done() || !r.count(props, &nprops)) return false;
  const size_t n = nprops + hasBuf + hasSvc;
  if (n == 0) return r.notCarried(t, "termination state audit of nothing");  // text has no TerminationState{}
  present(out->num, static_cast<U16>(n));
  if (!(out->parms = alloc<MgMgcoIndAudTermStateParm>(r, t, n))) return false;
  Items items(r, props);
  Tlv x;
  size_t k = 0;
  // Properties take the first slots and the flags follow: two properties with both flags give
  // slots 0 and 1, then 2 for the buffer control and 3 for the service state.
  for (; k < nprops; ++k) {
    present(out->parms[k]->type, static_cast<U8>(MGT_TERMSTPARM_PROPPARM));
    if (!items.next(&x) || !readPropName(r, x, &out->parms[k]->u.propParm)) return false;
  }
  if (hasBuf) {
    present(out->parms[k]->type, static_cast<U8>(MGT_TERMSTPARM_EVTBUFCTL));
    // k moves on here so that a service state gets the next slot; without the step it would
    // overwrite this one.
    present(out->parms[k++]->u.evtBufCtl, static_cast<U8>(0));
  }
  if (hasSvc) {
    present(out->parms[k]->type, static_cast<U8>(MGT_TERMSTPARM_SVCSTATE));
    present(out->parms[k]->u.svcState.pres);
  }
  return true;
}

bool writeTermState(Encoder& e, U8 id, const MgMgcoIndAudTermStateDesc& d) {
  bool flag[MGT_TERMSTPARM_PROPPARM] = {};  // the arms before the properties
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i) {
    const MgMgcoIndAudTermStateParm* p = d.parms ? d.parms[i] : nullptr;
    if (!p || !p->type.pres || p->type.val > MGT_TERMSTPARM_PROPPARM)
      return e.refuse("audited termination state parameter missing");
    if (p->type.val == MGT_TERMSTPARM_SVCSTATE && p->u.svcState.val.pres)
      return e.refuse("audited service state with a value");
    // Flags and properties may come in any order in the record; noting the flags here lets them be
    // written after the property list, as their tags demand. Repeated flags collapse into one.
    if (p->type.val < MGT_TERMSTPARM_PROPPARM) flag[p->type.val] = true;
  }
  Scope s(e.w, id);
  {
    // The inner block ends this scope before the NULLs are written; otherwise they would land
    // inside the property list. The field is opened even with no properties, since readTermState
    // requires it.
    Scope props(e.w, ctxCons(0));
    for (U32 i = 0; d.num.pres && i < d.num.val; ++i)
      if (d.parms[i]->type.val == MGT_TERMSTPARM_PROPPARM && !writePropName(e, d.parms[i]->u.propParm))
        return false;
  }
  if (flag[MGT_TERMSTPARM_EVTBUFCTL]) e.w.null(ctx(1));
  if (flag[MGT_TERMSTPARM_SVCSTATE]) e.w.null(ctx(2));
  return true;
}

// IndAudMediaDescriptor: laid out as the media descriptor is.
struct IndAudMediaLayout {
  using Desc = MgMgcoIndAudMediaDesc;
  using Parm = MgMgcoIndAudMediaParm;
  using StreamParm = MgMgcoIndAudStreamParm;
  // readMediaLayout and writeMediaLayout are instantiated with this struct and reach the audit's
  // own readers and writers through these static forwarders.
  static bool readState(Reader& r, const Tlv& t, MgMgcoIndAudTermStateDesc* out) { return readTermState(r, t, out); }
  static bool writeState(Encoder& e, U8 id, const MgMgcoIndAudTermStateDesc& d) { return writeTermState(e, id, d); }
  static bool readStream(Reader& r, const Tlv& t, StreamParm* out) { return readStreamParms(r, t, out); }
  static bool writeStream(Encoder& e, U8 id, const MgMgcoIndAudLclCtlDesc* lcl, const MgMgcoIndAudLocalDesc* loc,
                          const MgMgcoIndAudLocalDesc* rmt) {
    return writeStreamParms(e, id, lcl, loc, rmt);
  }
  // std::tie gives references, so filling the tuple fills the stream record itself. The order,
  // local control, local, remote, is that of the tags 0 to 2 and of writeStream's pointers.
  static auto parts(StreamParm& p) { return std::tie(p.localControl, p.local, p.remote); }
  static auto parts(const StreamParm& p) { return std::tie(p.localControl, p.local, p.remote); }
  // The two kinds of part mark presence differently: local control by its count, local and remote
  // by a pres of their own. These overloads hide that.
  static bool has(const MgMgcoIndAudLclCtlDesc& l) { return l.num.pres; }
  static bool has(const MgMgcoIndAudLocalDesc& l) { return l.pres.pres; }
  static StreamParm& parms(MgMgcoIndAudStreamDesc& d) { return d.streamParm; }
  static const StreamParm& parms(const MgMgcoIndAudStreamDesc& d) { return d.streamParm; }
};

bool readMedia(Reader& r, const Tlv& t, MgMgcoIndAudMediaDesc* out) {
  return readMediaLayout<IndAudMediaLayout>(r, t, out);
}

bool writeMedia(Encoder& e, U8 id, const MgMgcoIndAudMediaDesc& m) {
  // Neither parts() nor writeStream has a slot for statistics, so they would vanish from the
  // output; they are refused before the layout code writes anything.
  for (U32 i = 0; m.num.pres && i < m.num.val; ++i)
    if (m.parms && m.parms[i] && m.parms[i]->type.val == MGT_MEDIAPAR_STRPAR &&
        m.parms[i]->u.stream.streamParm.statistics.pkg.pkgType.pres)
      return e.refuse("audited stream statistics");
  return writeMediaLayout<IndAudMediaLayout>(e, id, m);
}

// IndAudSignal { signalName [0], streamID [1] }
bool readSignal(Reader& r, const Tlv& t, MgMgcoIndAudSigReq* out) {
  Fields f(r, t);
  Tlv name, stream;
  if (!f.req(0, &name) || !readPkgdName(r, name, ItemKind::Signal, &out->name)) return false;
  if (f.opt(1, &stream)) {
    // The record keeps a list though the binary form has one optional stream, so the list holds
    // one entry or stays absent.
    if (!(out->pl.parms = alloc<MgMgcoIndAudSigPar>(r, t, 1))) return false;
    present(out->pl.num, static_cast<U16>(1));
    present(out->pl.parms[0]->type, static_cast<U8>(MGT_INDAUDSIGPAR_STREAMID));
    if (!readStreamId(r, stream, &out->pl.parms[0]->u.streamId)) return false;
  }
  return f.done();
}

bool writeSignal(Encoder& e, U8 id, const MgMgcoIndAudSigReq& s) {
  const MgMgcoIndAudSigPar* stream = nullptr;
  for (U32 i = 0; s.pl.num.pres && i < s.pl.num.val; ++i) {
    const MgMgcoIndAudSigPar* p = s.pl.parms ? s.pl.parms[i] : nullptr;
    // The test on stream refuses a second stream id: an earlier match leaves it set, and field 1
    // can hold one value.
    if (!p || !p->type.pres || p->type.val != MGT_INDAUDSIGPAR_STREAMID || stream)
      return e.refuse("audited signal parameter with no binary form");
    stream = p;
  }
  Scope sc(e.w, id);
  if (!writePkgdName(e, ctx(0), ItemKind::Signal, s.name)) return false;
  if (stream) e.w.uint(ctx(1), stream->u.streamId.val);
  return true;
}

bool readParameter(Reader& r, const Tlv& t, MgMgcoIndAudAuditRetParm* p) {
  // The entries are one byte wide, so sizeof is their number: the seven alternatives are tags 0 to
  // 6, and tag 7 is refused.
  if (t.cls != kContext || t.tag >= sizeof kParamTypes) return r.notCarried(t, "individual audit the records do not carry");
  // The tag is an index into the table, so tag 3 gives MGT_SIGNALSDESC. The switch runs on this
  // type, which writeIndAuditParameter maps back to the tag.
  present(p->type, kParamTypes[t.tag]);
  Tlv x;
  switch (p->type.val) {
    case MGT_MEDIADESC:
      return readMedia(r, t, &p->u.media);
    case MGT_REQEVTDESC: {
      // IndAudEventsDescriptor { requestID [0], pkgdName [1], streamID [2] }
      Fields f(r, t);
      present(p->u.evts.pres);
      if (f.opt(0, &x) && !readRequestId(r, x, &p->u.evts.reqId)) return false;
      if (!f.req(1, &x) || !readPkgdName(r, x, ItemKind::Event, &p->u.evts.pkgdName)) return false;
      if (f.opt(2, &x) && !readStreamId(r, x, &p->u.evts.streamId)) return false;
      return f.done();
    }
    case MGT_EVBUFDESC: {
      // IndAudEventBufferDescriptor { eventName [0], streamID [1] }
      MgMgcoIndAudEvtBufferDesc& b = p->u.evBuf;
      Fields f(r, t);
      if (!f.req(0, &x) || !readPkgdName(r, x, ItemKind::Event, &b.pkg, &b.name)) return false;
      if (f.opt(1, &x)) {
        if (!(b.lst.parms = alloc<MgMgcoIndAudEventSpecParm>(r, t, 1))) return false;
        present(b.lst.num, static_cast<U16>(1));
        present(b.lst.parms[0]->type, static_cast<U8>(MGT_EVTSPECPARM_STREAMID));
        if (!readStreamId(r, x, &b.lst.parms[0]->u.streamId)) return false;
      }
      return f.done();
    }
    case MGT_SIGNALSDESC: {
      // IndAudSignalsDescriptor CHOICE { signal [0], seqSigList [1]
      // IndAudSeqSigList { id [0], signalList [1] } }
      MgMgcoIndAudSignalsDesc& s = p->u.sig;
      Tlv alt;
      // The alternative is a CHOICE inside the context tag, so inner() unwraps it before the tag
      // that tells a signal from a list can be seen.
      if (!r.inner(t, &alt)) return false;
      if (alt.cls != kContext || alt.tag > 1) return r.notCarried(alt, "audited signals the records do not carry");
      present(s.type, static_cast<U8>(alt.tag));
      if (alt.tag == 0) return readSignal(r, alt, &s.u.req);
      Fields f(r, alt);
      if (!f.req(0, &x) || !readTkn(r, x, &s.u.lst.id)) return false;
      // The signalList field is read as one signal, not as a list, and may be absent; the record
      // has a single req for it.
      if (f.opt(1, &x) && !readSignal(r, x, &s.u.lst.req)) return false;
      return f.done();
    }
    case MGT_DIGMAPDESC: {
      // IndAudDigitMapDescriptor { digitMapName [0] }: without a name it
      // would be text's DigitMap token, which the records hold otherwise.
      Fields f(r, t);
      // done() is asked first, so a malformed element fails on its own account before the missing
      // name is reported.
      if (!f.opt(0, &x)) return f.done() && r.notCarried(t, "digit map audit without a name");
      return readDigitMapName(r, x, &p->u.dm) && f.done();
    }
    case MGT_STATSDESC: {
      // IndAudStatisticsDescriptor { statName [0] }
      Fields f(r, t);
      return f.req(0, &x) && readPkgdName(r, x, ItemKind::Statistic, &p->u.stats) && f.done();
    }
    default: {
      // IndAudPackagesDescriptor { packageName [0], packageVersion [1] }
      Fields f(r, t);
      // The table lookup lets seven types through and six have cases above, so this is
      // MGT_PKGSDESC.
      present(p->u.pkgs.pres);
      return f.req(0, &x) && readPackageName(r, x, &p->u.pkgs.name) && f.req(1, &x) &&
             readTkn(r, x, &p->u.pkgs.ver, kMaxPackageVersion) && f.done();
    }
  }
}

}  // namespace

bool readIndAuditParameters(Reader& r, const Tlv& t, MgMgcoIndAudTermAudit* out) {
  return readList(r, t, &out->num, &out->parms, IfEmpty::Zero, readParameter);
}

bool writeIndAuditParameter(Encoder& e, const MgMgcoIndAudAuditRetParm& p) {
  if (!p.type.pres) return e.refuse("audit parameter missing");
  // Searches the table in reverse of readParameter: the index found is the alternative's tag, so
  // MGT_STATSDESC gives 5. The bound ends the search for a type not in the table.
  U8 alt = 0;
  while (alt < sizeof kParamTypes && kParamTypes[alt] != p.type.val) ++alt;
  if (alt == sizeof kParamTypes) return e.refuse("audit parameter with no binary form");
  const U8 id = ctxCons(alt);
  switch (p.type.val) {
    case MGT_MEDIADESC:
      return writeMedia(e, id, p.u.media);
    case MGT_REQEVTDESC: {
      Scope s(e.w, id);
      if (p.u.evts.reqId.type.pres && !writeRequestId(e, ctx(0), p.u.evts.reqId)) return false;
      if (!writePkgdName(e, ctx(1), ItemKind::Event, p.u.evts.pkgdName)) return false;
      if (p.u.evts.streamId.pres) e.w.uint(ctx(2), p.u.evts.streamId.val);
      return true;
    }
    case MGT_EVBUFDESC: {
      const MgMgcoIndAudEvtBufferDesc& b = p.u.evBuf;
      const MgMgcoIndAudEventSpecParm* stream = nullptr;
      for (U32 i = 0; b.lst.num.pres && i < b.lst.num.val; ++i) {
        const MgMgcoIndAudEventSpecParm* sp = b.lst.parms ? b.lst.parms[i] : nullptr;
        if (!sp || !sp->type.pres || sp->type.val != MGT_EVTSPECPARM_STREAMID || stream)
          return e.refuse("audited event buffer parameter with no binary form");
        stream = sp;
      }
      Scope s(e.w, id);
      if (!writePkgdName(e, ctx(0), ItemKind::Event, b.pkg, b.name)) return false;
      if (stream) e.w.uint(ctx(1), stream->u.streamId.val);
      return true;
    }
    case MGT_SIGNALSDESC: {
      const MgMgcoIndAudSignalsDesc& sg = p.u.sig;
      if (!sg.type.pres || sg.type.val > MGT_INDAUDSIG_LST) return e.refuse("audited signals missing");
      Scope s(e.w, id);
      if (sg.type.val == MGT_INDAUDSIG_REQ) return writeSignal(e, ctxCons(0), sg.u.req);
      if (!sg.u.lst.id.pres) return e.refuse("audited signal list without an id");
      Scope l(e.w, ctxCons(1));
      e.w.uint(ctx(0), sg.u.lst.id.val);
      // The signal in the list is optional, and the presence of its package type is the sign that
      // there is one.
      return !sg.u.lst.req.name.pkg.pkgType.pres || writeSignal(e, ctxCons(1), sg.u.lst.req);
    }
    case MGT_DIGMAPDESC: {
      Scope s(e.w, id);
      return !p.u.dm.type.pres || writeDigitMapName(e, ctx(0), p.u.dm);
    }
    case MGT_STATSDESC: {
      Scope s(e.w, id);
      return writePkgdName(e, ctx(0), ItemKind::Statistic, p.u.stats);
    }
    default: {
      // Tested before the scope opens. Both fields are mandatory to the reader, so a version is
      // demanded here rather than left out.
      if (!p.u.pkgs.ver.pres || p.u.pkgs.ver.val > kMaxPackageVersion) return e.refuse("package without a version of 0 to 99");
      Scope s(e.w, id);
      if (!writePackageName(e, ctx(0), p.u.pkgs.name)) return false;
      e.w.uint(ctx(1), p.u.pkgs.ver.val);
      return true;
    }
  }
}

}  // namespace mgkit::codec::ber
