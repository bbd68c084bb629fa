// Events (with their embedded events and signals), signals, observed events
// and event buffers. What the binary form holds in fields of its own (the
// stream, keep active, a digit map, embedded descriptors, a signal's type,
// duration and completion) the records hold as typed parameters, written
// first in the order of those fields, then the package's parameters.
#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_values.h"
#include "mgkit/mgco_values.h"

namespace mgkit::codec::ber {

namespace {

constexpr U32 kMaxSignalType = MGT_SIGTYPE_TIMEOUT;
// Reasons are bit positions 0 to MGT_NTFYCMPL_OTHER, so the number of bits is one more than the
// last code.
constexpr unsigned kNotifyCompletionBits = MGT_NTFYCMPL_OTHER + 1;

// An event's, an embedded event's and a signal's package parameters are
// read and written alike, as an event's.
static_assert(MGT_SIGPAR_OTHER == MGT_EVTPAR_OTHER);

// Hands out the next unused slot of a list, sets its type and moves the index on. There is no
// bounds test: the caller must have counted this parameter in the n given to allocParams.
template <class P>
P* take(P** arr, size_t* i, U8 type) {
  P* p = arr[(*i)++];
  present(p->type, type);
  return p;
}

// Allocates a parameter list of n elements; absent when n is 0.
template <class L, class P>
bool allocParams(Reader& r, const Tlv& t, size_t n, L* list, P*** arr) {
  // With nothing to hold, num is not marked present and *arr is left as it was; loops that test
  // num.pres, and readOthers with n of 0, then do not touch the array.
  if (n == 0) return true;
  present(list->num, static_cast<U16>(n));
  *arr = r.arena().elements<P>(n);
  return *arr || r.noMemory(t.at);
}

// Fills the slots from *i up to n, one per element of params. The callers set n to the element
// count plus the parameters already taken, so with one stream and n of 3 two elements are read
// here.
template <class P>
bool readOthers(Reader& r, const Tlv& params, const PackageItem* item, P** arr, size_t* i, size_t n) {
  Items items(r, params);
  Tlv x;
  while (*i < n)
    if (!items.next(&x) || !expect(r, x, kTagSequence, true) ||
        !readItemParm(r, x, item, &take(arr, i, MGT_EVTPAR_OTHER)->u.other))
      return false;
  return true;
}

// Finds the one parameter of a type; refuses a second.
template <class L, class P>
bool single(Encoder& e, const L& pl, U8 type, const P** out) {
  *out = nullptr;
  // The scan goes on after a match so that a second one is found. It also checks every pointer and
  // type on the way, which lets the callers' later loops use pl.parms[i] without testing it again.
  for (U32 i = 0; pl.num.pres && i < pl.num.val; ++i) {
    if (!pl.parms || !pl.parms[i] || !pl.parms[i]->type.pres) return e.refuse("parameter missing");
    if (pl.parms[i]->type.val != type) continue;
    if (*out) return e.refuse("parameter given twice");
    *out = pl.parms[i];
  }
  return true;
}

// Writes the package parameters and skips the typed ones, which have fields of their own. single()
// must have passed on the same list first, since the pointers are not tested here. The scope opens
// even when no parameter matches, because the readers require this field.
template <class L>
bool writeOthers(Encoder& e, U8 id, const PackageItem* item, const L& pl) {
  Scope s(e.w, id);
  for (U32 i = 0; pl.num.pres && i < pl.num.val; ++i)
    if (pl.parms[i]->type.val == MGT_EVTPAR_OTHER && !writeItemParm(e, item, pl.parms[i]->u.other))
      return false;
  return true;
}

// ---- the stream and the package's parameters (ObservedEvent, EventSpec) ----

bool readStreamAndParams(Reader& r, const Tlv& t, const Tlv* stream, const Tlv& params, const PackageItem* item,
                         MgMgcoEvtParLst* out) {
  size_t n = 0;
  if (!r.count(params, &n)) return false;
  // The stream takes a slot of the same list, so the bool adds 1: a stream and two package
  // parameters allocate three.
  n += stream != nullptr;
  if (!allocParams(r, t, n, out, &out->parms)) return false;
  size_t i = 0;
  if (stream && !readStreamId(r, *stream, &take(out->parms, &i, MGT_EVTPAR_STREAMID)->u.streamId))
    return false;
  return readOthers(r, params, item, out->parms, &i, n);
}

bool writeStreamAndParams(Encoder& e, const PackageItem* item, const MgMgcoEvtParLst& pl) {
  // Missing entries are let through here because single() below refuses them; this loop is about
  // types alone. An observed or buffered event has fields for a stream and for package parameters,
  // and none for another typed parameter.
  for (U32 i = 0; pl.num.pres && i < pl.num.val; ++i)
    if (pl.parms && pl.parms[i] && pl.parms[i]->type.pres && pl.parms[i]->type.val > MGT_EVTPAR_STREAMID)
      return e.refuse("event parameter with no place here");
  const MgMgcoEvtPar* stream = nullptr;
  if (!single(e, pl, MGT_EVTPAR_STREAMID, &stream)) return false;
  if (stream) e.w.uint(ctx(1), stream->u.streamId.val);
  return writeOthers(e, ctxCons(2), item, pl);
}

// ---- SecondEventsDescriptor { requestID [0], eventList [1] } ----

// SecondRequestedEvent { pkgdName [0], streamID [1], eventAction [2]
// SecondRequestedActions { keepActive [0], eventDM [1], signalsDescriptor
// [2] }, evParList [3] }
bool readSecondEvent(Reader& r, const Tlv& t, MgMgcoEvtSec* out) {
  Fields f(r, t);
  Tlv name, stream, actions, params, ka, dmw, dm, sig;
  const PackageItem* item = nullptr;
  if (!f.req(0, &name) || !readPkgdName(r, name, ItemKind::Event, &out->pkg, &out->name, &item)) return false;
  const bool hasStream = f.opt(1, &stream), hasActions = f.opt(2, &actions);
  if (!f.req(3, &params) || !f.done()) return false;
  bool keep = false, hasDm = false, hasSig = false;
  if (hasActions) {
    Fields af(r, actions);
    if (af.opt(0, &ka) && !readBool(r, ka, &keep)) return false;
    // Embedded descriptors are only located here. Reading them waits until the list is allocated,
    // as their records live in its slots.
    hasDm = af.opt(1, &dmw);
    hasSig = af.opt(2, &sig);
    // eventDM is a CHOICE, whose context tag wraps the chosen element; inner() steps through that
    // wrapper so readEventDm sees the alternative's own tag.
    if (!af.done() || (hasDm && !r.inner(dmw, &dm))) return false;
  }
  size_t n = 0;
  if (!r.count(params, &n)) return false;
  // Each bool adds one slot. The value of keepActive is counted, not the presence of the field, so
  // FALSE makes no parameter: a stream, FALSE and two package parameters give 3.
  n += hasStream + keep + hasDm + hasSig;
  if (!allocParams(r, t, n, &out->pl, &out->pl.parms)) return false;
  size_t i = 0;
  // The takes from here on must match the terms added to n above, one for one; a new typed
  // parameter needs both, or readOthers reads too few or too many elements.
  if (hasStream && !readStreamId(r, stream, &take(out->pl.parms, &i, MGT_EVTPARSEC_STREAMID)->u.streamId))
    return false;
  if (keep) take(out->pl.parms, &i, MGT_EVTPARSEC_KEEPACTIVE)->u.ka = 1;
  if (hasDm && !readEventDm(r, dm, &take(out->pl.parms, &i, MGT_EVTPARSEC_DIGMAP)->u.dm)) return false;
  if (hasSig && !readSignalsDescriptor(r, sig, &take(out->pl.parms, &i, MGT_EVTPARSEC_EMBSIG)->u.embSig))
    return false;
  return readOthers(r, params, item, out->pl.parms, &i, n);
}

bool writeSecondEvent(Encoder& e, const MgMgcoEvtSec& ev) {
  const PackageItem* item = nullptr;
  const MgMgcoEvtParSec *stream, *keep, *dm, *sig;
  // single() sets each pointer to null or to the one match, and a failure returns before an unset
  // pointer is used.
  if (!single(e, ev.pl, MGT_EVTPARSEC_STREAMID, &stream) ||
      !single(e, ev.pl, MGT_EVTPARSEC_KEEPACTIVE, &keep) || !single(e, ev.pl, MGT_EVTPARSEC_DIGMAP, &dm) ||
      !single(e, ev.pl, MGT_EVTPARSEC_EMBSIG, &sig))
    return false;
  // An event's embedded events (MGT_EVTPAR_EMBNOSIG) have no place here.
  for (U32 i = 0; ev.pl.num.pres && i < ev.pl.num.val; ++i)
    if (ev.pl.parms[i]->type.val == MGT_EVTPAR_EMBNOSIG ||
        ev.pl.parms[i]->type.val > MGT_EVTPARSEC_KEEPACTIVE)
      return e.refuse("embedded event parameter with no binary form");
  Scope s(e.w, kSequenceId);
  if (!writePkgdName(e, ctx(0), ItemKind::Event, ev.pkg, ev.name, &item)) return false;
  if (stream) e.w.uint(ctx(1), stream->u.streamId.val);
  // The actions sequence is opened just when it will have content, so an event with only a stream
  // or package parameters carries no empty field 2.
  if (keep || dm || sig) {
    Scope a(e.w, ctxCons(2));
    // The parameter's presence is what counts: its ka value is not looked at, and the reader makes
    // no parameter for FALSE.
    if (keep) e.w.boolean(ctx(0), true);
    if (dm && !writeEventDm(e, ctxCons(1), dm->u.dm)) return false;
    if (sig && !writeSignalsDescriptor(e, ctxCons(2), sig->u.embSig)) return false;
  }
  return writeOthers(e, ctxCons(3), item, ev.pl);
}

// Text writes Events bare, or with a request id and one event at least.
// Version 1 as megaco has it makes the request id mandatory, so that its
// empty Events descriptor carries one: there it reads as the bare Events.
bool textFormOfEvents(Reader& r, const Tlv& t, MgMgcoRequestId* id, const TknU16& events) {
  // Clearing the id makes a version 1 descriptor with no events equal the bare form, so the test
  // below passes with both sides false.
  if (r.version() < 2 && events.val == 0) *id = MgMgcoRequestId{};
  // The id and the events must come together: an id with two events passes, two events without an
  // id do not, and from version 2 an id with no events does not either.
  return (id->type.pres != 0) == (events.val > 0) || r.notCarried(t, "events with no text form");
}

// The request id of events, and in version 1 a bare Events's: 0, as that
// version has no Events without one (megaco refuses it).
bool writeEventsRequestId(Encoder& e, const MgMgcoRequestId& id, const TknU16& events) {
  if (id.type.pres) return writeRequestId(e, ctx(0), id);
  // This is the counterpart of the clearing in textFormOfEvents: the 0 written for an empty
  // version 1 descriptor is dropped again when it is read.
  if (e.version < 2 && !(events.pres && events.val)) e.w.uint(ctx(0), 0);
  return true;
}

bool readSecondEvents(Reader& r, const Tlv& t, MgMgcoEmbedFirst* out) {
  Fields f(r, t);
  Tlv id, list;
  if (f.opt(0, &id) && !readRequestId(r, id, &out->reqId)) return false;
  if (!f.req(1, &list) || !f.done()) return false;
  present(out->pres);
  // readList fills sl.num before the text test runs, as && evaluates left to right, and that test
  // needs the count.
  return readList(r, list, &out->sl.num, &out->sl.evts, IfEmpty::Zero, [](Reader& rr, const Tlv& x, MgMgcoEvtSec* ev) {
           return expect(rr, x, kTagSequence, true) && readSecondEvent(rr, x, ev);
         }) &&
         textFormOfEvents(r, t, &out->reqId, out->sl.num);
}

bool writeSecondEvents(Encoder& e, U8 id, const MgMgcoEmbedFirst& emb) {
  Scope s(e.w, id);
  if (!writeEventsRequestId(e, emb.reqId, emb.sl.num)) return false;
  return writeEach(e, ctxCons(1), emb.sl.num, emb.sl.evts, [&](const MgMgcoEvtSec& ev) { return writeSecondEvent(e, ev); });
}

// ---- RequestedEvent { pkgdName [0], streamID [1], eventAction [2]
// RequestedActions { keepActive [0], eventDM [1], secondEvent [2],
// signalsDescriptor [3] }, evParList [3] } ----

bool readRequestedEvent(Reader& r, const Tlv& t, MgMgcoReqEvt* out) {
  Fields f(r, t);
  Tlv name, stream, actions, params, ka, dmw, dm, second, sig;
  const PackageItem* item = nullptr;
  if (!f.req(0, &name) || !readPkgdName(r, name, ItemKind::Event, &out->pkg, &out->name, &item)) return false;
  const bool hasStream = f.opt(1, &stream), hasActions = f.opt(2, &actions);
  if (!f.req(3, &params) || !f.done()) return false;
  bool keep = false, hasDm = false, hasSecond = false, hasSig = false;
  if (hasActions) {
    Fields af(r, actions);
    if (af.opt(0, &ka) && !readBool(r, ka, &keep)) return false;
    hasDm = af.opt(1, &dmw);
    hasSecond = af.opt(2, &second);
    hasSig = af.opt(3, &sig);
    if (!af.done() || (hasDm && !r.inner(dmw, &dm))) return false;
  }
  size_t n = 0;
  if (!r.count(params, &n)) return false;
  // Embedded events and signals share one parameter, so together they add 1, not 2: a stream, both
  // of them and two package parameters give 1 + 1 + 2 = 4.
  n += hasStream + keep + hasDm + (hasSecond || hasSig);
  if (!allocParams(r, t, n, &out->pl, &out->pl.parms)) return false;
  size_t i = 0;
  MgMgcoEvtPar** pl = out->pl.parms;
  if (hasStream && !readStreamId(r, stream, &take(pl, &i, MGT_EVTPAR_STREAMID)->u.streamId)) return false;
  if (keep) take(pl, &i, MGT_EVTPAR_KEEPACTIVE)->u.ka = 1;
  if (hasDm && !readEventDm(r, dm, &take(pl, &i, MGT_EVTPAR_DIGMAP)->u.dm)) return false;
  // Signals decide the type: with them the parameter is MGT_EVTPAR_EMBWITHSIG and holds the
  // embedded events too, if any; events alone become MGT_EVTPAR_EMBNOSIG. Both elements were
  // located above, so reading the signals before the events does not disturb the field order.
  if (hasSig) {
    MgMgcoEmbWithSig& emb = take(pl, &i, MGT_EVTPAR_EMBWITHSIG)->u.embWithSig;
    present(emb.pres);
    if (!readSignalsDescriptor(r, sig, &emb.sig) || (hasSecond && !readSecondEvents(r, second, &emb.emb))) return false;
  } else if (hasSecond && !readSecondEvents(r, second, &take(pl, &i, MGT_EVTPAR_EMBNOSIG)->u.embNoSig)) {
    return false;
  }
  return readOthers(r, params, item, pl, &i, n);
}

bool writeRequestedEvent(Encoder& e, const MgMgcoReqEvt& ev) {
  const PackageItem* item = nullptr;
  const MgMgcoEvtPar *stream, *keep, *dm, *withSig, *noSig;
  if (!single(e, ev.pl, MGT_EVTPAR_STREAMID, &stream) || !single(e, ev.pl, MGT_EVTPAR_KEEPACTIVE, &keep) ||
      !single(e, ev.pl, MGT_EVTPAR_DIGMAP, &dm) || !single(e, ev.pl, MGT_EVTPAR_EMBWITHSIG, &withSig) ||
      !single(e, ev.pl, MGT_EVTPAR_EMBNOSIG, &noSig))
    return false;
  // single() has vetted the entries by now, so the loop can read type.val directly. Codes above
  // MGT_EVTPAR_KEEPACTIVE have no field and would otherwise be dropped without notice.
  for (U32 i = 0; ev.pl.num.pres && i < ev.pl.num.val; ++i)
    if (ev.pl.parms[i]->type.val > MGT_EVTPAR_KEEPACTIVE)
      return e.refuse("event parameter with no binary form");
  if (withSig && noSig) return e.refuse("events embedded twice");
  Scope s(e.w, kSequenceId);
  if (!writePkgdName(e, ctx(0), ItemKind::Event, ev.pkg, ev.name, &item)) return false;
  if (stream) e.w.uint(ctx(1), stream->u.streamId.val);
  if (keep || dm || withSig || noSig) {
    Scope a(e.w, ctxCons(2));
    if (keep) e.w.boolean(ctx(0), true);
    if (dm && !writeEventDm(e, ctxCons(1), dm->u.dm)) return false;
    // The embedded events sit in a different arm for each type, but go out in the same field. With
    // signals they may be absent, which the pres test below turns into no field 2.
    const MgMgcoEmbedFirst* second = noSig ? &noSig->u.embNoSig : withSig ? &withSig->u.embWithSig.emb : nullptr;
    if (second && second->pres.pres && !writeSecondEvents(e, ctxCons(2), *second)) return false;
    if (withSig && withSig->u.embWithSig.sig.pres.pres &&
        !writeSignalsDescriptor(e, ctxCons(3), withSig->u.embWithSig.sig))
      return false;
  }
  return writeOthers(e, ctxCons(3), item, ev.pl);
}

// ---- Signal { signalName [0], streamID [1], sigType [2], duration [3],
// notifyCompletion [4], keepActive [5], sigParList [6] } ----

bool readSignal(Reader& r, const Tlv& t, MgMgcoSignalsReq* out) {
  Fields f(r, t);
  Tlv name, stream, type, dur, nc, ka, params;
  const PackageItem* item = nullptr;
  if (!f.req(0, &name) || !readPkgdName(r, name, ItemKind::Signal, &out->pkg, &out->name, &item)) return false;
  const bool hasStream = f.opt(1, &stream), hasType = f.opt(2, &type), hasDur = f.opt(3, &dur),
             hasNc = f.opt(4, &nc), hasKa = f.opt(5, &ka);
  if (!f.req(6, &params) || !f.done()) return false;
  bool keep = false;
  if (hasKa && !readBool(r, ka, &keep)) return false;
  size_t n = 0;
  if (!r.count(params, &n)) return false;
  // As for events, keep is counted rather than hasKa: a stream, a duration, a keepActive of FALSE
  // and one package parameter give 3.
  n += hasStream + hasType + hasDur + hasNc + keep;
  if (!allocParams(r, t, n, &out->pl, &out->pl.parms)) return false;
  size_t i = 0;
  MgMgcoSigPar** pl = out->pl.parms;
  if (hasStream && !readStreamId(r, stream, &take(pl, &i, MGT_SIGPAR_STREAMID)->u.streamId)) return false;
  if (hasType && !readEnumTkn(r, type, kMaxSignalType, &take(pl, &i, MGT_SIGPAR_TYPE)->u.type)) return false;
  if (hasDur && !readTkn(r, dur, &take(pl, &i, MGT_SIGPAR_DURATION)->u.dura)) return false;
  if (hasNc) {
    U32 bits = 0;
    if (!readBits(r, nc, kNotifyCompletionBits, &bits)) return false;
    // No reason at all is neither the text's list of reasons nor its
    // absence (notify for other reasons only).
    if (bits == 0) return r.notCarried(nc, "notify completion without a reason");
    MgMgcoNtfyCmpl& c = take(pl, &i, MGT_SIGPAR_NTFYCMPL)->u.nc;
    size_t k = 0;
    // The first pass counts the set bits to size the array, the second stores their positions:
    // bits 0 and 2 set give k = 2 and the reasons 0 and 2, in rising order.
    for (unsigned b = 0; b < kNotifyCompletionBits; ++b) k += (bits >> b) & 1;
    present(c.num, static_cast<U16>(k));
    if (k && !(c.reasons = r.arena().elements<TknU8>(k))) return r.noMemory(nc.at);
    k = 0;
    for (unsigned b = 0; b < kNotifyCompletionBits; ++b)
      if ((bits >> b) & 1) present(*c.reasons[k++], static_cast<U8>(b));
  }
  if (keep) take(pl, &i, MGT_SIGPAR_KEEPACTIVE)->u.ka = 1;
  return readOthers(r, params, item, pl, &i, n);
}

bool writeSignal(Encoder& e, U8 id, const MgMgcoSignalsReq& sig) {
  const PackageItem* item = nullptr;
  const MgMgcoSigPar *stream, *type, *dur, *nc, *keep;
  if (!single(e, sig.pl, MGT_SIGPAR_STREAMID, &stream) || !single(e, sig.pl, MGT_SIGPAR_TYPE, &type) ||
      !single(e, sig.pl, MGT_SIGPAR_DURATION, &dur) || !single(e, sig.pl, MGT_SIGPAR_NTFYCMPL, &nc) ||
      !single(e, sig.pl, MGT_SIGPAR_KEEPACTIVE, &keep))
    return false;
  for (U32 i = 0; sig.pl.num.pres && i < sig.pl.num.val; ++i)
    if (sig.pl.parms[i]->type.val > MGT_SIGPAR_KEEPACTIVE)
      return e.refuse("signal parameter with no binary form");
  Scope s(e.w, id);
  if (!writePkgdName(e, ctx(0), ItemKind::Signal, sig.pkg, sig.name, &item)) return false;
  if (stream) e.w.uint(ctx(1), stream->u.streamId.val);
  if (type) {
    if (type->u.type.val > kMaxSignalType) return e.refuse("signal type with no binary form");
    e.w.uint(ctx(2), type->u.type.val);
  }
  if (dur) e.w.uint(ctx(3), dur->u.dura.val);
  if (nc) {
    U32 bits = 0;
    for (U32 i = 0; nc->u.nc.num.pres && i < nc->u.nc.num.val; ++i) {
      const TknU8* reason = nc->u.nc.reasons ? nc->u.nc.reasons[i] : nullptr;
      if (!reason || reason->val >= kNotifyCompletionBits) return e.refuse("notify completion with no binary form");
      // The bound is tested before the shift, so the shift stays within the mask. Repeats of a
      // reason fall on the same bit; reasons 0 and 2 give 1 | 4 = 5, in whatever order they are
      // listed.
      bits |= 1u << reason->val;
    }
    e.w.bits(ctx(4), bits);
  }
  if (keep) e.w.boolean(ctx(5), true);
  return writeOthers(e, ctxCons(6), item, sig.pl);
}

// SignalRequest CHOICE { signal [0], seqSigList [1] SeqSigList { id [0],
// signalList [1] } }
bool readSignalRequest(Reader& r, const Tlv& t, MgMgcoSignalsParm* out) {
  if (t.cls != kContext || t.tag > 1) return r.notCarried(t, "signal request the records do not carry");
  if (t.tag == 0) {
    present(out->type, static_cast<U8>(MGT_SIGSPAR_REQ));
    // The context tag stands in for the signal's own SEQUENCE tag, so t is read as the signal
    // itself, with no inner() step.
    return readSignal(r, t, &out->u.req);
  }
  present(out->type, static_cast<U8>(MGT_SIGSPAR_LST));
  MgMgcoSignalsLst& l = out->u.lst;
  Fields f(r, t);
  Tlv id, list;
  if (!f.req(0, &id) || !readTkn(r, id, &l.id) || !f.req(1, &list) || !f.done()) return false;
  present(l.pres);
  return readList(r, list, &l.pl.num, &l.pl.reqs, IfEmpty::NotCarried, [](Reader& rr, const Tlv& x, MgMgcoSignalsReq* s) {
    return expect(rr, x, kTagSequence, true) && readSignal(rr, x, s);
  });
}

}  // namespace

bool readSignalsDescriptor(Reader& r, const Tlv& t, MgMgcoSignalsDesc* out) {
  // Set even for an empty list: writeRequestedEvent tests this flag to decide whether embedded
  // signals are written, so it separates a descriptor without signals from no descriptor.
  present(out->pres);
  return readList(r, t, &out->num, &out->parms, IfEmpty::Zero, readSignalRequest);
}

bool writeSignalsDescriptor(Encoder& e, U8 id, const MgMgcoSignalsDesc& d) {
  return writeEach(e, id, d.num, d.parms, [&](const MgMgcoSignalsParm& p) {
    if (p.type.pres && p.type.val == MGT_SIGSPAR_REQ) return writeSignal(e, ctxCons(0), p.u.req);
    if (!p.type.pres || p.type.val != MGT_SIGSPAR_LST || !p.u.lst.id.pres) return e.refuse("signal request missing");
    Scope s(e.w, ctxCons(1));
    e.w.uint(ctx(0), p.u.lst.id.val);
    // Inside a list a signal has the plain SEQUENCE id, while a lone one takes the choice's
    // context tag; writeSignal is given the id for that reason.
    return writeEach(e, ctxCons(1), p.u.lst.pl.num, p.u.lst.pl.reqs,
                     [&](const MgMgcoSignalsReq& sig) { return writeSignal(e, kSequenceId, sig); });
  });
}

// EventsDescriptor { requestID [0], eventList [1] }
bool readEventsDescriptor(Reader& r, const Tlv& t, MgMgcoReqEvtDesc* out) {
  Fields f(r, t);
  Tlv id, list;
  if (f.opt(0, &id) && !readRequestId(r, id, &out->reqId)) return false;
  if (!f.req(1, &list) || !f.done()) return false;
  present(out->pres);
  return readList(r, list, &out->el.num, &out->el.revts, IfEmpty::Zero,
                  [](Reader& rr, const Tlv& x, MgMgcoReqEvt* ev) {
                    return expect(rr, x, kTagSequence, true) && readRequestedEvent(rr, x, ev);
                  }) &&
         textFormOfEvents(r, t, &out->reqId, out->el.num);
}

bool writeEventsDescriptor(Encoder& e, U8 id, const MgMgcoReqEvtDesc& d) {
  Scope s(e.w, id);
  // The count goes along with the id because a version 1 descriptor without events needs a request
  // id even when the record has none.
  if (!writeEventsRequestId(e, d.reqId, d.el.num)) return false;
  return writeEach(e, ctxCons(1), d.el.num, d.el.revts, [&](const MgMgcoReqEvt& ev) { return writeRequestedEvent(e, ev); });
}

// EventBufferDescriptor ::= SEQUENCE OF EventSpec { eventName [0],
// streamID [1], eventParList [2] }
bool readEventBufferDescriptor(Reader& r, const Tlv& t, MgMgcoEvBufDesc* out) {
  return readList(r, t, &out->num, &out->evts, IfEmpty::Zero, [](Reader& rr, const Tlv& x, MgMgcoReqEvt* ev) {
    if (!expect(rr, x, kTagSequence, true)) return false;
    Fields f(rr, x);
    Tlv name, stream, params;
    const PackageItem* item = nullptr;
    if (!f.req(0, &name) || !readPkgdName(rr, name, ItemKind::Event, &ev->pkg, &ev->name, &item)) return false;
    const bool hasStream = f.opt(1, &stream);
    // The parameters are read once done() has accepted the element's fields; a null stream pointer
    // tells readStreamAndParams not to reserve a slot.
    return f.req(2, &params) && f.done() &&
           readStreamAndParams(rr, x, hasStream ? &stream : nullptr, params, item, &ev->pl);
  });
}

bool writeEventBufferDescriptor(Encoder& e, U8 id, const MgMgcoEvBufDesc& d) {
  return writeEach(e, id, d.num, d.evts, [&](const MgMgcoReqEvt& ev) {
    const PackageItem* item = nullptr;
    Scope s(e.w, kSequenceId);
    // The && makes writePkgdName run, and set item, before item is passed on; writeStreamAndParams
    // hands it to the writer of the package parameters.
    return writePkgdName(e, ctx(0), ItemKind::Event, ev.pkg, ev.name, &item) && writeStreamAndParams(e, item, ev.pl);
  });
}

// ObservedEventsDescriptor { requestId [0], observedEventLst [1]
// SEQUENCE OF ObservedEvent { eventName [0], streamID [1], eventParList
// [2], timeNotation [3] } }
bool readObservedEventsDescriptor(Reader& r, const Tlv& t, MgMgcoObsEvtDesc* out) {
  Fields f(r, t);
  Tlv id, list;
  if (!f.req(0, &id) || !readRequestId(r, id, &out->reqId) || !f.req(1, &list) || !f.done()) return false;
  present(out->pres);
  return readList(r, list, &out->el.num, &out->el.evts, IfEmpty::NotCarried, [](Reader& rr, const Tlv& x, MgMgcoObsEvt* ev) {
    if (!expect(rr, x, kTagSequence, true)) return false;
    Fields ef(rr, x);
    Tlv name, stream, params, time;
    const PackageItem* item = nullptr;
    if (!ef.req(0, &name) || !readPkgdName(rr, name, ItemKind::Event, &ev->pkg, &ev->name, &item)) return false;
    const bool hasStream = ef.opt(1, &stream);
    if (!ef.req(2, &params)) return false;
    // The time is field 3 but is read before the parameters of field 2 are decoded; params is
    // merely located by then.
    if (ef.opt(3, &time) && !readTimeNotation(rr, time, &ev->time)) return false;
    present(ev->pres);
    return ef.done() && readStreamAndParams(rr, x, hasStream ? &stream : nullptr, params, item, &ev->pl);
  });
}

bool writeObservedEventsDescriptor(Encoder& e, U8 id, const MgMgcoObsEvtDesc& d) {
  if (!d.reqId.type.pres) return e.refuse("observed events without a request id");
  Scope s(e.w, id);
  if (!writeRequestId(e, ctx(0), d.reqId)) return false;
  return writeEach(e, ctxCons(1), d.el.num, d.el.evts, [&](const MgMgcoObsEvt& ev) {
    const PackageItem* item = nullptr;
    Scope es(e.w, kSequenceId);
    return writePkgdName(e, ctx(0), ItemKind::Event, ev.pkg, ev.name, &item) && writeStreamAndParams(e, item, ev.pl) &&
           (!ev.time.pres.pres || writeTimeNotation(e, ctxCons(3), ev.time));
  });
}

}  // namespace mgkit::codec::ber
