// Media descriptors (termination state, streams, local control, local and
// remote), modem and multiplex descriptors.
#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_media_layout.h"
#include "h248/codec/ber_sdp.h"
#include "h248/codec/ber_termid.h"
#include "h248/codec/version_rules.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::ber {

namespace {

// Readers take these as the highest value accepted for each enumeration. The modem and multiplex
// writers test against the same constants, so changing one of those two moves both directions
// together.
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
  // The initialisers run left to right, so the optional fields are asked for in ascending tag
  // order, before the required [3].
  const bool hasMode = f.opt(0, &mode), hasVal = f.opt(1, &resVal), hasGrp = f.opt(2, &resGrp);
  if (!f.req(3, &props) || !f.done()) return false;
  size_t nprops = 0;
  if (!r.count(props, &nprops)) return false;
  // Each flag adds 0 or 1: a mode and a reserveGroup with two properties give 1 + 0 + 1 + 2 = 4
  // elements.
  const size_t n = hasMode + hasVal + hasGrp + nprops;
  if (n == 0) return r.notCarried(t, "local control of nothing");  // text has no LocalControl{}
  present(out->num, static_cast<U16>(n));
  if (!(out->parms = r.arena().elements<MgMgcoLocalParm>(n))) return r.noMemory(t.at);
  size_t i = 0;
  bool flag = false;
  // Elements are filled in wire order, and i moves on only for a field that is there, so no slot
  // is left empty between them.
  if (hasMode) {
    MgMgcoLocalParm* p = out->parms[i++];
    present(p->type, static_cast<U8>(MGT_LCLPARM_MODE));
    if (!readEnumTkn(r, mode, kMaxStreamMode, &p->u.mode)) return false;
  }
  if (hasVal) {
    MgMgcoLocalParm* p = out->parms[i++];
    present(p->type, static_cast<U8>(MGT_LCLPARM_RESVAL));
    if (!readBool(r, resVal, &flag)) return false;
    present(p->u.resVal, static_cast<U8>(flag));
  }
  if (hasGrp) {
    MgMgcoLocalParm* p = out->parms[i++];
    present(p->type, static_cast<U8>(MGT_LCLPARM_RESGRP));
    if (!readBool(r, resGrp, &flag)) return false;
    present(p->u.resGrp, static_cast<U8>(flag));
  }
  Items items(r, props);
  Tlv x;
  // i goes on from the last single field, so this runs exactly nprops times; with n = 4 and two
  // fields before it, it fills slots 2 and 3.
  for (; i < n; ++i) {
    MgMgcoLocalParm* p = out->parms[i];
    present(p->type, static_cast<U8>(MGT_LCLPARM_PROPPARM));
    if (!items.next(&x) || !expect(r, x, kTagSequence, true) || !readPropertyParm(r, x, &p->u.propParm)) return false;
  }
  return true;
}

// The records may list their parameters in any order, while the wire order is fixed. A first pass
// checks each element and sorts the single fields by type; output starts after that, and a second
// pass writes the properties in record order.
bool writeLocalControl(Encoder& e, U8 id, const MgMgcoLclCtlDesc& d) {
  // The arms before the properties, one each.
  const MgMgcoLocalParm* single[MGT_LCLPARM_PROPPARM] = {};
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i) {
    const MgMgcoLocalParm* p = d.parms ? d.parms[i] : nullptr;
    // This check also keeps single[] in range: a type below MGT_LCLPARM_PROPPARM is an index into
    // it, and one above is refused here.
    if (!p || !p->type.pres || p->type.val > MGT_LCLPARM_PROPPARM)
      return e.refuse("local control parameter missing");
    // A property may occur many times, but the other types have one field each on the wire, so a
    // second one has nowhere to go.
    if (p->type.val < MGT_LCLPARM_PROPPARM && single[p->type.val])
      return e.refuse("local control parameter given twice");
    if (p->type.val < MGT_LCLPARM_PROPPARM) single[p->type.val] = p;
  }
  Scope s(e.w, id);
  if (single[MGT_LCLPARM_MODE]) e.w.uint(ctx(0), single[MGT_LCLPARM_MODE]->u.mode.val);
  if (single[MGT_LCLPARM_RESVAL]) e.w.boolean(ctx(1), single[MGT_LCLPARM_RESVAL]->u.resVal.val);
  if (single[MGT_LCLPARM_RESGRP]) e.w.boolean(ctx(2), single[MGT_LCLPARM_RESGRP]->u.resGrp.val);
  // The list is opened even when there are no properties, because the reader requires [3].
  Scope props(e.w, ctxCons(3));
  // parms[i] is used without a null test here because the first pass has already refused a missing
  // array, element or type.
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i)
    if (d.parms[i]->type.val == MGT_LCLPARM_PROPPARM &&
        !writePropertyParm(e, kSequenceId, d.parms[i]->u.propParm))
      return false;
  return true;
}

