// Media descriptors (termination state, streams, local control, local and
// remote), modem and multiplex descriptors.
#include "codec/ber_constructs.h"
#include "codec/ber_sdp.h"
#include "codec/ber_termid.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::ber {

namespace {

// Highest values accepted by the readers. The modem and multiplex writers refuse records above
// theirs too, so what they write stays within the limits their readers pass on.
constexpr U32 kMaxStreamMode = MGT_STREAMMODE_LOOPBACK;
constexpr U32 kMaxEventBufferControl = MGT_EVTBUFCTL_LOCKSTEP;
constexpr U32 kMaxServiceState = MGT_SVCSTATE_INSVC;
constexpr U32 kMaxModemType = MGT_MODEMTYPE_SYNCHISDN;
constexpr U32 kMaxMuxType = MGT_MUXTYPE_NX64K;

// ---- LocalControlDescriptor { streamMode [0], reserveValue [1],
// reserveGroup [2], propertyParms [3] } ----

bool readLocalControl(Reader& r, const Tlv& t, MgMgcoLclCtlDesc* out) {
  Fields f(r, t);
  Tlv mode, resVal, resGrp, props;
  const bool hasMode = f.opt(0, &mode), hasVal = f.opt(1, &resVal), hasGrp = f.opt(2, &resGrp);
  // The property list is mandatory while the three fields before it are optional. All four are
  // collected before anything is stored, because the size of the array depends on which are there.
  if (!f.req(3, &props) || !f.done()) return false;
  size_t nprops = 0;
  if (!r.count(props, &nprops)) return false;
  // Each optional field that is there adds one. A mode, a reserveGroup and two properties give 1 +
  // 0 + 1 + 2 = 4 slots, filled in the order mode, value, group, properties.
  const size_t n = hasMode + hasVal + hasGrp + nprops;
  present(out->num, static_cast<U16>(n));
  // An empty descriptor is accepted: num is present with 0 and no array is allocated.
  if (n == 0) return true;
  if (!(out->parms = r.arena().elements<MgMgcoLocalParm>(n))) return r.fail(kOutOfMemory, t.at, "no memory for the message");
  size_t i = 0;
  bool flag = false;
  if (hasMode) {
    MgMgcoLocalParm* p = out->parms[i++];
    // The type selects the union member: 0 mode, 1 resVal, 2 resGrp, 3 propParm. writeLocalControl
    // relies on the same numbers.
    present(p->type, static_cast<U8>(0));
    if (!readEnumTkn(r, mode, kMaxStreamMode, &p->u.mode)) return false;
  }
  if (hasVal) {
    MgMgcoLocalParm* p = out->parms[i++];
    present(p->type, static_cast<U8>(1));
    if (!readBool(r, resVal, &flag)) return false;
    present(p->u.resVal, static_cast<U8>(flag));
  }
  if (hasGrp) {
    MgMgcoLocalParm* p = out->parms[i++];
    present(p->type, static_cast<U8>(2));
    if (!readBool(r, resGrp, &flag)) return false;
    present(p->u.resGrp, static_cast<U8>(flag));
  }
  Items items(r, props);
  Tlv x;
  // i carries on after the single fields, so exactly nprops slots are left for the properties.
  for (; i < n; ++i) {
    MgMgcoLocalParm* p = out->parms[i];
    present(p->type, static_cast<U8>(3));
    if (!items.next(&x) || !expect(r, x, kTagSequence, true) || !readPropertyParm(r, x, &p->u.propParm)) return false;
  }
  return true;
}

// Works in two passes. The first checks every parameter and sorts the single ones by type, the
// second writes them in tag order, so the records may hold them in any order.
bool writeLocalControl(Encoder& e, U8 id, const MgMgcoLclCtlDesc& d) {
  const MgMgcoLocalParm* single[3] = {};
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i) {
    const MgMgcoLocalParm* p = d.parms ? d.parms[i] : nullptr;
    // The later loop reads d.parms[i] without a null check and counts on this test having passed
    // for every index.
    if (!p || !p->type.pres || p->type.val > 3) return e.refuse("local control parameter missing");
    if (p->type.val < 3 && single[p->type.val]) return e.refuse("local control parameter given twice");
    if (p->type.val < 3) single[p->type.val] = p;
  }
  Scope s(e.w, id);
  if (single[0]) e.w.uint(ctx(0), single[0]->u.mode.val);
  if (single[1]) e.w.boolean(ctx(1), single[1]->u.resVal.val);
  if (single[2]) e.w.boolean(ctx(2), single[2]->u.resGrp.val);
  // Opened even when there are no properties, because readLocalControl requires field 3. Being
  // declared after s, it is closed first, so its length is settled before the outer one is
  // computed.
  Scope props(e.w, ctxCons(3));
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i)
    if (d.parms[i]->type.val == 3 && !writePropertyParm(e, kSequenceId, d.parms[i]->u.propParm)) return false;
  return true;
}

