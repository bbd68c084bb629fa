// Whole messages for the golden dumps; together they reach every printer
// that a received message can reach.
#ifndef TESTSUPPORT_GOLDEN_MESSAGES_H
#define TESTSUPPORT_GOLDEN_MESSAGES_H

#include "testsupport/mgco_builder.h"

namespace mgtest::golden {

// Builds complete message trees with fixed contents, so a dump made from them changes only when a
// builder or a printer does. Four functions fill a whole Msg: buildAddRequest, buildReplies,
// buildNotifyServiceChange and buildErrorMessage. They call the smaller helpers, which take
// strings, list elements and nested structures from the Alloc they are given. The recurring
// pattern is to size a list with fresh, number the element types, then fill the union member that
// belongs to each type. Type and member must be changed together, since the type number is what
// tells a reader which member holds data.
inline MgMgcoName name(Alloc& a, const char* s) {
  MgMgcoName n{};
  n.type = u8(0);
  n.u.name = a.osxl(s);
  return n;
}

// The numeric counterpart of name(): type 2 selects the id member of the union, type 0 the text.
// buildNotifyServiceChange uses it for a profile name, so that both forms occur in the messages.
inline MgMgcoName nameId(U16 id) {
  MgMgcoName n{};
  n.type = u8(2);
  n.u.id = u16(id);
  return n;
}

// A package given by its text. The type is MGT_PKG_KNOWN and only the name is filled; id and
// valType stay value-initialised.
inline MgMgcoPkg pkg(Alloc& a, const char* s) {
  MgMgcoPkg p{};
  p.pkgType = u8(MGT_PKG_KNOWN);
  p.name = a.osxl(s);
  return p;
}

// A package given by number instead of text. It needs valType as well as the id, and leaves the
// name empty. everyParmValue uses it with ids 10 to 16.
inline MgMgcoPkg pkgId(U16 id) {
  MgMgcoPkg p{};
  p.pkgType = u8(MGT_PKG_UNKNOWN);
  p.valType = MGT_NAME_PKG;
  p.id = u16(id);
  return p;
}

// Package and name as one value, the form that the audit structures and signal name lists take.
// The parameters p and n are the package text and the name text, in that order.
inline MgMgcoSigName sigName(Alloc& a, const char* p, const char* n) {
  MgMgcoSigName s{};
  s.pkg = pkg(a, p);
  s.name = name(a, n);
  return s;
}

inline MgMgcoRequestId reqId(U32 id) { return MgMgcoRequestId{u8(MGT_REQID_OTHER), u32(id)}; }

// The id is stored only for MGT_CXTID_OTHER. With the choose or null types the argument is ignored
// and val stays value-initialised, so cxtId(MGT_CXTID_NULL) needs no number.
inline MgMgcoContextId cxtId(U8 type, U32 id = 0) {
  MgMgcoContextId c{};
  c.type = u8(type);
  if (type == MGT_CXTID_OTHER) c.val = u32(id);
  return c;
}

// Makes a list of exactly one termination. Callers that need a wildcard or the root type build the
// MgMgcoTermId themselves.
inline void terms(Alloc& a, MgMgcoTermIdLst& l, const char* t) { a.list(l.num, l.terms, {a.termId(t)}); }

inline MgMgcoValue uintValue(U32 v) {
  MgMgcoValue x{};
  x.type = u8(1);
  x.u.uint = u32(v);
  return x;
}

// Wraps a number in two tagged layers: an outer type 0, which selects eq, and an inner type 1,
// which selects uint. equal(40) is therefore "equal to the unsigned value 40". The other outer
// types are set up by hand in everyParmValue.
inline MgMgcoParmValue equal(U32 v) {
  MgMgcoParmValue p{};
  p.type = u8(0);
  p.u.eq = uintValue(v);
  return p;
}

// The package is always "nt", whatever the name. The result is a pointer so that it can go
// straight into a pointer list, as in modem(); callers with an embedded MgMgcoPropParm dereference
// it and copy.
inline MgMgcoPropParm* prop(Alloc& a, const char* n, MgMgcoParmValue v) {
  auto* p = a.make<MgMgcoPropParm>();
  p->pkg = pkg(a, "nt");
  p->name = name(a, n);
  p->val = v;
  return p;
}

inline MgMgcoErrDesc err(Alloc& a, U16 code, const char* text) {
  MgMgcoErrDesc e{};
  e.pres = pres();
  e.code = u16(code);
  e.text = a.osxl(text);
  return e;
}

// Both fields are fixed eight-character strings rather than the current time, since a clock value
// would make each dump differ.
inline MgMgcoTimeStamp stamp() {
  MgMgcoTimeStamp t{};
  t.pres = pres();
  t.date = inlineStr<TknStr8>("20261216");
  t.time = inlineStr<TknStr8>("23000000");
  return t;
}

// ---- values ----

inline void provSeg(Alloc& a, MgMgcoProvSegSpec& p, U8 type) {
  // The type is stored before the switch, so a number outside 0 to 3 would still give a typed
  // segment, but with no member filled. The callers here pass 0 to 3 only.
  p.type = u8(type);
  switch (type) {
    case 0:
      p.u.simple = a.osxl("welcome");
      break;
    case 1:
      p.u.fileUrl.host = a.osxl("ann");
      p.u.fileUrl.fpath = a.osxl("/a/b.wav");
      break;
    case 2:
      // The login and the path each have their own presence mark besides the strings inside them.
      // Both marks are set here, so the optional parts of this form count as given.
      p.u.ftpUrl.login.usrPw.pres = pres();
      p.u.ftpUrl.login.usrPw.usr = a.osxl("op");
      p.u.ftpUrl.login.usrPw.pw = a.osxl("hunter2");
      p.u.ftpUrl.login.hostPort.host = a.osxl("ftp.example");
      p.u.ftpUrl.login.hostPort.port = u32(21);
      p.u.ftpUrl.pathType.pres = pres();
      p.u.ftpUrl.pathType.path = a.osxl("/x");
      p.u.ftpUrl.pathType.type = u8(1);
      break;
    case 3:
      p.u.httpUrl.hostPort.host = a.osxl("web");
      p.u.httpUrl.hostPort.port = u32(80);
      p.u.httpUrl.pathSearch.pres = pres();
      p.u.httpUrl.pathSearch.hostPath = a.osxl("/p");
      p.u.httpUrl.pathSearch.search = a.osxl("q=1");
      break;
  }
}

inline void vvar(Alloc& a, MgMgcoVvarSpec& v, U8 type) {
  // Handles types 0 to 10, one per union member. announcement() relies on this range: its second
  // loop passes each of the eleven numbers once.
  v.type = u8(type);
  switch (type) {
    case 0:
      v.u.tod = MgMgcoTodSpec{u8(1), u16(1200)};
      break;
    case 1:
      v.u.dow = u8(3);
      break;
    case 2:
      v.u.date = MgMgcoDateSpec{u8(0), u32(20261216)};
      break;
    case 3:
      v.u.month = u8(12);
      break;
    case 4:
      v.u.dur = u32(30);
      break;
    case 5:
      v.u.dig = a.osxl("123");
      break;
    case 6:
      v.u.chr = a.osxl("z");
      break;
    case 7:
      // A negative amount, so that the sign is exercised as well as the currency text.
      v.u.money = MgMgcoMoneySpec{inlineStr<TknStr8>("EUR"), s32(-250)};
      break;
    case 8:
      v.u.intg = MgMgcoIntSpec{u8(2), s32(42)};
      break;
    case 9:
      v.u.hush = u16(5);
      break;
    case 10:
      v.u.phrase = a.osxl("hello");
      break;
  }
}

// An announcement: provisioned segments of every kind, then variable ones.
inline void announcement(Alloc& a, MgMgcoAnncSpec& s) {
  // Fifteen segments: 4 provisioned ones in slots 0 to 3, then 11 variable ones in slots 4 to 14.
  // If provSeg or vvar gains a type, this count and the matching loop bound must grow together.
  MgMgcoSegSpec** segs = a.fresh(s.num, s.segs, 15);
  for (U8 i = 0; i < 4; ++i) {
    // The loop index does three jobs: slot, keyword value and provisioned segment type. Slot 2,
    // for instance, has keyword 2 and the FTP form.
    segs[i]->keyword = u8(i);
    segs[i]->spec.type = u8(0);
    provSeg(a, segs[i]->spec.u.prov, i);
  }
  for (U8 i = 0; i < 11; ++i) {
    // The offset of 4 skips the provisioned segments, so variable type 0 lands in slot 4 and type
    // 10 in slot 14, the last one.
    MgMgcoSegSpec* seg = segs[4 + i];
    seg->spec.type = u8(1);
    vvar(a, seg->spec.u.var.vvar, i);
    // Each variable segment also gets a one-entry selector list, so the list is printed next to
    // every kind of variable.
    MgMgcoSelSpecLst* sel = a.fresh(seg->spec.u.var.selList.num, seg->spec.u.var.selList.sels, 1)[0];
    sel->type.type = u8(1);
    sel->type.val = a.osxl("lang");
    sel->val = a.osxl("en");
  }
}

// Values of every type in a list.
inline void everyValue(Alloc& a, MgMgcoValLst& l) {
  // Slot number and value type are the same here: v[9] has type 9 and must fill the member for
  // type 9. Inserting a value in the middle would shift every later pair.
  MgMgcoValue** v = a.fresh(l.num, l.vals, 14);
  for (U8 i = 0; i < 14; ++i) v[i]->type = u8(i);
  v[0]->u.enume = u8(2);
  // Larger than 2147483647, the highest signed 32-bit number, so printing it as signed would show
  // up as a negative value in the dump.
  v[1]->u.uint = u32(4000000000u);
  v[2]->u.hexUint = u32(0xBEEF);
  v[3]->u.osxl = a.osxl("oct");
  // The first field is 1 while the buffer pointer is null, which makes this the case of a buffer
  // value with nothing behind it.
  v[4]->u.buf = TknBuf{1, nullptr};
  v[5]->u.sigName = sigName(a, "al", "ri");
  v[6]->u.sigLst.id = u16(1);
  // sigName returns a structure, but the list holds pointers. The lambda therefore makes an
  // element in the allocator, copies the value into it and hands the pointer over. The same idiom
  // appears for the "or" list and the signal reasons.
  a.list(v[6]->u.sigLst.num, v[6]->u.sigLst.sigs, {[&] {
           auto* s = a.make<MgMgcoSigName>();
           *s = sigName(a, "cg", "rt");
           return s;
         }()});
  v[7]->u.termId = *a.termId("rtp/1");
  terms(a, v[8]->u.termIdLst, "rtp/2");
  v[9]->u.sint = s32(-5);
  v[10]->u.hexSint = s32(-16);
  // Nests a complete announcement in one value, so every segment kind is reached from each place
  // that uses this list.
  announcement(a, v[11]->u.segLst);
  provSeg(a, v[12]->u.provSegSpec, 1);
  v[13]->u.boolean = u8(1);
}

// Property parameters with every kind of parameter value.
inline void everyParmValue(Alloc& a, MgMgcoPropParmLst& l) {
  // One parameter for each of the seven value types, slot and type being equal. Types 0 to 3 hold
  // a single value, 4 and 5 a list, 6 a range.
  MgMgcoPropParm** p = a.fresh(l.num, l.parms, 7);
  for (U8 i = 0; i < 7; ++i) {
    // Numbers 10 to 16, one per slot, so each parameter can be told apart in the dump although all
    // share the name "v".
    p[i]->pkg = pkgId(static_cast<U16>(10 + i));
    p[i]->name = name(a, "v");
    p[i]->val.type = u8(i);
  }
  p[0]->val.u.eq = uintValue(1);
  p[1]->val.u.gt = uintValue(2);
  p[2]->val.u.lt = uintValue(3);
  p[3]->val.u.ne = uintValue(4);
  // The "and" list carries every value type, while the "or" list below has a single number.
  // everyValue never calls back into this function, so the nesting ends here.
  everyValue(a, p[4]->val.u.andLst);
  a.list(p[5]->val.u.orLst.num, p[5]->val.u.orLst.vals, {[&] {
           auto* v = a.make<MgMgcoValue>();
           *v = uintValue(5);
           return v;
         }()});
  // The range has its own presence mark, which the single values do not need. Its bounds are 6 and
  // 7, low before up.
  p[6]->val.u.range.pres = pres();
  p[6]->val.u.range.low = uintValue(6);
  p[6]->val.u.range.up = uintValue(7);
}

// ---- media and modem ----

inline void localControl(Alloc& a, MgMgcoLclCtlDesc& d) {
  // Called twice by media(), once for the top-level control descriptor and once for the one inside
  // the stream, so both routes print the same four parameters.
  MgMgcoLocalParm** p = a.fresh(d.num, d.parms, 4);
  for (U8 i = 0; i < 4; ++i) p[i]->type = u8(i);
  p[0]->u.mode = u8(3);
  p[1]->u.resVal = u8(1);
  p[2]->u.resGrp = u8(0);
  p[3]->u.propParm = *prop(a, "jit", equal(40));
}

// Takes a text session description together with one group of added parameters. The group is where
// everyParmValue, and through it everyValue, enters a message.
inline void localDesc(Alloc& a, MgMgcoLocalDesc& d) {
  d.pres = pres();
  d.sdp = a.osxl("v=0");
  everyParmValue(a, *a.fresh(d.addParms.num, d.addParms.grps, 1)[0]);
}

inline void media(Alloc& a, MgMgcoMediaDesc& m) {
  // Five parameters with types 0 to 4. Slot 2 gets its type but no contents, which leaves an empty
  // descriptor of that kind in the message.
  MgMgcoMediaPar** p = a.fresh(m.num, m.parms, 5);
  for (U8 i = 0; i < 5; ++i) p[i]->type = u8(i);
  localControl(a, p[0]->u.locCtl);
  localDesc(a, p[1]->u.local);
  MgMgcoStreamDesc& s = p[3]->u.stream;
  s.pres = pres();
  s.streamId = u16(1);
  s.sl.pres = pres();
  localControl(a, s.sl.lcl);
  // Only marked present, with nothing inside, in contrast to the filled local part just above.
  s.sl.rmt.pres = pres();
  MgMgcoTermStateParm** t = a.fresh(p[4]->u.termState.num, p[4]->u.termState.trmStPar, 3);
  for (U8 i = 0; i < 3; ++i) t[i]->type = u8(i);
  t[0]->u.evtBufCtl = u8(1);
  t[1]->u.svcState = u8(2);
  t[2]->u.propParm = *prop(a, "st", equal(1));
}

inline void modem(Alloc& a, MgMgcoModemDesc& m) {
  m.pres = pres();
  // Two modem types whose identifiers use different forms: type 3 with the h221 numbers and type 1
  // with text. The extension further down uses type 0, so three identifier forms occur in this
  // descriptor.
  MgMgcoModemType** t = a.fresh(m.mtl.num, m.mtl.mts, 2);
  t[0]->type = u8(1);
  t[0]->id.type = u8(3);
  t[0]->id.u.h221 = MgMgcoH221NonStd{pres(), u8(1), u8(2), u8(3), u16(4)};
  t[1]->type = u8(2);
  t[1]->id.type = u8(1);
  t[1]->id.u.extnMand = inlineStr<TknStr8>("X-M");
  a.list(m.mpl.num, m.mpl.parms, {prop(a, "rate", equal(9600))});
  m.extn.pres = pres();
  m.extn.id.type = u8(0);
  m.extn.id.u.extnOpt = inlineStr<TknStr8>("X-O");
  m.extn.val = equal(1);
}

// ---- signals, digit maps and events ----

inline MgMgcoSignalsReq* signalRequest(Alloc& a) {
  // Returns a new request on each call. signals() calls it twice, once for a pointer list and once
  // to copy into an embedded member.
  auto* r = a.make<MgMgcoSignalsReq>();
  r->pkg = pkg(a, "cg");
  r->name = name(a, "rt");
  MgMgcoSigPar** p = a.fresh(r->pl.num, r->pl.parms, 6);
  for (U8 i = 0; i < 6; ++i) p[i]->type = u8(i);
  p[0]->u.other.name = name(a, "vol");
  p[0]->u.other.val = equal(3);
  p[1]->u.streamId = u16(1);
  p[2]->u.type = u8(1);
  p[3]->u.dura = u16(200);
  a.list(p[4]->u.nc.num, p[4]->u.nc.reasons, {[&] {
           auto* t = a.make<TknU8>();
           *t = u8(1);
           return t;
         }()});
  // A plain integer assignment, unlike the neighbouring fields that go through u8 or u16.
  // eventParms stores 0 in its member of the same name, so both values occur.
  p[5]->u.ka = 1;
  return r;
}

// Holds the same request in both forms a signals descriptor allows: inside a list with id 4, then
// on its own.
inline void signals(Alloc& a, MgMgcoSignalsDesc& s) {
  s.pres = pres();
  MgMgcoSignalsParm** p = a.fresh(s.num, s.parms, 2);
  p[0]->type = u8(MGT_SIGSPAR_LST);
  p[0]->u.lst.pres = pres();
  p[0]->u.lst.id = u16(4);
  a.list(p[0]->u.lst.pl.num, p[0]->u.lst.pl.reqs, {signalRequest(a)});
  p[1]->type = u8(MGT_SIGSPAR_REQ);
  p[1]->u.req = *signalRequest(a);
}

inline void digitMapValue(Alloc& a, MgMgcoDigMapVal& v) {
  v.pres = pres();
  v.t = u8(4);
  v.s = u8(2);
  v.l = u8(10);
  v.z = u8(1);
  MgMgcoDigStr* ds = a.fresh(v.dm.num, v.dm.ds, 1)[0];
  // One digit string with two elements. The first is a range from 0 to 9 with the dot mark set;
  // the second is the single letter E without it.
  MgMgcoDigStrElem** e = a.fresh(ds->num, ds->elems, 2);
  e[0]->type = u8(0);
  e[0]->u.range.type = u8(1);
  MgMgcoDigRng* r = a.fresh(e[0]->u.range.u.let.num, e[0]->u.range.u.let.mapLets, 1)[0];
  *r = MgMgcoDigRng{pres(), u8(0), u8(9)};
  e[0]->dot = pres();
  e[1]->type = u8(1);
  e[1]->u.let = u8('E');
  // The text form is filled separately and does not spell out the structured map above. The two
  // are independent inputs to the dump, so changing one does not require changing the other.
  v.dmIn = a.osxl("xxx");
}

inline MgMgcoEvtOther other(Alloc& a) { return MgMgcoEvtOther{name(a, "dur"), equal(100)}; }

// A reduced event list for nesting inside another event. Its parameters include signals and a
// digit map name but no further embedded event, so the recursion stops at this level.
inline MgMgcoEmbedFirst embedded(Alloc& a) {
  MgMgcoEmbedFirst e{};
  e.pres = pres();
  e.reqId = reqId(2);
  MgMgcoEvtSec* sec = a.fresh(e.sl.num, e.sl.evts, 1)[0];
  sec->pkg = pkg(a, "dd");
  sec->name = name(a, "ce");
  MgMgcoEvtParSec** p = a.fresh(sec->pl.num, sec->pl.parms, 5);
  // Type 3 is left out, so slot and type part ways after slot 2: p[3] has type 4 and fills the
  // digit map, p[4] has type 5. Pick the member by this table, not by the slot.
  const U8 types[] = {0, 1, 2, 4, 5};
  for (int i = 0; i < 5; ++i) p[i]->type = u8(types[i]);
  p[0]->u.other = other(a);
  p[1]->u.streamId = u16(2);
  signals(a, p[2]->u.embSig);
  p[3]->u.dm.type = u8(0);
  p[3]->u.dm.u.name = name(a, "dm1");
  p[4]->u.ka = 1;
  return e;
}

inline void eventParms(Alloc& a, MgMgcoEvtParLst& l) {
  // Here slot and type are equal, 0 to 5. Types 2 and 3 both embed events, the first with signals
  // beside them and the second without.
  MgMgcoEvtPar** p = a.fresh(l.num, l.parms, 6);
  for (U8 i = 0; i < 6; ++i) p[i]->type = u8(i);
  p[0]->u.other = other(a);
  p[1]->u.streamId = u16(1);
  p[2]->u.embWithSig.pres = pres();
  signals(a, p[2]->u.embWithSig.sig);
  p[2]->u.embWithSig.emb = embedded(a);
  p[3]->u.embNoSig = embedded(a);
  // Type 1 carries the digit map itself, while embedded() uses type 0 and refers to one by name.
  // Between them both choices are covered.
  p[4]->u.dm.type = u8(1);
  digitMapValue(a, p[4]->u.dm.u.val);
  p[5]->u.ka = 0;
}

inline MgMgcoReqEvt* requestedEvent(Alloc& a) {
  auto* e = a.make<MgMgcoReqEvt>();
  e->pkg = pkg(a, "al");
  e->name = name(a, "of");
  eventParms(a, e->pl);
  return e;
}

// Used for a notify request and for audit results. It holds one event with a fixed time stamp and
// two parameters, fewer than a requested event has.
inline void observed(Alloc& a, MgMgcoObsEvtDesc& d) {
  d.pres = pres();
  d.reqId = reqId(3);
  MgMgcoObsEvt* e = a.fresh(d.el.num, d.el.evts, 1)[0];
  e->pres = pres();
  e->time = stamp();
  e->pkg = pkg(a, "al");
  e->name = name(a, "on");
  MgMgcoEvtPar** p = a.fresh(e->pl.num, e->pl.parms, 2);
  p[0]->type = u8(0);
  p[0]->u.other = other(a);
  p[1]->type = u8(1);
  p[1]->u.streamId = u16(1);
}

// ---- audit ----

inline MgMgcoIndAudPropParm indAudProp(Alloc& a) {
  // The package and name occur twice, once in the sigName and again inside the full property.
  // prop() supplies "nt" itself, which matches the first part.
  return MgMgcoIndAudPropParm{sigName(a, "nt", "jit"), *prop(a, "jit", equal(1))};
}

inline MgMgcoIndAudSigReq indAudSigReq(Alloc& a) {
  MgMgcoIndAudSigReq r{};
  r.name = sigName(a, "cg", "rt");
  MgMgcoIndAudSigPar** p = a.fresh(r.pl.num, r.pl.parms, 2);
  p[0]->type = u8(0);
  p[0]->u.streamId = u16(1);
  p[1]->type = u8(1);
  p[1]->u.reqId = reqId(8);
  return r;
}

inline void indAudMedia(Alloc& a, MgMgcoIndAudMediaDesc& m) {
  // Six parameters, slot equal to type. As in media(), slot 2 has only its type, and the rest are
  // filled below.
  MgMgcoIndAudMediaParm** p = a.fresh(m.num, m.parms, 6);
  for (U8 i = 0; i < 6; ++i) p[i]->type = u8(i);
  MgMgcoIndAudLocalParm** lp = a.fresh(p[0]->u.locCtl.num, p[0]->u.locCtl.parms, 4);
  for (U8 i = 0; i < 4; ++i) lp[i]->type = u8(i);
  lp[0]->u.mode = MgMgcoIndAudStreamMode{pres(), u8(1)};
  lp[1]->u.resVal = u8(1);
  lp[2]->u.resGrp = u8(1);
  lp[3]->u.propParm = indAudProp(a);
  MgMgcoIndAudLocalDesc& l = p[1]->u.local;
  l.pres = pres();
  l.addParms.pres = pres();
  l.addParms.grpId = u16(1);
  *a.fresh(l.addParms.lst.num, l.addParms.lst.parms, 1)[0] = indAudProp(a);
  MgMgcoIndAudStreamDesc& s = p[3]->u.stream;
  s.pres = pres();
  s.streamId = u16(1);
  s.streamParm.pres = pres();
  s.streamParm.statistics = sigName(a, "nt", "os");
  MgMgcoIndAudTermStateParm** t = a.fresh(p[4]->u.termState.num, p[4]->u.termState.parms, 3);
  for (U8 i = 0; i < 3; ++i) t[i]->type = u8(i);
  t[0]->u.evtBufCtl = u8(1);
  t[1]->u.svcState = MgMgcoIndAudSvcState{pres(), u8(0)};
  t[2]->u.propParm = indAudProp(a);
  p[5]->u.stats = sigName(a, "nt", "or");
}

inline void termAudit(Alloc& a, MgMgcoIndAudTermAudit& ta) {
  // Type 6 is listed twice because a signal audit has two forms: r[3] takes the single request and
  // r[4] the list. The repeat moves later types off their slots, so r[5] has type 7 and r[7] type
  // 10.
  const U8 types[] = {1, 4, 5, 6, 6, 7, 9, 10};
  MgMgcoIndAudAuditRetParm** r = a.fresh(ta.num, ta.parms, 8);
  for (int i = 0; i < 8; ++i) r[i]->type = u8(types[i]);
  indAudMedia(a, r[0]->u.media);
  r[1]->u.evts = MgMgcoIndAudEvtsDesc{pres(), reqId(4), sigName(a, "al", "on"), u16(1)};
  r[2]->u.evBuf.pkg = pkg(a, "al");
  r[2]->u.evBuf.name = name(a, "of");
  MgMgcoIndAudEventSpecParm** e = a.fresh(r[2]->u.evBuf.lst.num, r[2]->u.evBuf.lst.parms, 2);
  e[0]->type = u8(0);
  e[0]->u.name = name(a, "x");
  e[1]->type = u8(1);
  e[1]->u.streamId = u16(1);
  r[3]->u.sig.type = u8(0);
  r[3]->u.sig.u.req = indAudSigReq(a);
  r[4]->u.sig.type = u8(1);
  r[4]->u.sig.u.lst.id = u16(2);
  r[4]->u.sig.u.lst.req = indAudSigReq(a);
  r[5]->u.dm = name(a, "dm1");
  r[6]->u.stats = sigName(a, "nt", "os");
  r[7]->u.pkgs = MgMgcoPkgsItem{pres(), name(a, "g"), u16(1)};
}

inline void audit(Alloc& a, MgMgcoAuditDesc& d) {
  d.pres = pres();
  // Two items: one with a complete termination audit, and one that names type 3 and carries
  // nothing else.
  MgMgcoAuditItem** it = a.fresh(d.num, d.al, 2);
  it[0]->type = u8(MGT_AUDITITEM_TERMAUDIT);
  termAudit(a, it[0]->termAudit);
  it[1]->type = u8(3);
}

inline void stats(Alloc& a, MgMgcoStatsDesc& s) {
  MgMgcoStatsPar* p = a.fresh(s.num, s.parms, 1)[0];
  p->pkg = pkg(a, "nt");
  p->name = name(a, "os");
  *a.fresh(p->val.num, p->val.vals, 1)[0] = uintValue(1234);
}

inline MgMgcoAmmDesc* ammDesc(Alloc& a, U8 type) {
  auto* d = a.make<MgMgcoAmmDesc>();
  // Types 8 and 10 have no case, nor has any number above 11; such a call returns a descriptor
  // with a type and an empty body. buildAddRequest asks only for the numbers handled here.
  d->type = u8(type);
  switch (type) {
    case 1:
      media(a, d->u.media);
      break;
    case 2:
      modem(a, d->u.modem);
      break;
    case 3:
      d->u.mux.pres = pres();
      d->u.mux.type = u8(1);
      d->u.mux.id.type = u8(2);
      d->u.mux.id.u.objId = a.osxl("1.2.3");
      terms(a, d->u.mux.tl, "mux/1");
      break;
    case 4:
      d->u.evts.pres = pres();
      d->u.evts.reqId = reqId(1);
      a.list(d->u.evts.el.num, d->u.evts.el.revts, {requestedEvent(a)});
      break;
    case 5:
      a.list(d->u.evBuf.num, d->u.evBuf.evts, {requestedEvent(a)});
      break;
    case 6:
      signals(a, d->u.sig);
      break;
    case 7:
      d->u.dm.pres = pres();
      d->u.dm.name = name(a, "dm1");
      digitMapValue(a, d->u.dm.val);
      break;
    case 9:
      stats(a, d->u.stats);
      break;
    case 11:
      audit(a, d->u.audit);
      break;
  }
  return d;
}

// ---- message frame ----

inline MgMgcoTxn* startMessage(Msg& m, U16 txns) {
  m->pres = pres();
  m->ah.pres = pres();
  m->ah.spi = u32(1);
  m->ah.sn = u32(2);
  m->ah.ad = m.osxl("k");
  m->ver = u8(1);
  m->mid = m.osxl("[10.0.0.1]:2944");
  m->body.type = u8(MGT_TXN);
  return m.fresh(m->body.u.tl.num, m->body.u.tl.txns, txns)[0];
}

// Sets the command type but leaves its union member empty. The caller must fill the member that
// goes with that type: after MGT_ADD it writes cmd.u.add, after MGT_NTFY cmd.u.ntfy.
inline MgMgcoCommandReq* command(Alloc& a, U8 type) {
  auto* c = a.make<MgMgcoCommandReq>();
  c->pres = pres();
  c->cmd.type = u8(type);
  return c;
}

// One transaction with one action and one add command, whose descriptor list pulls in most of the
// helpers above. This is the request that shows the nested descriptors in full.
inline void buildAddRequest(Msg& m) {
  MgMgcoTxn* txn = startMessage(m, 1);
  txn->type = u8(MGT_TXNREQ);
  txn->u.req.pres = pres();
  txn->u.req.transId = u32(7);
  MgMgcoActionReq* act = m.fresh(txn->u.req.al.num, txn->u.req.al.actns, 1)[0];
  act->pres = pres();
  act->cxtId = cxtId(MGT_CXTID_CHOOSE);
  act->cxtProps.pres = pres();
  act->cxtProps.pri = u16(3);
  act->cxtProps.emergency = pres();
  MgMgcoTopoDesc* topo = m.fresh(act->cxtProps.tl.num, act->cxtProps.tl.descs, 1)[0];
  topo->pres = pres();
  topo->from = *m.termId("t1");
  topo->to = *m.termId("t2");
  topo->dir = u8(1);
  topo->streamId = u16(1);
  act->cxtAud.pres = pres();
  act->cxtAud.topology = pres();
  MgMgcoCommandReq* add = command(m, MGT_ADD);
  add->opt = pres();
  add->wild = pres();
  m.list(act->cl.num, act->cl.cmds, {add});
  MgMgcoAmmReq& r = add->cmd.u.add;
  r.pres = pres();
  // The termination is made first and its wildcard list filled afterwards, so the name and the
  // wildcard entry both carry the dollar sign.
  MgMgcoTermId* t = m.termId("rtp/$");
  *m.fresh(t->wildcard.num, t->wildcard.wildcard, 1)[0] = inlineStr<TknStr4>("$");
  m.list(r.termIdLst.num, r.termIdLst.terms, {t});
  m.list(r.dl.num, r.dl.descs,
         {ammDesc(m, 1), ammDesc(m, 2), ammDesc(m, 3), ammDesc(m, 4), ammDesc(m, 5), ammDesc(m, 6),
          ammDesc(m, 7), ammDesc(m, 9), ammDesc(m, 11)});
}

// Handles types 0 to 10. buildReplies also asks for 11, which has no case and so yields a
// parameter with only its type. Types 3 and 7 are marked present but otherwise left empty.
inline MgMgcoAudRetParm* audRet(Alloc& a, U8 type) {
  auto* p = a.make<MgMgcoAudRetParm>();
  p->type = u8(type);
  switch (type) {
    case 0:
      p->u.err = err(a, 501, "no");
      break;
    case 1:
      media(a, p->u.media);
      break;
    case 2:
      modem(a, p->u.modem);
      break;
    case 3:
      p->u.mux.pres = pres();
      break;
    case 4:
      p->u.evts.pres = pres();
      a.list(p->u.evts.el.num, p->u.evts.el.revts, {requestedEvent(a)});
      break;
    case 5:
      a.list(p->u.evBuf.num, p->u.evBuf.evts, {requestedEvent(a)});
      break;
    case 6:
      signals(a, p->u.sig);
      break;
    case 7:
      p->u.dm.pres = pres();
      break;
    case 8:
      observed(a, p->u.obs);
      break;
    case 9:
      stats(a, p->u.stats);
      break;
    case 10:
      *a.fresh(p->u.pkgs.num, p->u.pkgs.items, 1)[0] = MgMgcoPkgsItem{pres(), name(a, "g"), u16(2)};
      break;
  }
  return p;
}

inline MgMgcoCmdReply* reply(Alloc& a, U8 type) {
  auto* r = a.make<MgMgcoCmdReply>();
  r->pres = pres();
  // The mark depends on the type, so among the replies only the add has it set and the others show
  // the case without it.
  r->wild = pres(type == MGT_ADD);
  r->type = u8(type);
  return r;
}

inline void buildReplies(Msg& m) {
  // The returned first transaction is not needed, because all five are reached by index through
  // the list that this call has just put into the message.
  startMessage(m, 5);
  MgMgcoTxn** txns = m->body.u.tl.txns;
  MgMgcoTxn* rep = txns[0];
  rep->type = u8(MGT_TXNREPLY);
  rep->u.reply.pres = pres();
  rep->u.reply.transId = u32(7);
  rep->u.reply.type = u8(1);
  MgMgcoActnReply** ar = m.fresh(rep->u.reply.u.arl.num, rep->u.reply.u.arl.repl, 2);
  ar[0]->pres = pres();
  ar[0]->cxtId = cxtId(MGT_CXTID_OTHER, 9);
  ar[0]->repErrSet.pres = pres();
  MgMgcoCxtCmdReply& cr = ar[0]->repErrSet.reply;
  cr.pres = pres();
  cr.cxt.pres = pres();
  cr.cxt.pri = u16(1);

  MgMgcoCmdReply* add = reply(m, MGT_ADD);
  add->u.add.pres = pres();
  terms(m, add->u.add.termIdLst, "rtp/1");
  MgMgcoTermAuditRes& res = add->u.add.audit;
  // This call sets the count and creates the pointer array, which must exist before the loop
  // stores into it. The loop then replaces each of the 12 pointers with a parameter built by
  // audRet.
  m.fresh(res.num, res.parms, 12);
  for (U8 i = 0; i < 12; ++i) res.parms[i] = audRet(m, i);
  MgMgcoCmdReply* move = reply(m, MGT_MOVE);
  move->u.move.pres = pres();
  MgMgcoCmdReply* mod = reply(m, MGT_MODIFY);
  mod->u.mod.pres = pres();
  MgMgcoCmdReply* sub = reply(m, MGT_SUB);
  sub->u.sub.pres = pres();
  terms(m, sub->u.sub.termIdLst, "rtp/1");
  // Audit and service change replies appear twice because each holds a choice: here an error and a
  // context audit, and further down a result and an error for the service change.
  MgMgcoCmdReply* acapErr = reply(m, MGT_AUDITCAP);
  acapErr->u.acap.type = u8(MGT_ERRDESC);
  acapErr->u.acap.u.err = err(m, 431, "none");
  MgMgcoCmdReply* acapCxt = reply(m, MGT_AUDITCAP);
  acapCxt->u.acap.type = u8(MGT_CXTAUDIT);
  terms(m, acapCxt->u.acap.u.cxt, "rtp/3");
  MgMgcoCmdReply* aval = reply(m, MGT_AUDITVAL);
  aval->u.aval.type = u8(MGT_TERMAUDIT);
  aval->u.aval.u.other.pres = pres();
  terms(m, aval->u.aval.u.other.termIdLst, "rtp/4");
  m.list(aval->u.aval.u.other.audit.num, aval->u.aval.u.other.audit.parms, {audRet(m, 9)});
  MgMgcoCmdReply* ntfy = reply(m, MGT_NTFY);
  ntfy->u.ntfy.pres = pres();
  terms(m, ntfy->u.ntfy.termIdLst, "rtp/5");
  MgMgcoCmdReply* svc = reply(m, MGT_SVCCHG);
  MgMgcoSvcChgReply& sr = svc->u.svc;
  sr.pres = pres();
  terms(m, sr.termIdLst, "ROOT");
  sr.res.type = u8(1);
  MgMgcoSvcChgResPar& rp = sr.res.u.parm;
  rp.pres = pres();
  rp.addr.type = u8(1);
  rp.addr.u.dAddrPort.pres = pres();
  rp.addr.u.dAddrPort.type = u8(0);
  rp.addr.u.dAddrPort.u.ipv4 = m.osxl("10.0.0.2");
  rp.addr.u.dAddrPort.port = u16(2944);
  rp.ver = u8(2);
  rp.prof.pres = pres();
  rp.prof.name = name(m, "prof");
  rp.prof.ver = u8(1);
  rp.mgcId.type = u8(2);
  rp.mgcId.u.dNamePort = MgMgcoDomNamePort{pres(), m.osxl("mgc.example"), u16(2944)};
  rp.time = stamp();
  MgMgcoCmdReply* svcErr = reply(m, MGT_SVCCHG);
  svcErr->u.svc.pres = pres();
  svcErr->u.svc.res.type = u8(0);
  svcErr->u.svc.res.u.err = err(m, 502, "busy");
  // Ten replies in the order they should be printed. A reply made above has no effect on the
  // message until it is listed here.
  m.list(cr.cl.num, cr.cl.repl, {add, move, mod, sub, acapErr, acapCxt, aval, ntfy, svc, svcErr});

  // The second action has an error but no command replies, the opposite of the first, which fills
  // the replies and sets no error.
  ar[1]->pres = pres();
  ar[1]->cxtId = cxtId(MGT_CXTID_NULL);
  ar[1]->repErrSet.pres = pres();
  ar[1]->repErrSet.err = err(m, 411, "bad transaction");

  txns[1]->type = u8(MGT_TXNREPLY);
  txns[1]->u.reply.pres = pres();
  txns[1]->u.reply.transId = u32(8);
  txns[1]->u.reply.immAck = pres();
  txns[1]->u.reply.type = u8(0);
  txns[1]->u.reply.u.err = err(m, 400, "Syntax error");
  txns[2]->type = u8(MGT_TXNPEND);
  txns[2]->u.pend = MgMgcoTxnPend{pres(), u32(9)};
  txns[3]->type = u8(MGT_TXNRSPACK);
  // Two acknowledgement ranges: 1 to 3 covers several transactions, while 5 to 5 has equal ends
  // and covers a single one.
  MgMgcoTxnAck** acks = m.fresh(txns[3]->u.rspAck.num, txns[3]->u.rspAck.acks, 2);
  *acks[0] = MgMgcoTxnAck{pres(), u32(1), u32(3)};
  *acks[1] = MgMgcoTxnAck{pres(), u32(5), u32(5)};
  txns[4]->type = u8(MGT_TXNLOCAL_ERR);
  txns[4]->mgLclErr = MgLclErr{u8(1), u32(10)};
  txns[4]->dupInfo = u8(1);
}

inline void buildNotifyServiceChange(Msg& m) {
  MgMgcoTxn* txn = startMessage(m, 1);
  txn->type = u8(MGT_TXNREQ);
  txn->u.req.pres = pres();
  txn->u.req.transId = u32(11);
  // Two actions, one in the null context and one in context 20, so that both ways of naming a
  // context are used with commands beneath them.
  MgMgcoActionReq** acts = m.fresh(txn->u.req.al.num, txn->u.req.al.actns, 2);

  acts[0]->pres = pres();
  acts[0]->cxtId = cxtId(MGT_CXTID_NULL);
  MgMgcoCommandReq* ntfy = command(m, MGT_NTFY);
  MgMgcoNtfyReq& nr = ntfy->cmd.u.ntfy;
  nr.pres = pres();
  terms(m, nr.termIdLst, "line/1");
  observed(m, nr.obs);
  MgMgcoCommandReq* svc = command(m, MGT_SVCCHG);
  MgMgcoSvcChgReq& sr = svc->cmd.u.svc;
  sr.pres = pres();
  // Made directly instead of through termId or terms, because the root is expressed by its type
  // alone and has no name text.
  MgMgcoTermId* root = m.make<MgMgcoTermId>();
  root->type = u8(MGT_TERMID_ROOT);
  m.list(sr.termIdLst.num, sr.termIdLst.terms, {root});
  MgMgcoSvcChgPar& p = sr.parm;
  p.pres = pres();
  p.extn.pres = pres();
  p.extn.id.type = u8(1);
  p.extn.id.u.extnMand = inlineStr<TknStr8>("X-SC");
  p.extn.val = equal(1);
  p.meth.pres = pres();
  p.meth.type = u8(1);
  p.meth.extn.type = u8(2);
  p.meth.extn.u.objId = m.osxl("9.9");
  // Address forms are spread over the messages: type 0 here, type 4 in the last command below, and
  // type 1 in buildReplies. The mgcId forms are split likewise: 3 here, 1 below and 2 in the
  // reply.
  p.addr.type = u8(0);
  p.addr.u.dName = MgMgcoPathName{pres(), m.osxl("mg1"), m.osxl("example.net")};
  p.ver = u8(2);
  p.prof.pres = pres();
  p.prof.name = nameId(4);
  p.prof.ver = u8(1);
  p.reason = m.osxl("901 Cold Boot");
  // Zero is stored through u32 like any other number, which keeps a delay of zero distinct in the
  // source from a field that was never assigned.
  p.delay = u32(0);
  p.mgcId.type = u8(3);
  p.mgcId.u.mtpAddr = inlineStr<TknStr8>("MTP1");
  p.time = stamp();
  m.list(acts[0]->cl.num, acts[0]->cl.cmds, {ntfy, svc});

  acts[1]->pres = pres();
  acts[1]->cxtId = cxtId(MGT_CXTID_OTHER, 20);
  MgMgcoCommandReq* move = command(m, MGT_MOVE);
  move->cmd.u.move.pres = pres();
  terms(m, move->cmd.u.move.termIdLst, "rtp/7");
  MgMgcoCommandReq* mod = command(m, MGT_MODIFY);
  mod->cmd.u.mod.pres = pres();
  terms(m, mod->cmd.u.mod.termIdLst, "rtp/8");
  m.list(mod->cmd.u.mod.dl.num, mod->cmd.u.mod.dl.descs, {ammDesc(m, 6)});
  MgMgcoCommandReq* sub = command(m, MGT_SUB);
  sub->cmd.u.sub.pres = pres();
  terms(m, sub->cmd.u.sub.termIdLst, "rtp/9");
  MgMgcoCommandReq* acap = command(m, MGT_AUDITCAP);
  acap->cmd.u.acap.pres = pres();
  audit(m, acap->cmd.u.acap.audit);
  // Only marked present, with no terminations or audit descriptor, whereas the audit command
  // before it has its descriptor filled.
  MgMgcoCommandReq* aval = command(m, MGT_AUDITVAL);
  aval->cmd.u.aval.pres = pres();
  MgMgcoCommandReq* port = command(m, MGT_SVCCHG);
  port->cmd.u.svc.pres = pres();
  port->cmd.u.svc.parm.pres = pres();
  port->cmd.u.svc.parm.addr.type = u8(4);
  // Above 32767, so a port treated as a signed 16-bit number would come out negative.
  port->cmd.u.svc.parm.addr.u.port = u16(55555);
  port->cmd.u.svc.parm.mgcId.type = u8(1);
  port->cmd.u.svc.parm.mgcId.u.dAddrPort.pres = pres();
  port->cmd.u.svc.parm.mgcId.u.dAddrPort.type = u8(1);
  port->cmd.u.svc.parm.mgcId.u.dAddrPort.u.ipv6 = m.osxl("::1");
  m.list(acts[1]->cl.num, acts[1]->cl.cmds, {move, mod, sub, acap, aval, port});
}

inline void buildErrorMessage(Msg& m) {
  // startMessage is not used here, since it would make the body a transaction list. This body is a
  // single error descriptor, and the authentication header is left unset, giving the dump a
  // message without one.
  m->pres = pres();
  m->ver = u8(1);
  m->mid = m.osxl("mg1");
  m->body.type = u8(MGT_ERRDESC);
  m->body.u.err = err(m, 400, "Syntax error in message");
}

}  // namespace mgtest::golden

#endif