// ---- TerminationStateDescriptor { propertyParms [0], eventBufferControl
// [1], serviceState [2] } ----

bool readTermState(Reader& r, const Tlv& t, MgMgcoTermStateDesc* out) {
  Fields f(r, t);
  Tlv props, buf, svc;
  // Unlike in local control, the property list is field [0] here, so it is asked for first and its
  // elements come first in the records.
  if (!f.req(0, &props)) return false;
  const bool hasBuf = f.opt(1, &buf), hasSvc = f.opt(2, &svc);
  if (!f.done()) return false;
  size_t nprops = 0;
  if (!r.count(props, &nprops)) return false;
  // Three properties and a service state give n = 4: the properties take slots 0 to 2 and the
  // service state slot 3.
  const size_t n = nprops + hasBuf + hasSvc;
  if (n == 0) return r.notCarried(t, "termination state of nothing");  // text has no TerminationState{}
  present(out->num, static_cast<U16>(n));
  if (!(out->trmStPar = r.arena().elements<MgMgcoTermStateParm>(n)))
    return r.noMemory(t.at);
  Items items(r, props);
  Tlv x;
  size_t i = 0;
  // The bound is nprops, not n, since the slots after the properties belong to the two optional
  // fields below.
  for (; i < nprops; ++i) {
    MgMgcoTermStateParm* p = out->trmStPar[i];
    present(p->type, static_cast<U8>(MGT_TERMSTPARM_PROPPARM));
    if (!items.next(&x) || !expect(r, x, kTagSequence, true) || !readPropertyParm(r, x, &p->u.propParm)) return false;
  }
  if (hasBuf) {
    MgMgcoTermStateParm* p = out->trmStPar[i++];
    present(p->type, static_cast<U8>(MGT_TERMSTPARM_EVTBUFCTL));
    if (!readEnumTkn(r, buf, kMaxEventBufferControl, &p->u.evtBufCtl)) return false;
  }
  if (hasSvc) {
    MgMgcoTermStateParm* p = out->trmStPar[i++];
    present(p->type, static_cast<U8>(MGT_TERMSTPARM_SVCSTATE));
    if (!readEnumTkn(r, svc, kMaxServiceState, &p->u.svcState)) return false;
  }
  return true;
}