// ---- TerminationStateDescriptor { propertyParms [0], eventBufferControl
// [1], serviceState [2] } ----

bool readTermState(Reader& r, const Tlv& t, MgMgcoTermStateDesc* out) {
  Fields f(r, t);
  Tlv props, buf, svc;
  if (!f.req(0, &props)) return false;
  const bool hasBuf = f.opt(1, &buf), hasSvc = f.opt(2, &svc);
  if (!f.done()) return false;
  size_t nprops = 0;
  if (!r.count(props, &nprops)) return false;
  // Here the properties take the first slots and the single fields follow, the reverse of the
  // local control array. Two properties and a service state give n = 3, with the service state in
  // slot 2.
  const size_t n = nprops + hasBuf + hasSvc;
  present(out->num, static_cast<U16>(n));
  if (n == 0) return true;
  if (!(out->trmStPar = r.arena().elements<MgMgcoTermStateParm>(n)))
    return r.fail(kOutOfMemory, t.at, "no memory for the message");
  Items items(r, props);
  Tlv x;
  size_t i = 0;
  for (; i < nprops; ++i) {
    MgMgcoTermStateParm* p = out->trmStPar[i];
    // Record types and wire tags differ in this descriptor: tag 0 becomes type 2, tag 1 becomes
    // type 0 and tag 2 becomes type 1. Mixing them up would select the wrong union member.
    present(p->type, static_cast<U8>(2));
    if (!items.next(&x) || !expect(r, x, kTagSequence, true) || !readPropertyParm(r, x, &p->u.propParm)) return false;
  }
  if (hasBuf) {
    MgMgcoTermStateParm* p = out->trmStPar[i++];
    present(p->type, static_cast<U8>(0));
    if (!readEnumTkn(r, buf, kMaxEventBufferControl, &p->u.evtBufCtl)) return false;
  }
  if (hasSvc) {
    MgMgcoTermStateParm* p = out->trmStPar[i++];
    present(p->type, static_cast<U8>(1));
    if (!readEnumTkn(r, svc, kMaxServiceState, &p->u.svcState)) return false;
  }
  return true;
}

// Checks and sorts the parameters first, as writeLocalControl does, so that the loop over the
// properties can use each pointer directly and each single field is written at most once.
bool writeTermState(Encoder& e, U8 id, const MgMgcoTermStateDesc& d) {
  const MgMgcoTermStateParm* single[2] = {};
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i) {
    const MgMgcoTermStateParm* p = d.trmStPar ? d.trmStPar[i] : nullptr;
    if (!p || !p->type.pres || p->type.val > 2) return e.refuse("termination state parameter missing");
    if (p->type.val < 2 && single[p->type.val]) return e.refuse("termination state parameter given twice");
    if (p->type.val < 2) single[p->type.val] = p;
  }
  Scope s(e.w, id);
  {
    // The inner block ends this scope before the next fields are written. Without it the buffer
    // control and service state would land inside the property list.
    Scope props(e.w, ctxCons(0));
    for (U32 i = 0; d.num.pres && i < d.num.val; ++i)
      if (d.trmStPar[i]->type.val == 2 && !writePropertyParm(e, kSequenceId, d.trmStPar[i]->u.propParm)) return false;
  }
  // Type 0 goes out under tag 1 and type 1 under tag 2, the inverse of the mapping in
  // readTermState.
  if (single[0]) e.w.uint(ctx(1), single[0]->u.evtBufCtl.val);
  if (single[1]) e.w.uint(ctx(2), single[1]->u.svcState.val);
  return true;
}

