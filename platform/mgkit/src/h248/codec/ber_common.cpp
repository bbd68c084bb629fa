// Error descriptors, time stamps, request and context ids, non-standard
// data: the small constructs that many others hold.
#include <cstring>
#include <string_view>

#include "h248/codec/ber_constructs.h"
#include "h248/codec/ber_values.h"
#include "h248/codec/text_syntax.h"

namespace mgkit::codec::ber {

namespace {

// The reserved numbers never appear as plain values in the records: the readers turn them into a
// type, and the writers refuse an ordinary id that equals one.
constexpr U32 kRequestAll = 0xFFFFFFFF;
constexpr U32 kContextNull = 0;
// CHOOSE and ALL are the two highest 32-bit values, which lets writeContextId rule out both with
// one comparison.
constexpr U32 kContextChoose = 0xFFFFFFFE;
constexpr U32 kContextAll = 0xFFFFFFFF;
constexpr U16 kMaxErrorCode = 9999;
// TimeNotation: date yyyymmdd, time hhmmssss.
constexpr size_t kTimeFieldOctets = 8;
// An experimental identifier: "X-" or "X+" and a name, exactly 8 octets
// (IA5String (SIZE(8))); megaco refuses any other length.
constexpr size_t kExperimentalOctets = 8;

}  // namespace

bool readErrorDescriptor(Reader& r, const Tlv& t, MgMgcoErrDesc* out) {
  Fields f(r, t);
  Tlv code, text;
  // The code is required and read first, as the range check below needs its value.
  if (!f.req(0, &code) || !readTkn(r, code, &out->code)) return false;
  // Text's ErrorCode is four digits at most.
  if (out->code.val > kMaxErrorCode) return r.notCarried(code, "error code over four digits");
  // A missing text is no failure; only a text that is there and cannot be read ends the call here.
  if (f.opt(1, &text) && !readQuotable(r, text, &out->text)) return false;
  present(out->pres);
  return f.done();
}

bool writeErrorDescriptor(Encoder& e, U8 id, const MgMgcoErrDesc& err) {
  // The code is the one required part, matching readErrorDescriptor; an absent text just leaves
  // [1] out.
  if (!err.code.pres) return e.refuse("error descriptor without a code");
  Scope s(e.w, id);
  e.w.uint(ctx(0), err.code.val);
  if (err.text.pres) e.w.string(ctx(1), err.text);
  return true;
}

namespace {

// Eight decimal digits, as yyyymmdd and hhmmssss are.
bool timeDigits(Reader& r, const Tlv& t) {
  // The exact length is settled first, because the loop below indexes eight octets without looking
  // at the length again.
  if (!readOctets(r, t, kTimeFieldOctets, kTimeFieldOctets)) return false;
  for (size_t i = 0; i < kTimeFieldOctets; ++i)
    if (r.bytes(t)[i] < '0' || r.bytes(t)[i] > '9') return r.failAt(t, "bad time stamp");
  // Only the characters are checked, not the calendar or the clock: "99999999" passes, while "2359
  // 000" fails at the blank.
  return true;
}

}  // namespace

bool readTimeNotation(Reader& r, const Tlv& t, MgMgcoTimeStamp* out) {
  Fields f(r, t);
  Tlv date, time;
  // Both fields are checked in full before the record is touched, so the copies below always have
  // eight octets to take.
  if (!f.req(0, &date) || !timeDigits(r, date) || !f.req(1, &time) || !timeDigits(r, time)) return false;
  present(out->pres);
  out->date.pres = out->time.pres = PRSNT_NODEF;
  // The length is set by hand because memcpy adds no terminating zero; val is to be read by len
  // and not as a C string.
  out->date.len = out->time.len = kTimeFieldOctets;
  std::memcpy(out->date.val, r.bytes(date), kTimeFieldOctets);
  std::memcpy(out->time.val, r.bytes(time), kTimeFieldOctets);
  return f.done();
}

bool writeTimeNotation(Encoder& e, U8 id, const MgMgcoTimeStamp& ts) {
  // The writer below copies a fixed eight octets from each field, so any other length is refused
  // first.
  if (!ts.date.pres || !ts.time.pres || ts.date.len != kTimeFieldOctets || ts.time.len != kTimeFieldOctets)
    return e.refuse("time stamp not of 8 and 8 characters");
  Scope s(e.w, id);
  e.w.octets(ctx(0), ts.date.val, kTimeFieldOctets);
  e.w.octets(ctx(1), ts.time.val, kTimeFieldOctets);
  return true;
}

bool readRequestId(Reader& r, const Tlv& t, MgMgcoRequestId* out) {
  U32 v = 0;
  if (!readUint(r, t, 0xFFFFFFFF, &v)) return false;
  // ALL is carried by the type alone, and id stays absent. A value of 7 would give MGT_REQID_OTHER
  // with id 7.
  if (v == kRequestAll) {
    present(out->type, static_cast<U8>(MGT_REQID_ALL));
    return true;
  }
  present(out->type, static_cast<U8>(MGT_REQID_OTHER));
  present(out->id, v);
  return true;
}

bool writeRequestId(Encoder& e, U8 id, const MgMgcoRequestId& req) {
  if (!req.type.pres) return e.refuse("request id missing");
  if (req.type.val == MGT_REQID_ALL) {
    e.w.uint(id, kRequestAll);
    return true;
  }
  if (req.type.val != MGT_REQID_OTHER || !req.id.pres) return e.refuse("request id missing");
  // Written as a number, this id would come back from readRequestId as ALL and so widen the
  // request; refusing it keeps the round trip exact.
  if (req.id.val == kRequestAll) return e.refuse("request id that reads as ALL");
  e.w.uint(id, req.id.val);
  return true;
}

bool readContextId(Reader& r, const Tlv& t, MgMgcoContextId* out) {
  U32 v = 0;
  if (!readUint(r, t, 0xFFFFFFFF, &v)) return false;
  // The three reserved numbers set only the type. Any other number, such as 5, falls through to
  // MGT_CXTID_OTHER with val 5.
  switch (v) {
    case kContextNull:
      present(out->type, static_cast<U8>(MGT_CXTID_NULL));
      return true;
    case kContextChoose:
      present(out->type, static_cast<U8>(MGT_CXTID_CHOOSE));
      return true;
    case kContextAll:
      present(out->type, static_cast<U8>(MGT_CXTID_ALL));
      return true;
  }
  present(out->type, static_cast<U8>(MGT_CXTID_OTHER));
  present(out->val, v);
  return true;
}

bool writeContextId(Encoder& e, U8 id, const MgMgcoContextId& cxt) {
  if (!cxt.type.pres) return e.refuse("context id missing");
  switch (cxt.type.val) {
    case MGT_CXTID_NULL:
      e.w.uint(id, kContextNull);
      return true;
    case MGT_CXTID_CHOOSE:
      e.w.uint(id, kContextChoose);
      return true;
    case MGT_CXTID_ALL:
      e.w.uint(id, kContextAll);
      return true;
    case MGT_CXTID_OTHER:
      // An ordinary id must lie between 1 and 0xFFFFFFFD. The upper test catches CHOOSE and ALL
      // together, since ALL is one above CHOOSE.
      if (!cxt.val.pres || cxt.val.val == kContextNull || cxt.val.val >= kContextChoose)
        return e.refuse("context id that reads as NULL, CHOOSE or ALL");
      e.w.uint(id, cxt.val.val);
      return true;
  }
  return e.refuse("unknown context id type");
}

// NonStandardData { nonStandardIdentifier CHOICE { object [0], h221NonStandard
// [1], experimental [2] }, data OCTET STRING }
bool readNonStandardData(Reader& r, const Tlv& t, MgMgcoNonStdExtn* out) {
  Fields f(r, t);
  Tlv idw, ident, data;
  // idw is the explicit wrapper around the identifier CHOICE and ident the alternative inside it.
  // The data element is located now but read last, after the identifier.
  if (!f.req(0, &idw) || !r.inner(idw, &ident) || !f.req(1, &data) || !f.done()) return false;
  MgMgcoNonStdId& id = out->id;
  if (ident.cls != kContext || ident.tag > 2) return r.notCarried(ident, "identifier the records do not carry");
  if (ident.tag == 0) {
    present(id.type, static_cast<U8>(MGT_NONSTD_OBJID));
    if (!readString(r, ident, &id.u.objId, 1)) return false;
  } else if (ident.tag == 1) {
    present(id.type, static_cast<U8>(MGT_NONSTD_H221));
    MgMgcoH221NonStd& h = id.u.h221;
    // The H.221 identifier is a sequence inside the chosen alternative, so it gets its own field
    // walk. All four numbers are required, and h is marked present only once they have been read.
    Fields hf(r, ident);
    Tlv a, b, c, d;
    if (!hf.req(0, &a) || !readTkn(r, a, &h.t35CC1) || !hf.req(1, &b) || !readTkn(r, b, &h.t35CC2) ||
        !hf.req(2, &c) || !readTkn(r, c, &h.t35Ext) || !hf.req(3, &d) || !readTkn(r, d, &h.mfc) || !hf.done())
      return false;
    present(h.pres);
  } else {
    const U8* s = r.bytes(ident);
    // Exactly eight octets are required before s is looked at, so the prefix test and the name
    // that follows stay inside the element.
    if (!readOctets(r, ident, kExperimentalOctets, kExperimentalOctets)) return false;
    if (s[0] != 'X' || (s[1] != '-' && s[1] != '+')) return r.failAt(ident, "experimental identifier without X- or X+");
    // The name goes to the text codec's own test for extension names, so an identifier that the
    // text form could not express is not taken into the records.
    if (!text::isExtensionName(std::string_view(reinterpret_cast<const char*>(s + 2), ident.len - 2)))
      return r.notCarried(ident, "experimental identifier with no text form");
    // The second character picks both the type and the union member. "X-abcdef" gives
    // MGT_EXTN_OPTIONAL with extnOpt "abcdef", and "X+abcdef" gives MGT_EXTN_MANDATORY with
    // extnMand.
    present(id.type, static_cast<U8>(s[1] == '-' ? MGT_EXTN_OPTIONAL : MGT_EXTN_MANDATORY));
    TknStr8& name = s[1] == '-' ? id.u.extnOpt : id.u.extnMand;
    name.pres = PRSNT_NODEF;
    // The prefix is dropped since the type now carries it, so the length is 8 - 2 = 6.
    name.len = static_cast<U8>(ident.len - 2);
    std::memcpy(name.val, s + 2, name.len);
  }
  present(out->pres);
  // The binary form holds a single value, so the type is always MGT_PARMVAL_EQ, the one type
  // writeNonStandardData accepts.
  present(out->val.type, static_cast<U8>(MGT_PARMVAL_EQ));
  if (!readOctets(r, data, 0, 0xFFFF)) return false;
  return readValue(r, r.bytes(data), data.len, &out->val.u.eq);
}

bool writeNonStandardData(Encoder& e, U8 tag, const MgMgcoNonStdExtn& x) {
  const MgMgcoNonStdId& id = x.id;
  if (!id.type.pres) return e.refuse("extension without an identifier");
  if (!x.val.type.pres || x.val.type.val != MGT_PARMVAL_EQ) return e.refuse("extension value that is not one value");
  Scope s(e.w, tag);
  {
    // The block closes the identifier's wrapper before the value is written, so that [1] follows
    // [0] as a sibling.
    Scope idw(e.w, ctxCons(0));
    switch (id.type.val) {
      case MGT_EXTN_OPTIONAL:
      case MGT_EXTN_MANDATORY: {
        const TknStr8& name = id.type.val == MGT_EXTN_OPTIONAL ? id.u.extnOpt : id.u.extnMand;
        // With the two prefix characters a name of six fills the eight octets exactly; the check
        // also keeps the copy below within text.
        if (!name.pres || name.len != kExperimentalOctets - 2)
          return e.refuse("extension name not of six characters");
        // The sign is rebuilt from the type, and the name fills octets 2 to 7: an optional
        // "abcdef" goes out as "X-abcdef".
        U8 text[kExperimentalOctets] = {'X', static_cast<U8>(id.type.val == MGT_EXTN_OPTIONAL ? '-' : '+')};
        std::memcpy(text + 2, name.val, name.len);
        e.w.octets(ctx(2), text, kExperimentalOctets);
        break;
      }
      case MGT_NONSTD_OBJID:
        if (!id.u.objId.pres || !id.u.objId.val || id.u.objId.len == 0) return e.refuse("object identifier missing");
        e.w.string(ctx(0), id.u.objId);
        break;
      case MGT_NONSTD_H221: {
        const MgMgcoH221NonStd& h = id.u.h221;
        // All four numbers are tested before the inner element is opened, as the reader requires
        // each of them.
        if (!h.t35CC1.pres || !h.t35CC2.pres || !h.t35Ext.pres || !h.mfc.pres) return e.refuse("H.221 identifier incomplete");
        Scope hs(e.w, ctxCons(1));
        e.w.uint(ctx(0), h.t35CC1.val);
        e.w.uint(ctx(1), h.t35CC2.val);
        e.w.uint(ctx(2), h.t35Ext.val);
        e.w.uint(ctx(3), h.mfc.val);
        break;
      }
      default:
        return e.refuse("unknown extension identifier");
    }
  }
  return writeValue(e, ctx(1), x.val.u.eq);
}

}  // namespace mgkit::codec::ber