// Works in two passes as writeLocalControl does: check and sort the single fields by type, then
// write. A refusal in the first pass comes before anything has been output.
bool writeTermState(Encoder& e, U8 id, const MgMgcoTermStateDesc& d) {
  // The arms before the properties, one each.
  const MgMgcoTermStateParm* single[MGT_TERMSTPARM_PROPPARM] = {};
  for (U32 i = 0; d.num.pres && i < d.num.val; ++i) {
    const MgMgcoTermStateParm* p = d.trmStPar ? d.trmStPar[i] : nullptr;
    if (!p || !p->type.pres || p->type.val > MGT_TERMSTPARM_PROPPARM)
      return e.refuse("termination state parameter missing");
    if (p->type.val < MGT_TERMSTPARM_PROPPARM && single[p->type.val])
      return e.refuse("termination state parameter given twice");
    if (p->type.val < MGT_TERMSTPARM_PROPPARM) single[p->type.val] = p;
  }
  Scope s(e.w, id);
  {
    // The inner block closes the property list before [1] and [2] are written; without it they
    // would land inside the list instead of beside it.
    Scope props(e.w, ctxCons(0));
    for (U32 i = 0; d.num.pres && i < d.num.val; ++i)
      if (d.trmStPar[i]->type.val == MGT_TERMSTPARM_PROPPARM &&
          !writePropertyParm(e, kSequenceId, d.trmStPar[i]->u.propParm))
        return false;
  }
  if (single[MGT_TERMSTPARM_EVTBUFCTL]) e.w.uint(ctx(1), single[MGT_TERMSTPARM_EVTBUFCTL]->u.evtBufCtl.val);
  if (single[MGT_TERMSTPARM_SVCSTATE]) e.w.uint(ctx(2), single[MGT_TERMSTPARM_SVCSTATE]->u.svcState.val);
  return true;
}

// ---- StreamParms { localControlDescriptor [0], localDescriptor [1],
// remoteDescriptor [2] } ----

bool readStreamParms(Reader& r, const Tlv& t, MgMgcoStreamParm* out) {
  Fields f(r, t);
  Tlv x;
  // Set even when none of the three parts follows. Such a stream reads successfully here, and
  // readMediaLayout refuses it by asking has() for each part.
  present(out->pres);
  // One Tlv serves all three fields because each is read in full before the next is asked for.
  if (f.opt(0, &x) && !readLocalControl(r, x, &out->lcl)) return false;
  if (f.opt(1, &x) && !readLocalRemote(r, x, &out->loc)) return false;
  if (f.opt(2, &x) && !readLocalRemote(r, x, &out->rmt)) return false;
  return f.done();
}

// A null pointer means the part is left out. The chain stops at the first writer that fails and
// keeps the parts in tag order.
bool writeStreamParms(Encoder& e, U8 id, const MgMgcoLclCtlDesc* lcl, const MgMgcoLocalDesc* loc,
                      const MgMgcoLocalDesc* rmt) {
  Scope s(e.w, id);
  return (!lcl || writeLocalControl(e, ctxCons(0), *lcl)) && (!loc || writeLocalRemote(e, ctxCons(1), *loc)) &&
         (!rmt || writeLocalRemote(e, ctxCons(2), *rmt));
}

// Binds the shared media templates to the records of an ordinary media descriptor. The member
// names and signatures are what readMediaLayout and writeMediaLayout call, so they must change
// together with those templates.
struct MediaLayout {
  using Desc = MgMgcoMediaDesc;
  using Parm = MgMgcoMediaPar;
  using StreamParm = MgMgcoStreamParm;
  static bool readState(Reader& r, const Tlv& t, MgMgcoTermStateDesc* out) { return readTermState(r, t, out); }
  static bool writeState(Encoder& e, U8 id, const MgMgcoTermStateDesc& d) { return writeTermState(e, id, d); }
  static bool readStream(Reader& r, const Tlv& t, StreamParm* out) { return readStreamParms(r, t, out); }
  static bool writeStream(Encoder& e, U8 id, const MgMgcoLclCtlDesc* lcl, const MgMgcoLocalDesc* loc,
                          const MgMgcoLocalDesc* rmt) {
    return writeStreamParms(e, id, lcl, loc, rmt);
  }
  // std::tie yields references, so the templates work on the parts inside the record itself and
  // may pass their addresses to writeStream.
  static auto parts(StreamParm& p) { return std::tie(p.lcl, p.loc, p.rmt); }
  static auto parts(const StreamParm& p) { return std::tie(p.lcl, p.loc, p.rmt); }
  // Local control has no presence flag tested here; its element count being present stands for the
  // whole, and readLocalControl sets that count once it knows there is at least one parameter.
  static bool has(const MgMgcoLclCtlDesc& l) { return l.num.pres; }
  static bool has(const MgMgcoLocalDesc& l) { return l.pres.pres; }
  static StreamParm& parms(MgMgcoStreamDesc& d) { return d.sl; }
  static const StreamParm& parms(const MgMgcoStreamDesc& d) { return d.sl; }
};

}  // namespace