// ---- StreamParms { localControlDescriptor [0], localDescriptor [1],
// remoteDescriptor [2] } ----

bool readStreamParms(Reader& r, const Tlv& t, MgMgcoStreamParm* out) {
  Fields f(r, t);
  Tlv x;
  // Set before any part is read, so a stream with none of its three parts still counts as present.
  present(out->pres);
  if (f.opt(0, &x) && !readLocalControl(r, x, &out->lcl)) return false;
  if (f.opt(1, &x) && !readLocalRemote(r, x, &out->loc)) return false;
  if (f.opt(2, &x) && !readLocalRemote(r, x, &out->rmt)) return false;
  return f.done();
}

// A null pointer leaves that part out. The chain stops at the first part that is refused, and the
// scope closes the element either way.
bool writeStreamParms(Encoder& e, U8 id, const MgMgcoLclCtlDesc* lcl, const MgMgcoLocalDesc* loc,
                      const MgMgcoLocalDesc* rmt) {
  Scope s(e.w, id);
  return (!lcl || writeLocalControl(e, ctxCons(0), *lcl)) && (!loc || writeLocalRemote(e, ctxCons(1), *loc)) &&
         (!rmt || writeLocalRemote(e, ctxCons(2), *rmt));
}

// Takes the slot at *i, stamps its type and moves *i on; the caller fills the matching union
// member. There is no bounds check: the caller must have counted the slot into the array
// beforehand.
MgMgcoMediaPar* nextPar(Reader& r, MgMgcoMediaDesc* out, size_t* i, U8 type) {
  MgMgcoMediaPar* p = out->parms[(*i)++];
  present(p->type, type);
  (void)r;
  return p;
}

}  // namespace

