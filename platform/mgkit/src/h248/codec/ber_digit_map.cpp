// Digit map descriptors, values and the EventDM choice.
#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_names.h"
#include "h248/codec/text_decoder.h"
#include "h248/codec/version_rules.h"

namespace mgkit::codec::ber {

namespace {

// Timers are whole seconds (start, short, long) or tenths (duration).
constexpr U32 kMaxTimer = 99;

}  // namespace

// DigitMapValue { startTimer [0], shortTimer [1], longTimer [2],
// digitMapBody [3], durationTimer [4] }
bool readDigitMapValue(Reader& r, const Tlv& t, MgMgcoDigMapVal* out) {
  // The fields are asked for in tag order, 0 to 4, the order in which the writer emits them. The
  // body is only located and length-checked here; it is parsed once done() has accepted the whole
  // element.
  Fields f(r, t);
  Tlv x, body;
  if (f.opt(0, &x) && !readTkn(r, x, &out->t, kMaxTimer)) return false;
  if (f.opt(1, &x) && !readTkn(r, x, &out->s, kMaxTimer)) return false;
  if (f.opt(2, &x) && !readTkn(r, x, &out->l, kMaxTimer)) return false;
  if (!f.req(3, &body) || !readOctets(r, body, 0, 0xFFFF)) return false;
  // The version test stands before readTkn, so a duration timer refused for its version is not
  // read into the record.
  if (f.opt(4, &x) && !(r.needVersion2(x, v2only::kZTimer) && readTkn(r, x, &out->z, kMaxTimer))) return false;
  if (!f.done()) return false;
  // The body is read as text reads a digit map, so both give one record.
  try {
    text::Decoder(r.bytes(body), body.len, r.message(), r.arena()).digitMapOnly(*out);
  } catch (const text::Failure& fault) {
    // The decoder counts from the start of the body, so body.pos is added to place the fault in
    // the message: a body at 40 with a fault at 5 is reported at 45.
    return r.fail(fault.code, body.pos + fault.where, fault.text);
  }
  present(out->pres);
  return true;
}

bool writeDigitMapValue(Encoder& e, U8 id, const MgMgcoDigMapVal& v) {
  if (!v.dmIn.pres) return e.refuse("digit map value without its text");
  const TknU8* timers[] = {&v.t, &v.s, &v.l};
  // The timers are checked before the scope opens, so a timer of 100 is refused with nothing of
  // the value written. z is tested apart because it also needs version 2.
  for (const TknU8* tm : timers)
    if (tm->pres && tm->val > kMaxTimer) return e.refuse("digit map timer above 99");
  if (v.z.pres && v.z.val > kMaxTimer) return e.refuse("digit map timer above 99");
  if (v.z.pres && !e.needVersion2(v2only::kZTimer)) return false;
  Scope s(e.w, id);
  // The array index is the field's tag: t goes out as 0, s as 1 and l as 2; an absent timer leaves
  // its tag out.
  for (unsigned i = 0; i < 3; ++i)
    if (timers[i]->pres) e.w.uint(ctx(i), timers[i]->val);
  e.w.string(ctx(3), v.dmIn);
  if (v.z.pres) e.w.uint(ctx(4), v.z.val);
  return true;
}

// EventDM CHOICE { digitMapName [0], digitMapValue [1] }
bool readEventDm(Reader& r, const Tlv& t, MgMgcoEvtDM* out) {
  if (t.cls != kContext || t.tag > 1) return r.failAt(t, "unexpected digit map");
  // The tag itself is kept as the record's type, so writeEventDm can pick the alternative from it;
  // this needs MGT_EVTDM_NAME to be 0 and MGT_EVTDM_VAL to be 1.
  present(out->type, static_cast<U8>(t.tag));
  return t.tag == 0 ? readDigitMapName(r, t, &out->u.name) : readDigitMapValue(r, t, &out->u.val);
}

bool writeEventDm(Encoder& e, U8 id, const MgMgcoEvtDM& dm) {
  if (!dm.type.pres || dm.type.val > MGT_EVTDM_VAL) return e.refuse("digit map missing");
  Scope s(e.w, id);
  return dm.type.val == MGT_EVTDM_NAME ? writeDigitMapName(e, ctx(0), dm.u.name)
                                       : writeDigitMapValue(e, ctxCons(1), dm.u.val);
}

// DigitMapDescriptor { digitMapName [0], digitMapValue [1] }
bool readDigitMapDescriptor(Reader& r, const Tlv& t, MgMgcoDigMapDesc* out) {
  Fields f(r, t);
  Tlv x;
  const bool named = f.opt(0, &x);
  if (named && !readDigitMapName(r, x, &out->name)) return false;
  const bool valued = f.opt(1, &x);
  if (valued && !readDigitMapValue(r, x, &out->val)) return false;
  if (!f.done()) return false;
  // Text names a digit map, gives its value, or both.
  if (!named && !valued) return r.notCarried(t, "digit map without name or value");
  present(out->pres);
  return true;
}

bool writeDigitMapDescriptor(Encoder& e, U8 id, const MgMgcoDigMapDesc& d) {
  Scope s(e.w, id);
  if (d.name.type.pres && !writeDigitMapName(e, ctx(0), d.name)) return false;
  return !d.val.pres.pres || writeDigitMapValue(e, ctxCons(1), d.val);
}

}  // namespace mgkit::codec::ber