// A single stream is spread over several elements: a termination state with one stream of local
// control and remote reads as three, in that order.
bool readMediaDescriptor(Reader& r, const Tlv& t, MgMgcoMediaDesc* out) {
  return readMediaLayout<MediaLayout>(r, t, out);
}

// Local control, local or remote elements select the oneStream form and stream elements the
// multiStream form; a record holding both kinds is refused.
bool writeMediaDescriptor(Encoder& e, U8 id, const MgMgcoMediaDesc& m) {
  return writeMediaLayout<MediaLayout>(e, id, m);
}

// ModemDescriptor { mtl [0] SEQUENCE OF ModemType, mpl [1], nonStandardData [2] }
bool readModemDescriptor(Reader& r, const Tlv& t, MgMgcoModemDesc* out) {
  Fields f(r, t);
  Tlv mtl, mpl, nsd;
  // Both lists must be on the wire. Their contents are read further down, after the field order
  // has been checked.
  if (!f.req(0, &mtl) || !f.req(1, &mpl)) return false;
  if (f.opt(2, &nsd) && !readNonStandardData(r, nsd, &out->extn)) return false;
  if (!f.done()) return false;
  present(out->pres);
  // A modem list without types is reported as not carried, and the property list is read only if
  // the types were.
  return readList(r, mtl, &out->mtl.num, &out->mtl.mts, IfEmpty::NotCarried,
                  [](Reader& rr, const Tlv& x, MgMgcoModemType* m) {
                    // Items of a SEQUENCE OF carry their universal tag, so it is checked here
                    // before the value; the enumerations in the descriptors above are told by
                    // their context tag instead.
                    return expect(rr, x, kTagEnumerated, false) && readEnumTkn(rr, x, kMaxModemType, &m->type);
                  }) &&
         readPropertyParms(r, mpl, &out->mpl);
}

bool writeModemDescriptor(Encoder& e, U8 id, const MgMgcoModemDesc& m) {
  Scope s(e.w, id);
  if (!writeEach(e, ctxCons(0), m.mtl.num, m.mtl.mts, [&](const MgMgcoModemType& t) {
        // The same limit as in the reader, so a type that could not be read back is not written.
        if (!t.type.pres || t.type.val > kMaxModemType) return e.refuse("modem type with no binary form");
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
  // The type is read before it is compared, and the version test is given its element so that a
  // refusal concerns the type and not the whole descriptor.
  if (!f.req(0, &type) || !readEnumTkn(r, type, kMaxMuxType, &out->type) ||
      (out->type.val == MGT_MUXTYPE_NX64K && !r.needVersion2(type, v2only::kNx64k)) || !f.req(1, &list))
    return false;
  // Refused as soon as it is found, whereas the modem reader keeps the same kind of field in extn.
  if (f.opt(2, &nsd)) return r.notCarried(nsd, "multiplex non-standard data");
  present(out->pres);
  return f.done() && readTermIdList(r, list, &out->tl);
}

bool writeMuxDescriptor(Encoder& e, U8 id, const MgMgcoMuxDesc& m) {
  // Both type checks come before the scope is opened, so a refused type leaves no half-written
  // descriptor.
  if (!m.type.pres || m.type.val > kMaxMuxType) return e.refuse("multiplex type with no binary form");
  if (m.type.val == MGT_MUXTYPE_NX64K && !e.needVersion2(v2only::kNx64k)) return false;
  Scope s(e.w, id);
  e.w.uint(ctx(0), m.type.val);
  return writeTermIdList(e, ctxCons(1), m.tl);
}

}  // namespace mgkit::codec::ber