// MediaDescriptor { termStateDescr [0], streams [1] CHOICE { oneStream [0],
// multiStream [1] } }: the termination state first, then one element per
// part of a single stream, or one per stream descriptor.
bool readMediaDescriptor(Reader& r, const Tlv& t, MgMgcoMediaDesc* out) {
  Fields f(r, t);
  Tlv ts, sw, streams;
  const bool hasTs = f.opt(0, &ts);
  const bool hasStreams = f.opt(1, &sw);
  // Field 1 wraps a CHOICE, so the element that matters is the one inside it; its own tag tells a
  // single stream (0) from a list of streams (1).
  if (!f.done() || (hasStreams && !r.inner(sw, &streams))) return false;
  if (hasStreams && (streams.cls != kContext || streams.tag > 1)) return r.notCarried(streams, "streams the records do not carry");
  // Count the parts first: a single stream's parts, or the stream descriptors.
  size_t n = hasTs, parts[3] = {};
  // A single stream is decoded into this local first, because the array cannot be sized until it
  // is known which of the three parts came.
  MgMgcoStreamParm one{};
  if (hasStreams && streams.tag == 0) {
    if (!readStreamParms(r, streams, &one)) return false;
    // The local control record is judged by its num token, which readLocalControl marks present
    // even for zero parameters. An empty local control therefore still gets an element. The
    // presence bytes are added up as counts, so they have to be 0 or 1.
    parts[0] = one.lcl.num.pres;
    parts[1] = one.loc.pres.pres;
    parts[2] = one.rmt.pres.pres;
    n += parts[0] + parts[1] + parts[2];
  } else if (hasStreams) {
    size_t k = 0;
    if (!r.count(streams, &k)) return false;
    n += k;
  }
  present(out->num, static_cast<U16>(n));
  if (n == 0) return true;
  if (!(out->parms = r.arena().elements<MgMgcoMediaPar>(n))) return r.fail(kOutOfMemory, t.at, "no memory for the message");
  size_t i = 0;
  if (hasTs && !readTermState(r, ts, &nextPar(r, out, &i, MGT_MEDIAPAR_TERMST)->u.termState)) return false;
  // The copy takes over the pointers in the record; the parameter array behind them stays where
  // the arena put it.
  if (parts[0]) nextPar(r, out, &i, MGT_MEDIAPAR_LOCCTL)->u.locCtl = one.lcl;
  if (parts[1]) nextPar(r, out, &i, MGT_MEDIAPAR_LOCAL)->u.local = one.loc;
  if (parts[2]) nextPar(r, out, &i, MGT_MEDIAPAR_REMOTE)->u.remote = one.rmt;
  if (!hasStreams || streams.tag == 0) return true;
  Items items(r, streams);
  Tlv sd;
  // Starts at 1 when a termination state took the first slot. With one and three stream
  // descriptors, n is 4 and this loop fills slots 1 to 3.
  while (i < n) {
    MgMgcoStreamDesc& d = nextPar(r, out, &i, MGT_MEDIAPAR_STRPAR)->u.stream;
    if (!items.next(&sd) || !expect(r, sd, kTagSequence, true)) return false;
    Fields sf(r, sd);
    Tlv sid, sp;
    // Both the stream id and its parameters are mandatory, though the parameters themselves may be
    // empty.
    if (!sf.req(0, &sid) || !readStreamId(r, sid, &d.streamId) || !sf.req(1, &sp) ||
        !readStreamParms(r, sp, &d.sl) || !sf.done())
      return false;
    present(d.pres);
  }
  return true;
}

bool writeMediaDescriptor(Encoder& e, U8 id, const MgMgcoMediaDesc& m) {
  // Indexed by parameter type. The call for a single stream below uses 0, 1 and 2 directly, so
  // those must remain the values of the local control, local and remote types.
  const MgMgcoMediaPar* single[5] = {};
  size_t streams = 0;
  for (U32 i = 0; m.num.pres && i < m.num.val; ++i) {
    const MgMgcoMediaPar* p = m.parms ? m.parms[i] : nullptr;
    if (!p || !p->type.pres || p->type.val > MGT_MEDIAPAR_TERMST) return e.refuse("media parameter missing");
    if (p->type.val == MGT_MEDIAPAR_STRPAR) {
      ++streams;
      continue;
    }
    if (single[p->type.val]) return e.refuse("media parameter given twice");
    single[p->type.val] = p;
  }
  const bool oneStream = single[MGT_MEDIAPAR_LOCCTL] || single[MGT_MEDIAPAR_LOCAL] || single[MGT_MEDIAPAR_REMOTE];
  // The wire form is a choice between one unnamed stream and a list of named ones, so records
  // holding both have no encoding.
  if (oneStream && streams) return e.refuse("stream parameters beside stream descriptors");
  Scope s(e.w, id);
  if (single[MGT_MEDIAPAR_TERMST] && !writeTermState(e, ctxCons(0), single[MGT_MEDIAPAR_TERMST]->u.termState))
    return false;
  // With no stream content the whole streams field is left out, which readMediaDescriptor accepts
  // as an optional field.
  if (!oneStream && !streams) return true;
  Scope sw(e.w, ctxCons(1));
  if (oneStream)
    return writeStreamParms(e, ctxCons(0), single[0] ? &single[0]->u.locCtl : nullptr,
                            single[1] ? &single[1]->u.local : nullptr, single[2] ? &single[2]->u.remote : nullptr);
  Scope multi(e.w, ctxCons(1));
  // num needs no presence test here: reaching this loop means the first pass counted at least one
  // stream descriptor.
  for (U32 i = 0; i < m.num.val; ++i) {
    if (m.parms[i]->type.val != MGT_MEDIAPAR_STRPAR) continue;
    const MgMgcoStreamDesc& d = m.parms[i]->u.stream;
    // Headers are already in the buffer at this point, so a refusal leaves partial output behind.
    // The false result and Encoder::ok tell it from a complete message.
    if (!d.streamId.pres) return e.refuse("stream descriptor without a stream id");
    Scope sd(e.w, kSequenceId);
    e.w.uint(ctx(0), d.streamId.val);
    if (!writeStreamParms(e, ctxCons(1), d.sl.lcl.num.pres ? &d.sl.lcl : nullptr, d.sl.loc.pres.pres ? &d.sl.loc : nullptr,
                          d.sl.rmt.pres.pres ? &d.sl.rmt : nullptr))
      return false;
  }
  return true;
}

// ModemDescriptor { mtl [0] SEQUENCE OF ModemType, mpl [1], nonStandardData [2] }
bool readModemDescriptor(Reader& r, const Tlv& t, MgMgcoModemDesc* out) {
  Fields f(r, t);
  Tlv mtl, mpl, nsd;
  // The type list and the property list are both mandatory, and writeModemDescriptor writes both
  // on success.
  if (!f.req(0, &mtl) || !f.req(1, &mpl)) return false;
  if (f.opt(2, &nsd) && !readNonStandardData(r, nsd, &out->extn)) return false;
  if (!f.done()) return false;
  present(out->pres);
  return readList(r, mtl, &out->mtl.num, &out->mtl.mts, false,
                  [](Reader& rr, const Tlv& x, MgMgcoModemType* m) {
                    return expect(rr, x, kTagEnumerated, false) && readEnumTkn(rr, x, kMaxModemType, &m->type);
                  }) &&
         readPropertyParms(r, mpl, &out->mpl, false);
}

bool writeModemDescriptor(Encoder& e, U8 id, const MgMgcoModemDesc& m) {
  Scope s(e.w, id);
  if (!writeEach(e, ctxCons(0), m.mtl.num, m.mtl.mts, [&](const MgMgcoModemType& t) {
        if (!t.type.pres || t.type.val > kMaxModemType) return e.refuse("modem type with no binary form");
        // Elements of the type list carry the universal ENUMERATED identifier, not a context tag,
        // and the reader expects just that.
        e.w.uint(kEnumeratedId, t.type.val);
        return true;
      }))
    return false;
  if (!writePropertyParms(e, ctxCons(1), m.mpl)) return false;
  return !m.extn.pres.pres || writeNonStandardData(e, ctxCons(2), m.extn);
}

// MuxDescriptor { muxType [0], termList [1], nonStandardData [2] }
bool readMuxDescriptor(Reader& r, const Tlv& t, MgMgcoMuxDesc* out) {
  Fields f(r, t);
  Tlv type, list, nsd;
  if (!f.req(0, &type) || !readEnumTkn(r, type, kMaxMuxType, &out->type) || !f.req(1, &list)) return false;
  // The record has no place for this data, so its presence is reported through notCarried instead
  // of being dropped silently.
  if (f.opt(2, &nsd)) return r.notCarried(nsd, "multiplex non-standard data");
  present(out->pres);
  return f.done() && readTermIdList(r, list, &out->tl);
}

bool writeMuxDescriptor(Encoder& e, U8 id, const MgMgcoMuxDesc& m) {
  // Checked before the element is opened, so this refusal adds nothing to the buffer.
  if (!m.type.pres || m.type.val > kMaxMuxType) return e.refuse("multiplex type with no binary form");
  Scope s(e.w, id);
  e.w.uint(ctx(0), m.type.val);
  return writeTermIdList(e, ctxCons(1), m.tl);
}

}  // namespace mgkit::codec::ber
